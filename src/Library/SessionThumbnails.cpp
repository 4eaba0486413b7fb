#include "Library/SessionThumbnails.h"

#include "Platform/Media/FrameGrabber.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vantrel::SessionThumbnails {

namespace {

// Shared by the home window and every thumbnail task; guarded by its lock.
// Entries stay for the life of the process.
struct Cache {
    std::mutex lock;
    std::unordered_map<std::string, QImage> pictures;
};

Cache& cache() {
    static Cache* c = new Cache;
    return *c;
}

}  // namespace

QSize pictureSize(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const double scale = std::min({1.0, double(maxWidth) / width, double(maxHeight) / height});
    return QSize(std::max(1, static_cast<int>(std::lround(width * scale))),
                 std::max(1, static_cast<int>(std::lround(height * scale))));
}

double pictureTime(double duration) {
    if (!std::isfinite(duration) || duration <= 0) return 0;
    // Asked for in 1/600 s steps, the usual movie time scale.
    return std::round(std::min(duration * 0.5, 1.0) * 600) / 600;
}

std::optional<QImage> cached(const Session& session) {
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    auto it = c.pictures.find(session.id());
    if (it == c.pictures.end()) return std::nullopt;
    return it->second;
}

std::optional<QImage> imageNow(const Session& session) {
    if (auto hit = cached(session)) return hit;

    // Made outside the lock: decoding takes a while and other cards may ask.
    auto grabber = FrameGrabber::open((session.directory / session.meta.video).string());
    if (!grabber) return std::nullopt;
    const VideoInfo& info = grabber.value()->videoInfo();
    FrameOutput output;
    output.size = pictureSize(info.width, info.height);  // upright: rotated video comes out upright
    grabber.value()->setOutput(output);
    auto frame = grabber.value()->frameAt(pictureTime(session.meta.duration));
    if (!frame || frame->image.isNull()) return std::nullopt;

    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    c.pictures[session.id()] = frame->image;
    return frame->image;
}

void image(const Session& session, QObject* context, std::function<void(std::optional<QImage>)> done) {
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([session, guard, done = std::move(done)] {
        std::optional<QImage> picture = imageNow(session);
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [guard, done, picture] {
                    if (guard) done(picture);
                },
                Qt::QueuedConnection);
    });
}

}  // namespace vantrel::SessionThumbnails
