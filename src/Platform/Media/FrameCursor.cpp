/*
 * Steps through a movie by keeping two frames: the one last shown and one decoded ahead. The
 * decoded frame stays pending until a requested time reaches it, and at the end of the movie the
 * last picture keeps being returned.
 */
#include "Platform/Media/FrameCursor.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

std::unique_ptr<FrameCursor> FrameCursor::open(const std::string& path, double side) {
    auto r = MovieReader::open(path);
    if (!r) return nullptr;
    const VideoInfo& info = r.value()->videoInfo();
    const double shortSide = std::min(info.width, info.height);
    if (std::isfinite(side) && side >= 16 && shortSide > side) {
        const double k = std::ceil(side) / shortSide;
        FrameOutput out;
        // The shorter side is brought to the square's side and both sizes round up to even
        // numbers: 1920 wide with a short side of 1080 and `side` 200 gives 1920 x 200 / 1080 =
        // 355.6, so 356.
        out.size = QSize(std::max(2, 2 * int(std::ceil(info.width * k / 2))),
                         std::max(2, 2 * int(std::ceil(info.height * k / 2))));
        r.value()->setOutput(out);
    }
    auto c = std::make_unique<FrameCursor>();
    c->reader_ = std::move(r.value());
    return c;
}

QImage FrameCursor::frameAt(double t) {
    const double limit = t + 0.0005;
    for (;;) {
        if (!pending_) {
            if (ended_) break;
            pending_ = reader_->nextFrame();
            if (!pending_) {
                ended_ = true;
                break;
            }
        }
        if (pending_->time > limit) break;
        current_ = std::move(pending_->image);
        pending_.reset();
    }
    return current_;
}

}  // namespace vantrel
