/*
 * Accepts local connections, gathers each one's bytes until a whole request is there, logs a
 * redacted copy and sends what the path's handler returns. Everything runs on the event loop of
 * the thread that owns the object, so a test has to keep that loop turning or nothing is read or
 * sent. A socket has its buffer in pending_ until it disconnects, and is also in held_ while its
 * answer is being kept back. A connection serves one request, and a normal answer closes it.
 */
#include "Cloud/FakeWebService.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpSocket>

namespace vantrel::test {
namespace {

// The text is for people reading the traffic; clients go by the number. A status not listed, such
// as 429, is sent as "Status".
QByteArray reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

FakeWebService::FakeWebService() {
    // Port 0 lets the system choose a free port, so tests running side by side do not collide.
    // baseURL() reports the one chosen.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // Several connections may be waiting when the signal is handled, so the queue is drained.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            pending_[socket] = {};
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            // The socket must leave both containers before it is deleted, or release() would write
            // to a dead pointer. Deletion is deferred because this runs inside the socket's own
            // signal.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                pending_.erase(socket);
                std::erase(held_, socket);
                socket->deleteLater();
            });
        }
    });
}

FakeWebService::~FakeWebService() = default;

QString FakeWebService::baseURL() const { return QString("http://127.0.0.1:%1/").arg(server_.serverPort()); }

// A second call for the same path replaces the first script, and requests that arrive later see
// the new one. Paths are written without the leading slash, as readFrom() produces them.
void FakeWebService::on(const QString& path, Handler handler) { handlers_[path] = std::move(handler); }

void FakeWebService::on(const QString& path, Reply reply) {
    handlers_[path] = [reply](const Request&) { return reply; };
}

// The first 12 hex digits of the SHA-256, which is 48 bits: enough to tell test tokens apart
// without showing them.
QString FakeWebService::fingerprint(const std::string& token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(token), QCryptographicHash::Sha256).toHex().left(12));
}

std::vector<FakeWebService::Request> FakeWebService::requestsTo(const QString& path) const {
    std::vector<Request> found;
    for (const auto& r : log_)
        if (r.path == path) found.push_back(r);
    return found;
}

// Runs again for each batch of bytes that arrives. It returns early until the headers and then the
// full body are there, parsing from the start of the buffer each time.
void FakeWebService::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;

    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // Lookups with value() give an empty result when a part is missing, so a malformed request
    // line leads to an empty path instead of an index out of range.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QUrl target(QString::fromLatin1(first.value(1)));
    request.path = target.path(QUrl::FullyDecoded).mid(1);
    request.query = QUrlQuery(target);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length =
        request.headers.count("content-length") ? request.headers["content-length"].toLongLong() : 0;
    // The 4 is the blank line's two line ends. With headerEnd at 100 and a length of 50, the
    // request is complete at 154 bytes.
    if (buffer.size() < headerEnd + 4 + length) return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();

    // Handlers receive this copy with the real tokens, while the one changed below goes into the
    // log.
    const Request unredacted = request;
    if (auto it = request.headers.find("authorization"); it != request.headers.end()) {
        const QByteArray value = it->second;
        // Skips the seven characters of "Bearer ", so the result equals fingerprint() of the bare
        // token.
        if (value.startsWith("Bearer ")) request.bearer = fingerprint(value.mid(7).toStdString());
        it->second = "<redacted>";
    }
    // The body is tried as a form whatever its content type. If it has a refresh_token, the whole
    // body is replaced in the log, other fields included.
    const QUrlQuery form(QString::fromLatin1(request.body));
    if (form.hasQueryItem("refresh_token")) {
        const std::string token = form.queryItemValue("refresh_token", QUrl::FullyDecoded).toStdString();
        request.body = "<form with refresh_token " + fingerprint(token).toLatin1() + ">";
    }
    // Logged before the handler runs, so a handler that counts requests sees the current one too.
    log_.push_back(request);

    auto handler = handlers_.find(request.path);
    // The buffer reference must not be used after this call: dropping the connection can emit
    // disconnected at once, which erases its entry in pending_.
    answer(socket,
           handler != handlers_.end() ? handler->second(unredacted) : Reply::json(404, R"({"error":"no such page"})"));
}

void FakeWebService::answer(QTcpSocket* socket, const Reply& reply) {
    switch (reply.mode) {
        case Reply::Mode::drop: socket->abort(); return;
        case Reply::Mode::silent: return;
        case Reply::Mode::hold: held_.push_back(socket); return;
        case Reply::Mode::answer: break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reason(reply.status) + "\r\n";
    // A 204 has no body, so it gets no type or length.
    if (reply.status != 204) {
        head += "Content-Type: " + reply.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    head += reply.extraHeaders;
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (reply.status == 204 || reply.pieces <= 1) {
        if (reply.status != 204) socket->write(reply.body);
        // Closes only after the bytes already written have been sent.
        socket->disconnectFromHost();
        return;
    }
    // A slow answer: the body in parts, the connection closed after the last.
    const qsizetype part = (reply.body.size() + reply.pieces - 1) / reply.pieces;
    // The client may hang up between parts, and the socket is then deleted; the guard turns the
    // remaining timers into no-ops.
    QPointer<QTcpSocket> guard(socket);
    for (int i = 0; i < reply.pieces; ++i) {
        // The part size is rounded up: 10 bytes in 3 parts go out as 4, 4 and 2. With more parts
        // than bytes, the last ones are empty, but the final one still closes the connection.
        const QByteArray bytes = reply.body.mid(i * part, part);
        const bool last = i + 1 == reply.pieces;
        // The gaps are real time, not the tests' virtual time. With this object as context, the
        // timers die with it.
        QTimer::singleShot(i * reply.pieceGapMs, this, [guard, bytes, last] {
            if (!guard) return;
            guard->write(bytes);
            if (last) guard->disconnectFromHost();
        });
    }
}

void FakeWebService::release(const Reply& reply) {
    // The list is moved out first because answering can change held_: a dropped socket removes
    // itself, and a reply in hold mode adds the socket again.
    auto held = std::move(held_);
    for (QTcpSocket* socket : held) answer(socket, reply);
}

}  // namespace vantrel::test
