#include "Editor/Views/CropGeometry.h"

#include "Editor/Store/EditorStore.h"

#include <algorithm>
#include <cmath>

namespace vantrel::CropGeometry {

namespace {

// A pixel count for a text: rounded half away from zero; what is not a
// number counts as 0 and what no count can hold is held at the limit.
long long wholePixels(double v) {
    if (std::isnan(v)) return 0;
    constexpr double kLimit = 9.2e18;
    return static_cast<long long>(std::round(std::clamp(v, -kLimit, kLimit)));
}

}  // namespace

QRectF box(const CanvasDims& d, const CropRect& r) {
    return QRectF(d.videoOffX + r.x * d.videoW, d.videoOffY + r.y * d.videoH, r.width * d.videoW, r.height * d.videoH);
}

QPointF handlePoint(const QRectF& b, int index) {
    const double midX = b.center().x(), midY = b.center().y();
    switch (index) {
        case topLeft: return {b.left(), b.top()};
        case top: return {midX, b.top()};
        case topRight: return {b.right(), b.top()};
        case right: return {b.right(), midY};
        case bottomRight: return {b.right(), b.bottom()};
        case bottom: return {midX, b.bottom()};
        case bottomLeft: return {b.left(), b.bottom()};
        default: return {b.left(), midY};
    }
}

Mode classify(const QRectF& b, QPointF s) {
    for (int i = 0; i < kHandleCount; ++i) {
        const QPointF h = handlePoint(b, i);
        if (std::abs(h.x() - s.x()) < kHandleReach && std::abs(h.y() - s.y()) < kHandleReach) return {Mode::resize, i};
    }
    // Away from the handles' own squares, the lines take the press: a corner
    // along the length of its drawn mark, an edge along the rest of it. The
    // nearest line wins where a small box brings two together.
    const double dl = std::abs(s.x() - b.left()), dr = std::abs(s.x() - b.right());
    const double dt = std::abs(s.y() - b.top()), db = std::abs(s.y() - b.bottom());
    const bool alongX = s.x() > b.left() - kEdgeReach && s.x() < b.right() + kEdgeReach;
    const bool alongY = s.y() > b.top() - kEdgeReach && s.y() < b.bottom() + kEdgeReach;
    const bool nearX = std::min(dl, dr) < kEdgeReach && alongY;  // on the left or right edge
    const bool nearY = std::min(dt, db) < kEdgeReach && alongX;  // on the top or bottom edge
    if (nearX || nearY) {
        const bool leftSide = dl <= dr, topSide = dt <= db;
        const int corner = topSide ? (leftSide ? topLeft : topRight) : (leftSide ? bottomLeft : bottomRight);
        const double mark = std::max(kHandleReach, armLength(b));
        // On an edge within the mark's length of its corner: the corner.
        if ((nearX && std::min(dt, db) < mark) || (nearY && std::min(dl, dr) < mark)) return {Mode::resize, corner};
        if (nearX && (!nearY || std::min(dl, dr) <= std::min(dt, db)))
            return {Mode::resize, leftSide ? int(left) : int(right)};
        return {Mode::resize, topSide ? int(top) : int(bottom)};
    }
    return {b.contains(s) ? Mode::move : Mode::draw, 0};
}

std::optional<double> lockAspect(CropAspectLock lock, double source) {
    switch (lock) {
        case CropAspectLock::free: return std::nullopt;
        case CropAspectLock::original: return source;
        case CropAspectLock::wide: return 16.0 / 9;
        case CropAspectLock::square: return 1.0;
        case CropAspectLock::vertical: return 0.5625;
        case CropAspectLock::classic: return 4.0 / 3;
    }
    return std::nullopt;
}

CropRect locked(const CropRect& r, CropAspectLock lock, double source) {
    const auto target = lockAspect(lock, source);
    if (!target) return r;
    // In unit coordinates a rectangle of ratio target / source has the
    // target's aspect in pixels.
    return EditorStore::fit(r, *target / source);
}

CropRect updated(const DragState& drag, StageGeometry::UnitPoint p, CropAspectLock lock, double source) {
    const auto [x, y, w, h] = drag.start;
    const double px = drag.press.x, py = drag.press.y;
    const double dx = p.x - px, dy = p.y - py;
    switch (drag.mode.kind) {
        case Mode::move: return {std::min(1 - w, std::max(x + dx, 0.0)), std::min(1 - h, std::max(y + dy, 0.0)), w, h};
        case Mode::draw: {
            const double mx = std::min(p.x, px), my = std::min(p.y, py);
            const double ex = std::max(p.x, px) - mx, ey = std::max(p.y, py) - my;
            if (!(ex > kDrawThreshold || ey > kDrawThreshold)) return drag.start;
            const double dw = std::max(ex, kMinSide), dh = std::max(ey, kMinSide);
            // A rectangle drawn tight against the right or bottom edge grows
            // inwards to its least size, never past the picture.
            return locked({std::min(mx, 1 - dw), std::min(my, 1 - dh), dw, dh}, lock, source);
        }
        case Mode::resize: {
            const int i = drag.mode.handle;
            double l = x, r = x + w, t = y, b = y + h;
            if (i == topLeft || i == bottomLeft || i == left) l = std::min(r - kMinSide, std::max(x + dx, 0.0));
            if (i == topRight || i == right || i == bottomRight) r = std::max(std::min(r + dx, 1.0), l + kMinSide);
            if (i == topLeft || i == top || i == topRight) t = std::min(b - kMinSide, std::max(y + dy, 0.0));
            if (i == bottomRight || i == bottom || i == bottomLeft) b = std::max(std::min(b + dy, 1.0), t + kMinSide);
            return locked({l, t, r - l, b - t}, lock, source);
        }
    }
    return drag.start;
}

double armLength(const QRectF& b) { return std::min({b.width() / 3, 18.0, b.height() / 3}); }

QString sizeText(int pixelWidth, int pixelHeight, const CropRect& r) {
    return QString::number(wholePixels(pixelWidth * r.width)) + QStringLiteral(" \u00D7 ") +
           QString::number(wholePixels(pixelHeight * r.height));
}

QPointF labelOrigin(const QRectF& b, const CanvasDims& d, double width) {
    const double above = b.top() - 26;
    return {std::max(0.0, std::min(b.left(), d.videoOffX + d.videoW - width)),
            above >= d.videoOffY + 2 ? above : b.top() + 6};
}

}  // namespace vantrel::CropGeometry
