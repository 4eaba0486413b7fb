#include "App/SingleInstance.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {
constexpr int kConnectMs = 1000;
constexpr int kWriteMs = 2000;
// A running copy answers from its event loop; one that has not by then is
// stuck or on its way out, and this launch starts on its own.
constexpr int kAnswerMs = 3000;
const QByteArray kReopen = QByteArrayLiteral("reopen\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");

bool fileId(const QString& path, unsigned long long& device, unsigned long long& inode) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

// True once the running copy at the other end confirmed the reopen.
bool answered(QLocalSocket& running) {
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!running.waitForReadyRead(kAnswerMs)) return false;
        reply += running.readAll();
    }
    return reply.startsWith(kShown);
}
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
            // Written is not enough: a copy that no longer runs its event
            // loop takes the bytes and never shows anything.
            if (running.waitForBytesWritten(kWriteMs) && answered(running)) {
                running.disconnectFromServer();
                return false;
            }
            running.abort();
        }
    }
    // Nobody answers: a socket left by a copy that ended without tidying up,
    // or kept by one that is stuck or quitting, goes, and this copy listens in
    // its place. When it cannot listen (no runtime folder), it runs on alone.
    QLocalServer::removeServer(path_);
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    }
    if (server_->listen(path_) && !fileId(server_->fullServerName(), device_, inode_)) device_ = inode_ = 0;
    return true;
}

bool SingleInstance::listening() const { return server_ && server_->isListening(); }

void SingleInstance::stopListening() {
    if (!listening()) return;
    const QString file = server_->fullServerName();
    unsigned long long device = 0, inode = 0;
    const bool there = fileId(file, device, inode);
    // Closing removes the file by its name; a later copy's socket under that
    // name is put back at once.
    const QByteArray name = QFile::encodeName(file);
    const QByteArray kept = name + ".kept-" + QByteArray::number(::getpid());
    const bool keep =
        there && (device != device_ || inode != inode_) && ::link(name.constData(), kept.constData()) == 0;
    server_->close();
    if (keep) ::rename(kept.constData(), name.constData());
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one request is understood; anything else is dropped.
            while (socket->canReadLine())
                if (socket->readLine() == kReopen && listening()) {
                    emit reopenRequested();
                    socket->write(kShown);
                }
            if (socket->bytesAvailable() > kReopen.size()) socket->abort();
        });
    }
}

}  // namespace vantrel
