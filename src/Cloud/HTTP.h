#pragma once
// The one transport of the cloud client: sends a request and hands back the
// body and the HTTP status, or nothing when no usable answer came (no
// network, refused address, TLS failure, time limit, an answer too large, a
// dropped connection, a body that could not be decoded whole). It never looks
// at the status or the body.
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
inline constexpr double maxExchangeSeconds = 3600.0;

struct Request {
    QByteArray method = "GET";
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Seconds the exchange may go without progress: a slow uplink finishes a
    // long upload as long as bytes keep moving. No exchange lasts longer
    // than maxExchangeSeconds in all.
    double timeout = 60.0;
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
