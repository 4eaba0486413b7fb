#pragma once
// A stand-in for the Vantrel web service and the token service, inside the
// test process: an HTTP/1.1 server on 127.0.0.1 with scripted answers per
// path and a log of every request. The log never holds a token: the
// Authorization header and a form's refresh_token are replaced by a short
// fingerprint (compare with fingerprint(token)).
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QTcpSocket;

namespace vantrel::test {

class FakeWebService : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;  // without the leading slash: "api/ai/credits"
        QUrlQuery query;
        std::map<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        QString bearer;  // fingerprint of the bearer token, empty when none
    };

    struct Reply {
        enum class Mode {
            answer,  // send status and body, then close
            drop,    // close the connection without a word
            silent,  // never answer
            hold,    // keep it until release()
        };
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        Mode mode = Mode::answer;
        QByteArray extraHeaders;  // whole lines, each ending in "\r\n"
        int pieces = 1;           // the body sent in this many parts...
        int pieceGapMs = 0;       // ...this far apart

        static Reply json(int status, QByteArray body) { return Reply{status, std::move(body)}; }
        static Reply withMode(Mode mode) { return Reply{200, {}, "application/json", mode}; }
    };
    using Handler = std::function<Reply(const Request& unredacted)>;

    FakeWebService();
    ~FakeWebService() override;

    // "http://127.0.0.1:PORT/"
    QString baseURL() const;
    // Scripted answers by path; a path without one answers 404.
    void on(const QString& path, Handler handler);
    void on(const QString& path, Reply reply);

    // Sends the answers kept by Mode::hold, in arrival order, as `reply`.
    void release(const Reply& reply);
    int heldCount() const { return int(held_.size()); }

    const std::vector<Request>& log() const { return log_; }
    std::vector<Request> requestsTo(const QString& path) const;
    int count(const QString& path) const { return int(requestsTo(path).size()); }

    static QString fingerprint(const std::string& token);

private:
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Reply& reply);

    QTcpServer server_;
    std::map<QString, Handler> handlers_;
    std::map<QTcpSocket*, QByteArray> pending_;
    std::vector<QTcpSocket*> held_;
    std::vector<Request> log_;
};

}  // namespace vantrel::test
