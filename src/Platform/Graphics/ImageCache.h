#pragma once
// A process-wide image cache: one `BoundedCache` of images behind its own lock.
// With getOrDraw the lock is held from the look-up until a newly drawn image
// is stored, so two threads asking for the same new image draw it once; with
// findOrDraw it is held only around the look-up and the store, so threads
// draw different images at the same time (and may both draw the same one).
#include "Platform/Graphics/BoundedCache.h"

#include <QImage>

#include <cstddef>
#include <mutex>
#include <string>

namespace vantrel {

class ImageCache {
public:
    ImageCache(int limit, std::size_t byteLimit)
        : cache_(limit, byteLimit, [](const QImage& i) { return static_cast<std::size_t>(i.sizeInBytes()); }) {}

    // The cached image under `key`, else what `draw` makes (stored unless null).
    template <class Draw>
    QImage getOrDraw(const std::string& key, Draw&& draw) {
        std::lock_guard lock(mutex_);
        if (const QImage* hit = cache_.find(key)) return *hit;
        QImage image = draw();
        if (!image.isNull()) cache_.set(key, image);
        return image;
    }

    // The cached image under `key`, else what `draw` makes (stored unless
    // null), drawn without holding the lock.
    template <class Draw>
    QImage findOrDraw(const std::string& key, Draw&& draw) {
        {
            std::lock_guard lock(mutex_);
            if (const QImage* hit = cache_.find(key)) return *hit;
        }
        QImage image = draw();
        if (!image.isNull()) {
            std::lock_guard lock(mutex_);
            cache_.set(key, image);
        }
        return image;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        cache_.clear();
    }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return cache_.count();
    }
    std::size_t bytes() const {
        std::lock_guard lock(mutex_);
        return cache_.bytes();
    }
    bool contains(const std::string& key) const {
        std::lock_guard lock(mutex_);
        return cache_.find(key) != nullptr;
    }

private:
    mutable std::mutex mutex_;
    BoundedCache<QImage> cache_;
};

// A transparent picture to draw an image for the caches into; null when it
// cannot be had (too large).
inline QImage blankImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) image.fill(Qt::transparent);
    return image;
}

// Byte ceilings of the image caches: far above what their entry limits hold in
// ordinary use, low enough that canvases at 4K cannot pin gigabytes.
inline constexpr std::size_t kMiB = std::size_t{1} << 20;

}  // namespace vantrel
