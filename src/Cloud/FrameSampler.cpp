/*
 * Chooses the instants of a recording worth showing and turns them into Base64 JPEG objects.
 * times() works without touching the video: it gathers regular, click and scene instants, sorts
 * them, thins them and caps their number. frames() takes such a list, opens the video once, then
 * grabs and encodes one instant after another. Neither keeps state between calls.
 */
#include "Cloud/FrameSampler.h"

#include "Platform/Media/FrameGrabber.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageWriter>

#include <algorithm>
#include <cmath>

namespace vantrel::FrameSampler {

namespace {

constexpr double kRegularParts = 40;
constexpr double kMinStep = 3, kMaxStep = 15;
constexpr double kAfterClick = 0.25;
constexpr double kAfterScene = 0.3;
constexpr float kSceneThreshold = 9;
constexpr double kMinGap = 1;

// The picture size that fits within maxSide × maxSide, keeping proportions.
QSize fitted(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    if (width <= maxSide && height <= maxSide) return {width, height};
    const double scale = double(maxSide) / double(std::max(width, height));
    // 1920 × 1080 becomes 960 × 540. The lower bound of 1 keeps a very thin picture from rounding
    // to an empty size, which frames() would take as unusable.
    return {std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale)))};
}

std::optional<QByteArray> jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image) || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

}  // namespace

std::vector<Moment> times(const VantrelMeta& meta, const std::optional<ScreenMotion>& motion) {
    const double d = meta.duration;
    if (!(d > 0) || !std::isfinite(d)) return {};

    std::vector<Moment> all;
    // 60 s gives 1.5, raised to 3; 400 s gives 10; 1200 s gives 30, cut to 15.
    const double step = std::clamp(d / kRegularParts, kMinStep, kMaxStep);
    const double first = std::min(d / 2, 1.0);
    // Computing t afresh from k keeps rounding errors from adding up over a long recording.
    for (double k = 0, t = first; t < d; ++k, t = std::fma(k, step, first)) all.push_back(Moment{t, std::nullopt});

    for (size_t i = 0; i < meta.clickTimestamps.size(); ++i) {
        const double t = meta.clickTimestamps[i] + kAfterClick;
        // Negated so that a NaN timestamp is skipped too; it would break the ordering the sort
        // relies on.
        if (!(t < d)) continue;
        std::optional<ClickPoint> click;
        if (i < meta.clickPositions.size()) click = meta.clickPositions[i];
        all.push_back(Moment{t, click});
    }
    if (motion)
        for (double s : motion->sceneChanges(kSceneThreshold))
            if (s + kAfterScene < d) all.push_back(Moment{s + kAfterScene, std::nullopt});

    std::stable_sort(all.begin(), all.end(), [](const Moment& a, const Moment& b) { return a.t < b.t; });

    std::vector<Moment> kept;
    for (const auto& m : all) {
        // A click takes the place of a plain moment less than a second before it: 4.0 gives way to
        // a click moment at 4.25. The gap to the moment before can only grow by this.
        if (kept.empty() || m.t - kept.back().t >= kMinGap) kept.push_back(m);
        else if (m.click && !kept.back().click) kept.back() = m;
    }

    if (kept.size() <= maxMoments) return kept;
    std::vector<Moment> spread;
    // With 135 kept, r is 1.5 and the indexes run 0, 1, 3, 4 up to 133. As r is above 1, no moment
    // is taken twice.
    const double r = double(kept.size()) / double(maxMoments);
    for (size_t j = 0; j < maxMoments; ++j) spread.push_back(kept[size_t(double(j) * r)]);
    return spread;
}

std::vector<Json> frames(const std::filesystem::path& url, const std::vector<Moment>& moments) {
    std::vector<Json> out;
    if (moments.empty()) return out;
    auto grabber = FrameGrabber::open(url.string());
    if (!grabber) return out;
    FrameGrabber& g = *grabber.value();
    const QSize size = fitted(g.videoInfo().width, g.videoInfo().height);
    if (size.isEmpty()) return out;
    FrameOutput output;
    output.size = size;
    g.setOutput(output);
    for (const auto& m : moments) {
        const auto frame = g.frameAt(m.t);
        // A failed moment is skipped, so results can't be matched to moments by index.
        if (!frame || frame->image.isNull()) continue;
        const auto bytes = jpeg(frame->image);
        if (!bytes) continue;
        Json object{{"t", m.t}, {"jpeg", bytes->toBase64().toStdString()}};
        if (m.click) object["click"] = Json{{"x", m.click->x}, {"y", m.click->y}};
        out.push_back(std::move(object));
    }
    return out;
}

}  // namespace vantrel::FrameSampler
