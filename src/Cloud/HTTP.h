#pragma once
// The one transport of the cloud client: sends a request and hands back the
// body and the HTTP status, or nothing when no usable answer came (no
// network, refused address, TLS failure, time limit, an answer too large, a
// dropped connection). It never looks at the status or the body.
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel::HTTP {

// Answers of the service are small JSON documents; anything larger is refused.
inline constexpr qint64 maxBodyBytes = 8 * 1024 * 1024;

struct Request {
    QByteArray method = "GET";
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    double timeout = 60.0;  // seconds for the whole exchange
};

struct Response {
    QByteArray body;
    int status = 0;
};

using Done = std::function<void(std::optional<Response>)>;

// Calls `done` once, later, on `context`'s thread; destroying `context` first
// abandons the request and `done` is never called. Addresses that are neither
// https nor http to this computer are refused without any traffic. Redirects
// are followed only within the same site, so a token never leaves it.
void send(const Request& request, QObject* context, Done done);

}  // namespace vantrel::HTTP
