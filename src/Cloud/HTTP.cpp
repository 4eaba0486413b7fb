#include "Cloud/HTTP.h"

#include "Cloud/ServiceAddress.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vantrel::HTTP {
namespace {

// One manager for the process, on the main thread, made at first use.
QNetworkAccessManager& manager() {
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) shared = new QNetworkAccessManager(QCoreApplication::instance());
    return *shared;
}

void answerLater(QObject* context, Done done, std::optional<Response> response) {
    QMetaObject::invokeMethod(
        context, [done = std::move(done), response = std::move(response)] { done(response); }, Qt::QueuedConnection);
}

}  // namespace

void send(const Request& request, QObject* context, Done done) {
    if (!ServiceAddress::isAllowed(request.url)) {
        answerLater(context, std::move(done), std::nullopt);
        return;
    }
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);

    QNetworkReply* reply = manager().sendCustomRequest(req, request.method, request.body);
    // Reading pauses one byte past the cap, so an endless answer is refused
    // without being held in memory.
    reply->setReadBufferSize(maxBodyBytes + 1);
    QPointer<QObject> guard(context);
    auto refused = std::make_shared<bool>(false);  // time limit or size cap: no answer

    auto finished = QObject::connect(reply, &QNetworkReply::finished, context, [reply, guard, refused, done] {
        reply->deleteLater();
        if (!guard) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (*refused || !status.isValid() || reply->bytesAvailable() > maxBodyBytes) {
            done(std::nullopt);
            return;
        }
        // Statuses come back as answers whatever Qt thinks of them; only a
        // broken transfer (reset after the headers) counts as none, and so
        // does a success whose body Qt could not deliver whole (a compressed
        // body that does not decompress).
        const auto error = reply->error();
        const bool success = status.toInt() >= 200 && status.toInt() < 300;
        if ((error != QNetworkReply::NoError && error >= QNetworkReply::ConnectionRefusedError &&
             error < QNetworkReply::ProxyConnectionRefusedError) ||
            (error != QNetworkReply::NoError && success)) {
            done(std::nullopt);
            return;
        }
        done(Response{reply->readAll(), status.toInt()});
    });
    QObject::connect(context, &QObject::destroyed, reply, [reply, finished] {
        QObject::disconnect(finished);
        reply->abort();
        reply->deleteLater();
    });

    auto refuse = [reply, refused] {
        if (*refused || reply->isFinished()) return;
        *refused = true;
        reply->abort();
    };
    // The time limit counts from the last progress either way.
    const double seconds =
        std::isfinite(request.timeout) ? std::clamp(request.timeout, 0.001, maxExchangeSeconds) : 60.0;
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(std::chrono::milliseconds(qint64(seconds * 1000.0)));
    QObject::connect(idle, &QTimer::timeout, reply, refuse);
    idle->start();
    QObject::connect(reply, &QNetworkReply::uploadProgress, idle, [idle](qint64, qint64) { idle->start(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [refuse, idle](qint64 received, qint64 total) {
        if (received > maxBodyBytes || total > maxBodyBytes) refuse();
        else idle->start();
    });
    QTimer::singleShot(std::chrono::milliseconds(qint64(maxExchangeSeconds * 1000.0)), reply, refuse);
}

}  // namespace vantrel::HTTP
