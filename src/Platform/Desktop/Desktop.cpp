/*
 * Hands addresses, folders and files to the desktop's own programs. Web addresses and folders go
 * through QDesktopServices, which answers at once, while files go through launch, which starts a
 * helper process and learns the outcome later. Revealing a file first tries the file manager over
 * D-Bus and falls back to launch on the holding folder. Late failures end in the failed signal of
 * the shared LaunchReports object, which is also the context of the process connections.
 */
#include "Platform/Desktop/Desktop.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtGui/QDesktopServices>

#include <functional>

namespace vantrel::Desktop {

namespace {

// Runs the desktop's launcher on `target`; `failed` runs when it is missing,
// cannot start, or ends with a failure (it ends at once when it finds no
// program; some launchers wait for the program they started).
void launch(const QString& target, std::function<void()> failed) {
    QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    QStringList arguments{target};
    if (program.isEmpty()) {
        program = QStandardPaths::findExecutable(QStringLiteral("gio"));
        // gio needs a subcommand, so the call becomes "gio open <target>", where xdg-open takes
        // the target alone.
        arguments.prepend(QStringLiteral("open"));
    }
    if (program.isEmpty()) {
        // Queued, so that a missing launcher is reported from the event loop after the caller has
        // returned, just as a launcher that fails later is.
        QMetaObject::invokeMethod(&LaunchReports::shared(), std::move(failed), Qt::QueuedConnection);
        return;
    }
    // No parent: a launcher still waiting for its program when Vantrel quits
    // is left running, not killed with the program it started.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, &LaunchReports::shared(),
                     [process, failed](int code, QProcess::ExitStatus status) {
                         // A crash arrives here as well, as an exit status other than NormalExit.
                         // The process is released with deleteLater because it is still emitting
                         // this signal.
                         if (status != QProcess::NormalExit || code != 0) failed();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, &LaunchReports::shared(),
                     [process, failed](QProcess::ProcessError error) {
                         // finished is not emitted for a process that never started, so that case
                         // is handled here. Other errors are ignored: a crash raises both signals,
                         // and acting on it twice would report it twice.
                         if (error != QProcess::FailedToStart) return;
                         failed();
                         process->deleteLater();
                     });
    process->start();
}

QString quotedName(const QString& path) {
    return QStringLiteral("“") + QFileInfo(path).fileName() + QStringLiteral("”");
}

}  // namespace

LaunchReports& LaunchReports::shared() {
    static LaunchReports* reports = new LaunchReports;
    return *reports;
}

bool openUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    return QDesktopServices::openUrl(url);
}

bool openFolder(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void openFile(const QString& path) {
    launch(path, [path] {
        emit LaunchReports::shared().failed(
            path, QStringLiteral("Nothing on this computer could open ") + quotedName(path) + QLatin1Char('.'));
    });
}

void reveal(const QString& path) {
    // Captures the path by value because it may run long after reveal has returned, from the D-Bus
    // reply. For "/home/me/movie.mp4" it opens "/home/me", but a failure still names movie.mp4.
    auto openHolder = [path] {
        launch(QFileInfo(path).absolutePath(), [path] {
            emit LaunchReports::shared().failed(
                path, QStringLiteral("No file manager could show ") + quotedName(path) + QLatin1Char('.'));
        });
    };
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()) {
        // Only ask a file manager that is running or can be started for us.
        const auto registered = bus.interface()->isServiceRegistered(service);
        const auto activatable = bus.interface()->activatableServiceNames();
        if ((registered.isValid() && registered.value()) ||
            (activatable.isValid() && activatable.value().contains(service))) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                               service, QStringLiteral("ShowItems"));
            call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
            // Asynchronous, so a slow file manager does not hold up the caller.
            auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &LaunchReports::shared());
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                             [openHolder](QDBusPendingCallWatcher* w) {
                                 // An error reply is the only sign that the file manager did not
                                 // do it, so the fallback starts from here and not after the call
                                 // was sent.
                                 if (w->isError()) openHolder();
                                 w->deleteLater();
                             });
            return;
        }
    }
    openHolder();
}

}  // namespace vantrel::Desktop
