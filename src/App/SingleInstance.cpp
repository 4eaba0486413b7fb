#include "App/SingleInstance.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace vantrel {

namespace {
constexpr int kConnectMs = 1000;
constexpr int kWriteMs = 2000;
const QByteArray kReopen = QByteArrayLiteral("reopen\n");
}  // namespace

QString SingleInstance::socketPath(const QProcessEnvironment& env) {
    // The display's name, kept to characters a file name takes.
    QString display = env.value(QStringLiteral("DISPLAY"), QStringLiteral("none"));
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-')) c = QLatin1Char('_');
    QString dir = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(dir).filePath(QStringLiteral("vantrel-display") + display + QStringLiteral(".socket"));
}

SingleInstance::SingleInstance(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

bool SingleInstance::claim() {
    {
        QLocalSocket running;
        running.connectToServer(path_);
        if (running.waitForConnected(kConnectMs)) {
            running.write(kReopen);
            if (running.waitForBytesWritten(kWriteMs)) {
                running.disconnectFromServer();
                return false;
            }
        }
    }
    // Nobody answers: a socket left by a copy that ended without tidying up
    // goes, and this copy listens in its place. When it cannot listen (no
    // runtime folder), it runs on alone.
    QLocalServer::removeServer(path_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(path_)) connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return true;
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one request is understood; anything else is dropped.
            while (socket->canReadLine())
                if (socket->readLine() == kReopen) emit reopenRequested();
            if (socket->bytesAvailable() > kReopen.size()) socket->abort();
        });
    }
}

}  // namespace vantrel
