/*
 * Supplies the timing, colours, sizes, placement and fonts for drawing an overlay item at one
 * moment. Results are computed on demand from the context's fields: the item's start and end give
 * its length, the length bounds the two ramps, and the ramps give enter and exit, which combine
 * into fade and settled. Several methods swap unusable input for a workable value so that drawing
 * can go on.
 */
#include "Overlays/DrawContext.h"

#include "Design/Fonts/FontFaces.h"
#include "Model/RGB.h"

#include <QtGui/QFontDatabase>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// NaN is tested first because std::clamp would hand it back unchanged.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// The item's accent wins over the style's even when it does not read as a colour; the result is
// then 0x0A84FF, not the style's accent.
RGB accentBytes(const DrawContext& c) {
    const std::string& text = c.item.accent ? *c.item.accent : c.style.accent;
    return RGB::fromHex(text).value_or(RGB{0x0A84FF});
}

}  // namespace

// Fast at first, then slowing: p = 0.5 already gives 1 - 0.125 = 0.875.
double Ease::outCubic(double p) {
    const double q = 1 - clamp01(p);
    return 1 - q * q * q;
}

// Runs past 1 before it settles there: p = 0.5 gives 1 - 0.338 + 0.425, about 1.088. A caller that
// needs a value within 0 to 1 has to clamp it.
double Ease::outBack(double p) {
    const double q = clamp01(p) - 1;
    return 1 + 2.70158 * q * q * q + 1.70158 * q * q;
}

double Ease::inOutCubic(double p) {
    p = clamp01(p);
    if (p < 0.5) return 4 * p * p * p;
    const double q = 2 - 2 * p;
    return 1 - q * q * q / 2;
}

// 64-bit FNV-1a, which gives the same value on every run, something std::hash does not promise.
// The unsigned char keeps bytes above 127 from being sign-extended.
std::uint64_t stableHash(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A 1920 by 1080 video at scale 1 gives 10.8; a scale of 3 is held to 1.6 and gives 17.28.
double DrawContext::unit() const {
    const double scale = std::isnan(style.scale) ? 1.0 : std::clamp(style.scale, 0.5, 1.6);
    return std::min(video.width(), video.height()) / 100.0 * scale;
}

QRectF DrawContext::drawnVideo() const {
    const QRectF& r = zoomed.rect;
    const bool usable = r.isValid() && std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
                        std::isfinite(r.height());
    return usable ? r : video;
}

// Maps a point given in fractions of the full picture through the part that `source` shows. With
// source x 0.25 and width 0.5 on a video 1000 wide at 0, q.x = 0.5 lands at 500. Points outside
// the source land outside the video; they are not clamped.
QPointF DrawContext::videoPoint(QPointF q) const {
    const QRectF& s = source;
    const bool usable = std::isfinite(s.x()) && std::isfinite(s.y()) && std::isfinite(s.width()) &&
                        std::isfinite(s.height()) && s.width() > 0 && s.height() > 0;
    const QRectF shown = usable ? s : QRectF(0, 0, 1, 1);
    return {video.left() + (q.x() - shown.x()) / shown.width() * video.width(),
            video.top() + (q.y() - shown.y()) / shown.height() * video.height()};
}

double DrawContext::length() const {
    const double l = item.endTime - item.startTime;
    // A NaN or negative length fails this comparison too and becomes 0.1, which keeps the ramps'
    // limits above zero.
    return l >= 0.1 ? l : 0.1;
}

// The limits add up to 0.7 of the length, so the ramps never overlap. With enterSeconds 0.5, a
// one-second item gets 0.4 s in and 0.3 s out.
double DrawContext::enterRamp() const { return std::min(style.enterSeconds, 0.4 * length()); }
double DrawContext::exitRamp() const { return std::min(0.7 * style.enterSeconds, 0.3 * length()); }

double DrawContext::enter() const {
    const double r = enterRamp();
    // Without a ramp the item is fully in at once; the negated test also avoids dividing by zero
    // or NaN.
    if (!(r > 0)) return 1;
    return clamp01(elapsed() / r);
}

double DrawContext::exit() const {
    const double r = exitRamp();
    if (!(r > 0)) return 0;
    return clamp01((elapsed() - (length() - r)) / r);
}

bool DrawContext::settled() const { return enter() >= 1 && exit() <= 0; }

double DrawContext::fade() const {
    const double x = exit();
    // The exit is cubed so that it starts gently: halfway through, 1 - 0.125 = 0.875 of the
    // opacity remains.
    return Ease::outCubic(enter()) * (1 - x * x * x);
}

QColor DrawContext::accent() const {
    const RGB c = accentBytes(*this);
    return QColor(c.red(), c.green(), c.blue());
}

QColor DrawContext::muted() const {
    QColor c = style.theme == OverlayTheme::light ? QColor::fromRgbF(0.04f, 0.04f, 0.05f) : QColor(Qt::white);
    c.setAlphaF(0.55f);
    return c;
}

QColor DrawContext::onAccent() const {
    const RGB c = accentBytes(*this);
    // Green weighs most because the eye sees it as brightest. 0x0A84FF comes to about 0.45 and
    // gets white text, 0xFFD400 to about 0.81 and gets dark text.
    const double luma = (0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue()) / 255.0;
    return luma > 0.62 ? QColor::fromRgbF(0.04f, 0.04f, 0.05f) : QColor(Qt::white);
}

QColor DrawContext::panelFill() const {
    switch (style.theme) {
        case OverlayTheme::light: return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.97f);
        case OverlayTheme::dark: return QColor::fromRgbF(0.06f, 0.06f, 0.07f, 0.94f);
        case OverlayTheme::glass: return QColor::fromRgbF(0.10f, 0.10f, 0.12f, 0.62f);
    }
    return {};
}

QColor DrawContext::panelOutline() const {
    switch (style.theme) {
        case OverlayTheme::light: return QColor::fromRgbF(0, 0, 0, 0.08f);
        case OverlayTheme::dark: return QColor::fromRgbF(1, 1, 1, 0.08f);
        case OverlayTheme::glass: return QColor::fromRgbF(1, 1, 1, 0.22f);
    }
    return {};
}

QColor DrawContext::primaryText() const {
    return style.theme == OverlayTheme::light ? QColor::fromRgbF(0.04f, 0.04f, 0.05f) : QColor(Qt::white);
}

// Anchored to `video`, not to drawnVideo, so the zoom does not move the result. The margin applies
// only on the sides the position touches, and a size larger than the video sticks out.
QRectF DrawContext::place(QSizeF size, std::optional<double> margin) const {
    const double m = margin ? *margin : 4 * unit();
    const double w = size.width();
    const double h = size.height();
    const QRectF& v = video;
    double x = 0;
    double y = 0;
    switch (item.resolvedPosition()) {
        case OverlayPosition::auto_:  // never: resolvedPosition replaces it
        case OverlayPosition::center:
            x = v.center().x() - w / 2;
            y = v.center().y() - h / 2;
            break;
        case OverlayPosition::topLeft:
            x = v.left() + m;
            y = v.top() + m;
            break;
        case OverlayPosition::top:
            x = v.center().x() - w / 2;
            y = v.top() + m;
            break;
        case OverlayPosition::topRight:
            x = v.right() - m - w;
            y = v.top() + m;
            break;
        case OverlayPosition::bottomLeft:
            x = v.left() + m;
            y = v.bottom() - m - h;
            break;
        case OverlayPosition::bottom:
            x = v.center().x() - w / 2;
            y = v.bottom() - m - h;
            break;
        case OverlayPosition::bottomRight:
            x = v.right() - m - w;
            y = v.bottom() - m - h;
            break;
    }
    return {x, y, w, h};
}

QFont DrawContext::font(double size, QFont::Weight weight) const {
    // Weights not listed below, such as Light, become Normal for Manrope; the system font further
    // down gets the weight as asked.
    QFont::Weight stepped = QFont::Normal;
    switch (weight) {
        case QFont::ExtraBold:
        case QFont::Black: stepped = QFont::ExtraBold; break;
        case QFont::Bold: stepped = QFont::Bold; break;
        case QFont::DemiBold: stepped = QFont::DemiBold; break;
        case QFont::Medium: stepped = QFont::Medium; break;
        default: break;
    }
    const double s = std::isfinite(size) ? std::clamp(size, 4.0, 4096.0) : 4.0;
    if (auto f = FontFaces::font(QStringLiteral("Manrope"), s, stepped)) return *f;
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSizeF(FontFaces::pointSizeFor(s));
    f.setWeight(weight);
    return f;
}

QSizeF DrawContext::measure(const OverlayText& text, double wrapWidth) const {
    const QSizeF s = textMetrics().measure(text, wrapWidth);
    return {std::ceil(s.width()), std::ceil(s.height())};
}

}  // namespace vantrel
