/*
 * Composes output frames in layers: background, window shadow and bar, the cropped and zoomed
 * video, click ripple and pointer, rounded corners, webcam bubble, watermark, overlays and
 * caption. What depends just on dimensions and settings is built once into a Stage, and finished
 * sprites stay in a memo, so a steady frame is mostly copying and blending. render draws into
 * canvas_, which is reused until its size changes or someone else shares its pixels. In the
 * over-frame route the video is written straight into that canvas, piece by piece, so whatever
 * draws on top has to call markOver before it touches the pixels. A settings change drops the
 * Stage, and the next frame rebuilds it.
 */
#include "EditorEngine/FrameRenderer.h"

#include "EditorEngine/BackgroundGradient.h"
#include "EditorEngine/Backgrounds.h"
#include "EditorEngine/CursorArt.h"
#include "EditorEngine/CursorSprite.h"
#include "EditorEngine/SettingsCanvas.h"
#include "EditorEngine/SpriteBlend.h"
#include "EditorEngine/TextSprite.h"
#include "Model/RGB.h"
#include "Overlays/CaptionRenderer.h"
#include "Overlays/OverlayRenderer.h"
#include "Timeline/PointerPaths.h"
#include "Platform/Graphics/Blur.h"
#include "Timeline/CursorDynamics.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vantrel {

namespace {

// Used for background colours that do not parse and in place of a wallpaper that gives no image.
constexpr std::uint32_t kFallbackBackground = 0xF1F5F9;
constexpr std::uint32_t kFallbackCursor = 0x0A0A0A;
// Zoom amounts come from files and plans; beyond this the picture is one blur.
constexpr double kMaxZoom = 64;
const char* const kWatermarkText = "Made with Vantrel";

// Splits 0xRRGGBB into its bytes: 0xF1F5F9 gives 241, 245, 249.
QColor colorOf(std::uint32_t rgb) { return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

std::uint32_t parsed(const std::string& text, std::uint32_t fallback) {
    auto c = RGB::fromHex(text);
    return c ? c->value : fallback;
}

// render and directVideoCanvas ask this before they build a stage or a canvas, which keeps the
// later int casts and image sizes in range. The offsets may be negative; they just have to be
// finite.
bool usableDims(const CanvasDims& d) {
    for (double v : {d.canvasW, d.canvasH, d.videoW, d.videoH, d.videoOffX, d.videoOffY, d.headerPx, d.paddingPx})
        if (!std::isfinite(v)) return false;
    return d.canvasW >= 2 && d.canvasH >= 2 && d.canvasW <= 16384 && d.canvasH <= 16384 && d.videoW >= 1 &&
           d.videoH >= 1;
}

// Corner radius of the video: thousandths of the canvas width.
double videoRadius(const EditorSettings& s, const CanvasDims& d) {
    // A setting of 12 on a canvas 1920 wide gives 23.04 pixels.
    return d.canvasW / 1000 * CanvasGeometry::sanitized(s.borderRadius, 12, 0, 1000);
}

// With a window bar the radius is at least 0.35 of the bar's height: a 40 pixel bar raises 10 to
// 14 and leaves 20 alone. Without a bar it is passed through.
double barRadius(double r, const CanvasDims& d) {
    return (d.headerPx > 0 && r <= 0.35 * d.headerPx) ? 0.35 * d.headerPx : r;
}

// Space separators and tabs only; line breaks count as text.
bool blank(const std::string& text) {
    // Plain ASCII is settled byte by byte, and the QString is made just for text holding other
    // bytes, where a no-break space, for instance, still counts as blank. Empty text is blank.
    bool ascii = true;
    for (unsigned char c : text) {
        if (c >= 0x80) ascii = false;
        else if (c != ' ' && c != '\t') return false;
    }
    if (ascii) return true;
    const QString s = QString::fromStdString(text);
    for (QChar c : s)
        if (c != QLatin1Char('\t') && c.category() != QChar::Separator_Space) return false;
    return true;
}

// Pixel-exact copy between two RGB32 images of one size.
void copyPixels(QImage& to, const QImage& from) {
    // One block copy works when the line strides agree, padding included. Otherwise rows are
    // copied singly, at 4 bytes a pixel, which is why both images must be 32-bit.
    if (to.bytesPerLine() == from.bytesPerLine() && to.height() == from.height()) {
        std::memcpy(to.bits(), from.constBits(), static_cast<size_t>(to.sizeInBytes()));
        return;
    }
    const size_t row = static_cast<size_t>(std::min(to.width(), from.width())) * 4;
    for (int y = 0; y < std::min(to.height(), from.height()); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), row);
}

// Copies everything of `from` except the pixels of `inner`, which the caller
// is about to cover.
void copyOutside(QImage& to, const QImage& from, const QRect& inner) {
    if (inner.isEmpty()) {
        copyPixels(to, from);
        return;
    }
    const int W = std::min(to.width(), from.width()), H = std::min(to.height(), from.height());
    for (int y = 0; y < H; ++y) {
        uchar* d = to.scanLine(y);
        const uchar* s = from.constScanLine(y);
        if (y < inner.top() || y > inner.bottom()) {
            std::memcpy(d, s, size_t(W) * 4);
            continue;
        }
        // l is the count of pixels kept on the left and r the first one kept on the right, one
        // past the inclusive right(). Clamping r to l..W keeps both lengths from going negative
        // when inner hangs off the image. With W = 100 and inner spanning 20 to 79, 20 pixels are
        // copied on either side.
        const int l = std::clamp(inner.left(), 0, W), r = std::clamp(inner.right() + 1, l, W);
        std::memcpy(d, s, size_t(l) * 4);
        std::memcpy(d + r * 4, s + r * 4, size_t(W - r) * 4);
    }
}

QRect roundedRect(const QRectF& r) {
    const int l = static_cast<int>(std::lround(r.left())), t = static_cast<int>(std::lround(r.top()));
    const int rr = static_cast<int>(std::lround(r.right())), b = static_cast<int>(std::lround(r.bottom()));
    return QRect(QPoint(l, t), QPoint(rr - 1, b - 1));
}

}  // namespace

// Everything drawn once per dims and settings.
struct FrameRenderer::Stage {
    // What the stage was built for; a frame with other dims rebuilds it. Settings are not compared
    // here, so changing them has to drop the stage.
    CanvasDims dims;
    QImage background;   // RGB32, canvas-sized
    // Kept apart from the background because zoom magnifies the shadow and bar but leaves the
    // background as it is.
    QImage under;        // shadow and window bar, premultiplied; may be null
    QPoint underOrigin;  // its place on the canvas
    QImage base;         // background with `under` over it, RGB32
    QImage corner;       // Alpha8 coverage of the video's top-left corner
    double radius{};     // the video's corner radius, as drawn
    bool squareTop{};    // a window bar sits on the video: its top corners are square
};

// The few sprites one frame uses, kept so that steady frames skip even the
// shared caches' key building.
struct FrameRenderer::SpriteMemo {
    // One slot, found again by style, type, whole-pixel height and colour. The height of -1 marks
    // an unused slot, as pointer heights are not negative.
    struct Cursor {
        CursorStyle style{};
        std::string type;
        long long height{-1};
        std::uint32_t color{};
        QImage image;
    };
    std::array<Cursor, 4> cursors;
    // The slot to overwrite next. Slots are replaced in turn, so a reference returned by cursor()
    // may change its picture once four other sprites have been drawn.
    int nextCursor{};

    std::vector<CursorShapeLayer> layers;
    bool layersValid{};
    long layersIndex{-1};
    bool layersAnimate{};
    double layersTime{};

    // Starts at -1, which no rounded text size equals, so the first frame with a watermark
    // prepares it. captionSize and webcamSide work in the same way.
    double watermarkSize{-1};
    std::optional<TextSprite::Watermark> watermark;
    SpriteBlend::Prepared watermarkRuns;

    std::string captionText;
    double captionSize{-1};
    SpriteBlend::Prepared caption;

    int webcamSide{-1};
    WebcamShape webcamShape{};
    SpriteBlend::Prepared webcamMask, webcamShadow, webcamRing;
    QImage webcamScratch;  // the camera's square at the bubble's size

    const QImage& cursor(CursorStyle style, const std::string& type, double h, std::uint32_t color) {
        // Heights that round to the same pixel share the sprite drawn for the first of them, so a
        // slowly changing zoom does not redraw the pointer each frame.
        const long long key = std::llround(h);
        for (auto& c : cursors)
            if (c.height == key && c.style == style && c.color == color && c.type == type) return c.image;
        Cursor& slot = cursors[static_cast<size_t>(nextCursor)];
        nextCursor = (nextCursor + 1) % static_cast<int>(cursors.size());
        slot.style = style;
        slot.type = type;
        slot.height = key;
        slot.color = color;
        // An empty type asks for the style's own shape and is passed on as no type.
        slot.image = CursorArt::sprite(style, type.empty() ? std::nullopt : std::optional<std::string>(type), h, color);
        return slot.image;
    }
};

// The plan and the source size are read from meta_, not from the parameter that has been moved
// from, so meta_ has to be declared ahead of them in the class.
FrameRenderer::FrameRenderer(VantrelMeta meta, EditorSettings settings)
    : meta_(std::move(meta)),
      settings_(std::move(settings)),
      shapePlan_(meta_.cursorPositions),
      sourceW_(static_cast<double>(meta_.width)),
      sourceH_(static_cast<double>(meta_.height)),
      memo_(std::make_unique<SpriteMemo>()) {
    // Overlays and the non-plain caption looks are drawn by their own
    // renderers; a caller may still replace either hook.
    overlayLayer_ = [](QPainter& p, const FrameLayerContext& c) {
        // An overlay shows from its start up to, but not including, its end, so two laid end to
        // end do not both appear on the shared instant.
        const QRectF canvas(0, 0, c.dims.canvasW, c.dims.canvasH);
        for (const auto& item : c.settings.overlays)
            if (item.startTime <= c.time && c.time < item.endTime)
                OverlayRenderer::draw(p, item, c.settings.overlayStyle, c.time, c.video, canvas,
                                      ZoomedVideo{c.drawnVideo, c.zoom}, c.source);
    };
    captionLayer_ = [](QPainter& p, const CaptionSegment& segment, const FrameLayerContext& c) {
        CaptionRenderer::draw(p, segment, c.time, c.settings.captionLook, c.settings.captionHighlight, c.video);
    };
}

// The painter stays open on canvas_ between frames and has to end before the image it paints on is
// destroyed. The destructor sits here because Stage and SpriteMemo are complete types at this
// point.
FrameRenderer::~FrameRenderer() { painter_.reset(); }

void FrameRenderer::setSettings(EditorSettings settings) {
    // Equal settings keep the stage, so passing the same ones again costs a comparison. The memo
    // survives a change because its entries are checked against the values they were made from.
    if (settings == settings_) return;
    settings_ = std::move(settings);
    clearBackgroundCache();
}

// Ends the life of the image that backgroundLayer returned by reference.
void FrameRenderer::clearBackgroundCache() { stage_.reset(); }

CropRect FrameRenderer::userCrop() const { return CanvasGeometry::safeCrop(settings_.crop); }

CanvasDims FrameRenderer::dims(double baseWidth) const {
    return SettingsCanvas::dims(settings_, sourceW_, sourceH_, baseWidth);
}

// The result is in fractions of the video's width and height. A free position counts when both
// coordinates are present and finite; otherwise the chosen corner decides.
CanvasGeometry::Point FrameRenderer::webcamCenter(const CanvasDims& d) const {
    const auto& s = settings_;
    if (s.webcamX && s.webcamY && std::isfinite(*s.webcamX) && std::isfinite(*s.webcamY))
        return {*s.webcamX, *s.webcamY};
    return SettingsCanvas::cornerCenter(s, d, s.webcamPosition);
}

// The smoothed path answers first; the recorded positions are used when there is no such path or
// it has nothing for t.
std::optional<CursorPosition> FrameRenderer::pointerAt(double t) const {
    if (smoothedPath_)
        if (auto p = smoothedPosition(t, *smoothedPath_)) return p;
    return cursorAtTime(t, meta_.cursorPositions);
}

// Gives the part of the source to show, in fractions of the full frame. Without cursor following
// that is the user's crop; otherwise it is a window of the output's shape that moves within the
// crop and does not leave it.
QRectF FrameRenderer::visibleSource(double t) const {
    const CropRect C = userCrop();
    CanvasGeometry::Layout l;
    l.sourceW = sourceW_;
    l.sourceH = sourceH_;
    l.crop = C;
    l.aspect = outputAspect(settings_.aspectRatio);
    l.cursorFollow = settings_.cursorFollow;
    const QRectF crop(C.x, C.y, C.width, C.height);
    if (!CanvasGeometry::followsCursor(l)) return crop;

    const double m = CanvasGeometry::sourceAspect(l);
    const double a = *l.aspect;
    const auto [anchorX, anchorY] = followAnchor(settings_);
    const QPointF A(anchorX, anchorY);
    // The largest window of aspect a inside a picture of aspect m. For a = 9/16 and m = 16/9 it
    // takes 0.316 of the width and the full height.
    const double fw = std::min(1.0, a / m), fh = std::min(1.0, m / a);
    const bool uncropped = !(C.width < 1) && !(C.height < 1);

    std::optional<CursorPosition> follow;
    if (followPath_ && !followPath_->samples.empty()) follow = smoothedPosition(t, *followPath_);
    // Looked up just when the smoothed follow path gave no point. A follow point is used directly
    // as the window's centre, while a raw one still needs the anchor offset below.
    const auto raw = follow ? std::nullopt : cursorAtTime(t, meta_.cursorPositions);

    double zw, zh, cx, cy, lox, loy, hix, hiy;
    if (uncropped) {
        zw = fw;
        zh = fh;
        if (follow) {
            cx = follow->x;
            cy = follow->y;
        } else if (raw) {
            // Shifts the centre so that the pointer sits at the anchor's fraction of the window.
            // With anchor 0.25 and width 0.4 the centre lies 0.1 right of the pointer, leaving it
            // a quarter of the way in from the left edge.
            cx = std::clamp(raw->x + (0.5 - A.x()) * zw, zw / 2, 1 - zw / 2);
            cy = std::clamp(raw->y + (0.5 - A.y()) * zh, zh / 2, 1 - zh / 2);
        } else {
            cx = cy = 0.5;
        }
        lox = loy = 0;
        hix = 1 - zw;
        hiy = 1 - zh;
    } else {
        zw = fw * C.width;
        zh = fh * C.height;
        if (follow) {
            cx = follow->x;
            cy = follow->y;
        } else if (raw) {
            cx = raw->x + (0.5 - A.x()) * zw;
            cy = raw->y + (0.5 - A.y()) * zh;
        } else {
            cx = C.x + C.width / 2;
            cy = C.y + C.height / 2;
        }
        lox = C.x;
        loy = C.y;
        hix = C.x + C.width - zw;
        hiy = C.y + C.height - zh;
    }
    // A follow point that is not a number stands at the window's centre.
    if (!std::isfinite(cx)) cx = (lox + hix) / 2 + zw / 2;
    if (!std::isfinite(cy)) cy = (loy + hiy) / 2 + zh / 2;
    // When the window is as large as the crop, rounding can put hix a hair below lox, and
    // std::clamp is undefined for reversed bounds; hence the max.
    const double ox = std::clamp(cx - zw / 2, lox, std::max(lox, hix));
    const double oy = std::clamp(cy - zh / 2, loy, std::max(loy, hiy));
    return QRectF(ox, oy, zw, zh);
}

// The reference points into the stage, so it holds until the stage is rebuilt or dropped.
const QImage& FrameRenderer::backgroundLayer(const CanvasDims& d) {
    if (!stage_ || !(stage_->dims == d)) buildStage(d);
    return stage_->background;
}

// Works from the back forwards, since the later parts use the earlier ones: the background, the
// shadow and bar in their own layer, the two merged into base, then the corner coverage. The
// finished stage replaces the old one at the very end.
void FrameRenderer::buildStage(const CanvasDims& d) {
    auto st = std::make_unique<Stage>();
    st->dims = d;
    const int W = static_cast<int>(d.canvasW), H = static_cast<int>(d.canvasH);
    const auto& s = settings_;

    // Background: colour, gradient or wallpaper, then the pattern over it.
    st->background = QImage(W, H, QImage::Format_RGB32);
    {
        QPainter p(&st->background);
        p.setRenderHint(QPainter::Antialiasing);
        // The single colour handed to the pattern to stand for the background: the solid colour,
        // the gradient's starting colour or the wallpaper's own base.
        std::uint32_t base = kFallbackBackground;
        switch (s.backgroundType) {
            case BackgroundType::solid:
                base = parsed(s.backgroundColor, kFallbackBackground);
                p.fillRect(QRectF(0, 0, W, H), colorOf(base));
                break;
            case BackgroundType::gradient: {
                base = parsed(s.gradientFrom, kFallbackBackground);
                p.fillRect(QRectF(0, 0, W, H),
                           backgroundGradient(QRectF(0, 0, d.canvasW, d.canvasH), colorOf(base),
                                              colorOf(parsed(s.gradientTo, kFallbackBackground)), s.gradientAngle));
                break;
            }
            case BackgroundType::wallpaper: {
                base = Backgrounds::wallpaperBase(s.wallpaperId).value;
                QImage wp = Backgrounds::wallpaper(s.wallpaperId, QSizeF(W, H));
                // The new image's pixels are uninitialised, so a missing wallpaper still needs a
                // fill.
                if (wp.isNull()) p.fillRect(QRectF(0, 0, W, H), colorOf(kFallbackBackground));
                else p.drawImage(0, 0, wp);
                break;
            }
        }
        QImage pat = Backgrounds::pattern(s.backgroundPattern, s.backgroundPatternOpacity, RGB{base}, QSizeF(W, H));
        if (!pat.isNull()) p.drawImage(0, 0, pat);
    }

    // The window under the video: its shadow and the bar.
    const double r = videoRadius(s, d);
    const double rb = barRadius(r, d);
    // The whole window: the bar sits above the video, so the top moves up by headerPx and the
    // height grows by as much.
    const QRectF windowRect(d.videoOffX, d.videoOffY - d.headerPx, d.videoW, d.videoH + d.headerPx);
    QImage shadow;
    QPointF shadowAt;
    double grow = 0;
    // A video that fills the canvas both ways leaves nowhere for a shadow to show, so the blur is
    // skipped.
    if (d.canvasW > d.videoW || d.canvasH > d.videoH) {
        QImage mask = CursorSprite::roundedMask(windowRect.size(), rb, false);
        if (!mask.isNull()) {
            // Padding of 64 gives a shadow size of 32, sigma 16 and a margin of 50 pixels, that is
            // three sigmas and two to spare. Small paddings are held to a size of 8.
            const double sz = std::max(8.0, d.paddingPx * 0.5);
            const double sigma = sz * 0.5;
            const int margin = static_cast<int>(std::ceil(3 * sigma)) + 2;
            shadow = Blur::shadow(mask, 0.5, sigma, margin);
            // Under the window, 0.2 of the shadow size lower.
            shadowAt = QPointF(windowRect.left() - margin, windowRect.top() + 0.2 * sz - margin);
            grow = 2 * sz;
        }
    }
    QImage bar;
    if (d.headerPx > 0) bar = Backgrounds::windowBar(d.videoW, d.headerPx, s.windowFrame == WindowFrame::macosDark, rb);
    QRectF area;
    if (!shadow.isNull()) area = QRectF(shadowAt, QSizeF(shadow.size()));
    if (!bar.isNull()) area = area.united(QRectF(windowRect.topLeft(), QSizeF(bar.size())));
    // Cuts the layer to the canvas plus twice the shadow size on each side, which bounds its
    // memory even when the window reaches far outside.
    area = area.intersected(QRectF(0, 0, W, H).adjusted(-grow, -grow, grow, grow));
    const QRect under = area.toAlignedRect();
    if (!under.isEmpty()) {
        st->under = QImage(under.size(), QImage::Format_ARGB32_Premultiplied);
        if (!st->under.isNull()) {
            st->under.fill(Qt::transparent);
            st->underOrigin = under.topLeft();
            QPainter p(&st->under);
            // Lets the shadow and bar be placed in canvas coordinates although the layer starts at
            // its own origin.
            p.translate(-under.topLeft());
            if (!shadow.isNull()) p.drawImage(shadowAt, shadow);
            if (!bar.isNull()) p.drawImage(windowRect.topLeft(), bar);
        }
    }
    st->base = st->background.copy();
    if (!st->under.isNull()) QPainter(&st->base).drawImage(st->underOrigin, st->under);

    // Coverage of one rounded corner of the video; the others are mirrors.
    st->squareTop = d.headerPx > 0;
    // Held to half the shorter side of the video. A radius of zero leaves corner null, and render
    // then skips its corner work altogether.
    st->radius = std::max(0.0, std::min(std::min(d.videoW, d.videoH) / 2, r));
    const int R = static_cast<int>(std::ceil(st->radius));
    if (R >= 1) {
        st->corner = QImage(R, R, QImage::Format_Alpha8);
        st->corner.fill(0);
        QPainter p(&st->corner);
        p.setRenderHint(QPainter::Antialiasing);
        // The rectangle is much larger than the R x R image, so just its top-left curve falls on
        // it, whatever the video's size. With radius 10 it is 44 wide and the right-hand curves
        // begin at 34, well outside.
        p.fillPath(CursorSprite::roundedOutline(QRectF(0, 0, 4.0 * R + 4, 4.0 * R + 4), st->radius, false), Qt::white);
    }
    stage_ = std::move(st);
}

// Has to run before the sprite is blended: it notes the area in overFrame_ and has the writer put
// the video there, so that translucent pixels mix with this frame and not with what an earlier one
// left.
void FrameRenderer::markOver(const QRect& area) {
    // A pixel of slack around what a sprite's filtering may reach, out to
    // whole 2 x 2 blocks so that a frame written area by area matches one
    // written whole, chroma included.
    QRect a = area.adjusted(-2, -2, 2, 2);
    // Clearing the lowest bit moves left and top down to even numbers; setting it moves the
    // inclusive right and bottom up to odd ones. A span of 5 to 8 grows to 3 to 10 with the slack,
    // then to 2 to 11. The cut to the canvas keeps blocks whole as long as its sides are even.
    a.setLeft(a.left() & ~1);
    a.setTop(a.top() & ~1);
    a.setRight(a.right() | 1);
    a.setBottom(a.bottom() | 1);
    a = a.intersected(canvas_.rect());
    if (a.isEmpty()) return;
    overFrame_.push_back(a);
    writeFrameArea(QRegion(a));
}

void FrameRenderer::writeFrameArea(const QRegion& area) {
    if (!frameWriter_) return;
    // Subtracting what is already there matters for more than speed: writing an area twice would
    // wipe out sprites drawn on it in between. Without a writer the method does nothing.
    const QRegion fresh = area.subtracted(frameWritten_);
    for (const QRect& r : fresh) (*frameWriter_)(canvas_, r);
    frameWritten_ += fresh;
}

// Lets the caller deliver the video just where something is drawn over it. The canvas is passed to
// render as its own frame, which render recognises by the pixel address. It must stay a pointer: a
// QImage copy would share the pixels and make beginCanvas start a new canvas.
const QImage& FrameRenderer::renderOverFrame(const FrameAreaWriter& write, const QImage* webcam, double t,
                                             const CanvasDims& d) {
    static const QImage none;
    const QSize size(static_cast<int>(d.canvasW), static_cast<int>(d.canvasH));
    QImage* canvas = directVideoCanvas(size, t, d);
    // Odd sizes go this way too, since the areas are written in whole 2 x 2 blocks.
    if (!canvas || size.width() % 2 || size.height() % 2) {
        // Not a frame for the canvas: drawn from a whole copy.
        QImage whole(size.isValid() ? size : QSize(), QImage::Format_RGB32);
        if (whole.isNull()) return none;
        write(whole, whole.rect());
        return render(whole, webcam, t, d);
    }
    // Clears frameWriter_ on the way out, by return or by exception, because the writer is
    // borrowed for this call alone.
    struct Writing {
        const FrameAreaWriter*& writer;
        ~Writing() { writer = nullptr; }
    } writing{frameWriter_};
    frameWriter_ = &write;
    frameWritten_ = QRegion();
    return render(*canvas, webcam, t, d);
}

// The comparisons are exact on purpose: a crop, padding or offset of even a fraction means the
// frame has to be resampled. directVideoCanvas and render both ask here, with the same zoom
// threshold as render's own, so that they agree on whether the frame is already in place.
bool FrameRenderer::showsWholeAtOwnSize(QSize frameSize, const QRectF& source, double zoom, const CanvasDims& d) const {
    const QSize canvas(static_cast<int>(d.canvasW), static_cast<int>(d.canvasH));
    return !(zoom > 1.001) && frameSize == canvas && source.x() == 0 && source.y() == 0 && source.width() == 1 &&
           source.height() == 1 && d.videoOffX == 0 && d.videoOffY == 0 && d.videoW == canvas.width() &&
           d.videoH == canvas.height();
}

// Gives the canvas to write the frame into, or null when the frame would not appear whole at its
// own size. Time and zoom are worked out as in render, and the two have to stay alike, or render
// would find the frame unfit and fall back to copying it.
QImage* FrameRenderer::directVideoCanvas(QSize frameSize, double t, const CanvasDims& d) {
    if (!usableDims(d)) return nullptr;
    if (!std::isfinite(t)) t = 0;
    const ZoomState Z =
        calculateZoomState(t, settings_.zoomMarkers, smoothedPath_ ? &*smoothedPath_ : nullptr, meta_.cursorPositions);
    const double zoom = std::isfinite(Z.scale) ? std::clamp(Z.scale, 1.0, kMaxZoom) : 1.0;
    if (!showsWholeAtOwnSize(frameSize, visibleSource(t), zoom, d)) return nullptr;
    if (!stage_ || !(stage_->dims == d)) buildStage(d);
    beginCanvas(d);
    return canvas_.isNull() ? nullptr : &canvas_;
}

void FrameRenderer::beginCanvas(const CanvasDims& d) {
    const QSize size(static_cast<int>(d.canvasW), static_cast<int>(d.canvasH));
    // A caller that kept the last frame shares its pixels; draw into new ones.
    if (!painter_ || canvas_.size() != size || !canvas_.isDetached()) {
        // The painter has to end before its image is replaced. The new image is uninitialised, so
        // render relies on its layers to cover the canvas.
        painter_.reset();
        canvas_ = QImage(size, QImage::Format_RGB32);
        painter_ = std::make_unique<QPainter>(&canvas_);
        // An edit that zooms will need the magnified window layer's scratch.
        if (!settings_.zoomMarkers.empty() && underScratch_.size() != size)
            underScratch_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    resetPainter();
}

// Brings the long-lived painter back to what a new frame, and the drawing after a hook, count on:
// canvas coordinates, no clip, full opacity, normal blending and smooth scaling.
void FrameRenderer::resetPainter() {
    QPainter& p = *painter_;
    p.resetTransform();
    p.setClipping(false);
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
}

// The part of the video that lies inside its rounding on all four sides, where an opaque picture
// hides what is below. A video from 100 to 500 with radius 12 gives 112 to 488. Clamping the far
// edges to t and l makes a video smaller than its rounding come out empty rather than negative.
QRect FrameRenderer::innerRect(const QRectF& vz, double rz) const {
    const double W = canvas_.width(), H = canvas_.height();
    // Whole pixels, so that bands around it never overlap: the translucent
    // shadow must not be drawn twice along a seam.
    const int t = static_cast<int>(std::clamp(std::round(vz.top() + rz), 0.0, H));
    const int b = static_cast<int>(std::clamp(std::round(vz.bottom() - rz), double(t), H));
    const int l = static_cast<int>(std::clamp(std::round(vz.left() + rz), 0.0, W));
    const int r = static_cast<int>(std::clamp(std::round(vz.right() - rz), double(l), W));
    return QRect(l, t, r - l, b - t);
}

void FrameRenderer::drawUnderZoomed(double zoom, QPointF pivot, const QRect& inner) {
    const Stage& st = *stage_;
    if (st.under.isNull()) return;
    // Covers a canvas made before the settings had zoom markers, when beginCanvas had no reason to
    // allocate the scratch.
    if (underScratch_.size() != canvas_.size())
        underScratch_ = QImage(canvas_.size(), QImage::Format_ARGB32_Premultiplied);
    const QRectF u(st.underOrigin, QSizeF(st.under.size()));
    // Points move away from the pivot by the zoom factor: with the pivot at 100 and zoom 2, an
    // edge at 40 lands at -20.
    const QRectF uz(pivot + (u.topLeft() - pivot) * zoom, u.size() * zoom);
    const int W = canvas_.width(), H = canvas_.height();
    // ib and ir are one past the inner rectangle. The upper and lower bands take the full width
    // and the side bands just the rows between, so no pixel belongs to two of them.
    const int it = inner.top(), ib = inner.top() + inner.height(), il = inner.left(), ir = inner.left() + inner.width();
    // Only the bands outside the video's inner rectangle show.
    const QRect bands[4] = {QRect(0, 0, W, it), QRect(0, ib, W, H - ib), QRect(0, it, il, ib - it),
                            QRect(ir, it, W - ir, ib - it)};
    for (const QRect& band : bands) {
        const QRect target = band.intersected(roundedRect(uz).adjusted(-1, -1, 1, 1));
        if (target.isEmpty()) continue;
        // Magnified into a scratch layer by our own scaler, then laid over:
        // no QPainter draw, which would split itself across Qt's thread pool.
        if (scaler_.draw(st.under, QRectF(QPointF(0, 0), QSizeF(st.under.size())), underScratch_, uz, target)) {
            SpriteBlend::overRect(canvas_, underScratch_, target);
            continue;
        }
        // When the scaler declines, the band is mapped back into the layer's own pixels for
        // QPainter. With uz starting at -20 and zoom 2, a band from 0 reads from 10.
        const QRectF src((target.left() - uz.left()) / zoom, (target.top() - uz.top()) / zoom, target.width() / zoom,
                         target.height() / zoom);
        painter_->drawImage(QRectF(target), st.under, src);
    }
}

// Returns a reference to the canvas, which the next frame draws over, or to an empty image when
// the dims are unusable or a copy fails. A caller may keep a QImage copy; beginCanvas notices the
// sharing and leaves those pixels alone.
const QImage& FrameRenderer::render(const QImage& frame, const QImage* webcam, double t, const CanvasDims& d) {
    static const QImage none;
    overFrame_.clear();
    // Stays false until the end, so an early return does not vouch for the list of areas.
    overFrameKnown_ = false;
    if (!usableDims(d)) return none;
    if (!std::isfinite(t)) t = 0;  // a time that is not a number shows the start
    if (!stage_ || !(stage_->dims == d)) buildStage(d);
    beginCanvas(d);
    const Stage& st = *stage_;
    const auto& s = settings_;
    QPainter& p = *painter_;
    const double W = canvas_.width(), H = canvas_.height();
    const QRectF canvasRect(0, 0, W, H);

    // Source window and zoom.
    const QRectF S = visibleSource(t);
    const ZoomState Z =
        calculateZoomState(t, s.zoomMarkers, smoothedPath_ ? &*smoothedPath_ : nullptr, meta_.cursorPositions);
    const double zoom = std::isfinite(Z.scale) ? std::clamp(Z.scale, 1.0, kMaxZoom) : 1.0;
    const bool zoomed = zoom > 1.001;
    // The zoom target as a fraction of the visible window: 0.5 in a window from 0.4 to 0.8 gives
    // 0.25. Targets outside are held to the edge, which keeps the pivot on the video, so the
    // zoomed video covers at least its unzoomed place.
    const double fx = S.width() > 0 && std::isfinite(Z.x) ? std::clamp((Z.x - S.x()) / S.width(), 0.0, 1.0) : 0.5;
    const double fy = S.height() > 0 && std::isfinite(Z.y) ? std::clamp((Z.y - S.y()) / S.height(), 0.0, 1.0) : 0.5;
    const QRectF V(d.videoOffX, d.videoOffY, d.videoW, d.videoH);
    const QPointF pivot = zoomed ? QPointF(V.left() + V.width() * fx, V.top() + V.height() * fy) : QPointF();
    const double k = zoomed ? zoom : 1.0;
    const QRectF vz = zoomed ? QRectF(pivot + (V.topLeft() - pivot) * k, V.size() * k) : V;
    const double rz = st.radius * k;

    // Corners of the video that show on the canvas, with their pixel squares.
    struct Corner {
        QRect area;
        bool right, bottom;
    };
    Corner corners[4];
    int cornerCount = 0;
    if (!st.corner.isNull()) {
        for (int i = 0; i < 4; ++i) {
            // Bit 0 of i picks the right side and bit 1 the bottom, so the order is top left, top
            // right, bottom left, bottom right.
            const bool right = i & 1, bottom = i & 2;
            if (!bottom && st.squareTop) continue;
            const double x0 = right ? vz.right() - rz : vz.left();
            const double y0 = bottom ? vz.bottom() - rz : vz.top();
            // Corners pushed off the canvas by zoom end up empty here and cost nothing further.
            QRect area = QRectF(x0, y0, rz, rz).toAlignedRect().intersected(canvas_.rect());
            if (!area.isEmpty()) corners[cornerCount++] = {area, right, bottom};
        }
    }

    // The video's pixels on the canvas. An opaque RGB32 frame covers them, so
    // what lies beneath is copied only around them.
    const QRect target = roundedRect(vz.intersected(canvasRect)).intersected(canvas_.rect());
    // RGB32 has no alpha, so such a frame is known to hide what it covers. Other formats may let
    // the background through and need it copied beneath them.
    const bool opaqueVideo =
        frame.format() == QImage::Format_RGB32 && frame.width() >= 2 && frame.height() >= 2 && !target.isEmpty();

    // A frame written straight into the canvas is already in place when it
    // shows there whole at its own size; drawn any other way it would be read
    // while being drawn over, so it is copied first.
    const bool inPlace = !canvas_.isNull() && frame.constBits() == canvas_.constBits();
    if (inPlace && !(opaqueVideo && showsWholeAtOwnSize(frame.size(), S, zoom, d))) {
        // The writer has to complete the frame before it is copied, and is then let go, or it
        // would later write unscaled video over the result. The second call gets a frame with
        // pixels of its own, so it does not come back here.
        writeFrameArea(QRegion(canvas_.rect()));
        frameWriter_ = nullptr;
        const QImage own = frame.copy();
        if (own.isNull()) return none;
        return render(own, webcam, t, d);
    }
    bool layersDrew = false;

    // What lies under the video: background, shadow and bar. Unzoomed it is the
    // cached base; zoomed, the background and the magnified window layer.
    const QImage* under = &canvas_;
    if (!zoomed) {
        if (opaqueVideo) {
            copyOutside(canvas_, st.base, target);
            // The canvas beneath the opaque video was not filled, so the corners must fetch their
            // background from base instead.
            under = &st.base;
        } else {
            copyPixels(canvas_, st.base);
        }
    } else if (!(opaqueVideo && vz.contains(canvasRect) && cornerCount == 0)) {
        const QRect inner = innerRect(vz, rz);
        // The rounded corners lie outside inner, so their background is copied even under an
        // opaque video. For other formats the empty rectangle asks for the whole background.
        copyOutside(canvas_, st.background, opaqueVideo ? inner.intersected(target) : QRect());
        drawUnderZoomed(zoom, pivot, inner);
    }
    // Counted in pixels. The buffer grows when needed and is not shrunk, so steady frames do not
    // allocate.
    size_t saved = 0;
    for (int i = 0; i < cornerCount; ++i) {
        saved += static_cast<size_t>(corners[i].area.width()) * corners[i].area.height();
        markOver(corners[i].area);
    }
    if (cornerSave_.size() < saved) cornerSave_.resize(saved);
    {
        size_t at = 0;
        for (int i = 0; i < cornerCount; ++i) {
            const QRect& a = corners[i].area;
            for (int y = a.top(); y <= a.bottom(); ++y) {
                // The corners are saved before the video overwrites them, packed row after row.
                // The blending loop further down walks them in the same order with its own running
                // index.
                std::memcpy(&cornerSave_[at], under->constScanLine(y) + a.left() * 4, size_t(a.width()) * 4);
                at += static_cast<size_t>(a.width());
            }
        }
    }

    // The video: the visible source rectangle scaled into the (zoomed) video
    // rectangle, cut to the canvas.
    if (!frame.isNull() && !target.isEmpty()) {
        const double fw = frame.width(), fh = frame.height();
        const QRectF spx(S.x() * fw, S.y() * fh, S.width() * fw, S.height() * fh);
        // Source pixels per canvas pixel: 1920 across a width of 960 gives 2, so a target starting
        // 10 pixels into the video starts 20 pixels into the source.
        const double sx = spx.width() / vz.width(), sy = spx.height() / vz.height();
        const QRectF src(spx.left() + (target.left() - vz.left()) * sx, spx.top() + (target.top() - vz.top()) * sy,
                         target.width() * sx, target.height() * sy);
        // The scaler takes the full mapping and the target as a cut; the painter fallback needs
        // the two rectangles already trimmed to each other.
        if (!scaler_.draw(frame, spx, canvas_, vz, target)) p.drawImage(QRectF(target), frame, src);
    }

    // The pointer, drawn with the video's zoom and cut to the video.
    if (s.syntheticCursor && !meta_.cursorPositions.empty() && !target.isEmpty()) {
        // Comes before the corners are rounded, so a pointer near a corner is cut with the video.
        drawCursor(t, S, d, k, pivot, target);
        p.resetTransform();
        p.setOpacity(1);
        p.setClipping(false);
    }

    // Round the corners: blend back what lay under them by their coverage.
    {
        size_t at = 0;
        const int R = st.corner.width();
        for (int i = 0; i < cornerCount; ++i) {
            const Corner& c = corners[i];
            for (int y = c.area.top(); y <= c.area.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(canvas_.scanLine(y));
                // The pixel centre's distance from the video's edge, divided by the zoom to get
                // back to the coverage image's scale, less half a texel because texel centres sit
                // at halves. With zoom 2 and the top at 100, row 103 gives 1.25, a quarter of the
                // way from row 1 to row 2. Measuring from the far edge mirrors the one stored
                // corner.
                const double v = (c.bottom ? vz.bottom() - (y + 0.5) : (y + 0.5) - vz.top()) / k - 0.5;
                for (int x = c.area.left(); x <= c.area.right(); ++x, ++at) {
                    const double u = (c.right ? vz.right() - (x + 0.5) : (x + 0.5) - vz.left()) / k - 0.5;
                    int cov;
                    if (u >= R - 0.5 || v >= R - 0.5) {
                        cov = 255;
                    } else {
                        // Bilinear look-up in the corner's coverage, edges clamped.
                        const double uu = std::clamp(u, 0.0, R - 1.0), vv = std::clamp(v, 0.0, R - 1.0);
                        const int x0 = static_cast<int>(uu), y0 = static_cast<int>(vv);
                        const int x1 = std::min(x0 + 1, R - 1), y1 = std::min(y0 + 1, R - 1);
                        const double ax = uu - x0, ay = vv - y0;
                        const uchar* r0 = st.corner.constScanLine(y0);
                        const uchar* r1 = st.corner.constScanLine(y1);
                        const double top = r0[x0] + (r0[x1] - r0[x0]) * ax;
                        const double bot = r1[x0] + (r1[x1] - r1[x0]) * ax;
                        cov = static_cast<int>(std::lround(top + (bot - top) * ay));
                        // Below -0.5 the pixel's centre lies outside the video's edge, so what was
                        // underneath comes back in full.
                        if (u < -0.5 || v < -0.5) cov = 0;
                    }
                    // Skipping is harmless to the saved pixels' index, as the loop header advances
                    // it.
                    if (cov >= 255) continue;
                    const QRgb under = cornerSave_[at], over = row[x];
                    const int inv = 255 - cov;
                    // Adding 127 rounds the division to nearest. Old 200 and new 100 at coverage
                    // 51 give 46027 / 255, that is 180.
                    auto mix = [&](int a, int b) { return (a * inv + b * cov + 127) / 255; };
                    row[x] = qRgb(mix(qRed(under), qRed(over)), mix(qGreen(under), qGreen(over)),
                                  mix(qBlue(under), qBlue(over)));
                }
            }
        }
    }

    // Bubble and watermark follow the corner work and take no zoom, so they keep their size and
    // are not cut by the video's rounding.
    if (webcam && !webcam->isNull() && s.webcamEnabled) drawWebcam(*webcam, d);
    if (s.watermarkEnabled) drawWatermark(d);

    QTransform zoomMap;
    // Qt applies the last step first: the pivot goes to the origin, the picture is scaled, and the
    // pivot goes back.
    if (zoomed) zoomMap.translate(pivot.x(), pivot.y()).scale(k, k).translate(-pivot.x(), -pivot.y());
    const FrameLayerContext ctx{t, d, s, V, zoomed ? QRectF(target) : V, zoomMap, S};
    // The hooks get the painter as every frame starts it; what they change is
    // undone here rather than by save and restore, which allocate each time.
    if (overlayLayer_ && !s.overlays.empty()) {
        writeFrameArea(QRegion(canvas_.rect()));  // it may draw anywhere
        overlayLayer_(p, ctx);
        resetPainter();
        layersDrew = true;
    }
    if (drawCaption(t, d, ctx)) layersDrew = true;
    // Holds when the frame was in place and no hook drew freely. The areas drawn over it are then
    // those listed in overFrame_, so a new drawing step in this method has to call markOver as
    // well.
    overFrameKnown_ = inPlace && !layersDrew;
    return canvas_;
}

void FrameRenderer::drawCursor(double t, const QRectF& crop, const CanvasDims& d, double zoom, QPointF pivot,
                               const QRect& clip) {
    const auto& s = settings_;
    const auto pos = pointerAt(t);
    if (!pos || crop.width() <= 0 || crop.height() <= 0) return;
    // For a video 1920 wide at scale 1 and zoom 4, h comes to 32.64 / 2 = 16.32. Magnified four
    // times on drawing, the pointer stands 65.28 high instead of 130.56.
    const double scale = CanvasGeometry::sanitized(s.cursorScale, 1, 0, 100);
    // Drawn smaller under zoom and then magnified with the picture. Never more
    // than a third of the canvas, so its sprite stays inside the canvas.
    const double h =
        std::min(0.017 * d.videoW * scale / std::sqrt(std::max(zoom, 1.0)), std::min(d.canvasW, d.canvasH) / 3);
    // Takes a place in source fractions through the visible window to the unzoomed video and then
    // away from the pivot, the same mapping the picture gets, so the pointer stays on what it
    // points at.
    auto toCanvas = [&](double nx, double ny) {
        const QPointF q(d.videoOffX + (nx - crop.x()) / crop.width() * d.videoW,
                        d.videoOffY + (ny - crop.y()) / crop.height() * d.videoH);
        return pivot + (q - pivot) * zoom;
    };

    // Click ripple, under the pointer, at the click's own place.
    const auto& clicks = meta_.clickTimestamps;
    if (!clicks.empty()) {
        if (auto ripple = clickRipple(t, clicks)) {
            size_t c = clicks.size();
            // Finds the latest click at or before t without relying on the list being sorted; c
            // equal to the list's size means none so far.
            for (size_t i = 0; i < clicks.size(); ++i)
                if (clicks[i] <= t && (c == clicks.size() || clicks[i] > clicks[c])) c = i;
            std::optional<CursorPosition> centre;
            // Clicks without a recorded position of their own take the pointer's place at the time
            // of the click.
            if (c < meta_.clickPositions.size())
                centre = CursorPosition{meta_.clickPositions[c].x, meta_.clickPositions[c].y};
            else if (c < clicks.size()) centre = pointerAt(clicks[c]);
            if (centre && std::isfinite(centre->x) && std::isfinite(centre->y)) {
                // Sizes held to half pixels, as the ripple ring is drawn at any size.
                const double radius = std::round(h * (0.8 + 2.2 * ripple->progress) * 2) / 2;
                // Not thinner than 1.5 pixels before zoom; h = 32 gives 4.5. The radius starts at
                // 0.8 h, so 25.5 at that height, and reaches 96 at progress 1.
                const double width = std::round(std::max(0.14 * h, 1.5) * 2) / 2;
                if (radius > 1) {
                    const QPointF c = toCanvas(centre->x, centre->y);
                    // The ring's outer extent on the canvas. The limits of a million keep the
                    // conversion to integer rectangles in range; beyond them the whole clip is
                    // marked instead.
                    const double reach = (radius + width) * zoom;
                    if (std::isfinite(reach) && std::isfinite(c.x()) && std::isfinite(c.y()) && reach < 1e6 &&
                        std::abs(c.x()) < 1e6 && std::abs(c.y()) < 1e6)
                        markOver(QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach).toAlignedRect() & clip);
                    else markOver(clip);
                    SpriteBlend::ring(canvas_, c, radius * zoom, width * zoom, qRgb(59, 130, 246),
                                      0.55 * ripple->opacity, clip);
                }
            }
        }
    }

    const double rx = (pos->x - crop.x()) / crop.width(), ry = (pos->y - crop.y()) / crop.height();
    // A pointer up to 5% outside the window is still drawn, since part of it may reach in and the
    // clip cuts the rest. The positive form of the test also drops NaN. The ripple above does not
    // depend on this.
    if (!(rx >= -0.05 && rx <= 1.05 && ry >= -0.05 && ry <= 1.05)) return;

    const double playful = CanvasGeometry::sanitized(s.cursorPlayfulness, 65, 0, 100);
    const auto& layers = layersAt(t, playful > 0);

    double vx = 0, vy = 0;
    // Speed from the positions half a frame either side at 60 frames a second. The factor 60 makes
    // it per second, and 960 and 540 turn fractions into pixels of a picture that size: 0.01
    // across gives 576. If either neighbour is missing the speed stays zero.
    const auto before = pointerAt(t - 1.0 / 120), after = pointerAt(t + 1.0 / 120);
    if (before && after) {
        vx = (after->x - before->x) * 60 * 960;
        vy = (after->y - before->y) * 60 * 540;
    }
    // Seconds since the latest click, infinite before the first one.
    double age = std::numeric_limits<double>::infinity();
    for (double c : clicks)
        if (c <= t) age = std::min(age, t - c);
    bool text = false;
    for (const auto& l : layers) text = text || l.type == "text";
    const CursorDynamics dyn = cursorDynamics(vx, vy, age, playful, text);

    const QPointF at = toCanvas(pos->x, pos->y);
    const std::uint32_t color = parsed(s.cursorColor, kFallbackCursor);
    for (const auto& layer : layers) {
        // Turning "arrow" into an empty type lets it share a memo slot with the style's own shape.
        // The conditional yields a temporary string, which the const reference keeps alive for the
        // loop body.
        const std::string& type = layer.type == "arrow" ? std::string() : layer.type;
        const QImage& sprite = memo_->cursor(s.cursorStyle, type, h, color);
        if (sprite.isNull()) continue;
        // Read from the bottom up: the sprite's centre, which is its hot spot, moves to the
        // origin, is scaled with the picture, turned, and set on the pointer's place. rotate takes
        // degrees, hence the conversion from radians.
        QTransform place;
        place.translate(at.x(), at.y());
        place.rotate(dyn.rotation * 180 / M_PI);
        place.scale(zoom * dyn.scaleX, zoom * dyn.scaleY);
        place.translate(-sprite.width() / 2.0, -sprite.height() / 2.0);
        const QRectF reach = place.mapRect(QRectF(sprite.rect()));
        if (reach.isValid() && std::abs(reach.left()) < 1e6 && std::abs(reach.top()) < 1e6 &&
            std::abs(reach.right()) < 1e6 && std::abs(reach.bottom()) < 1e6)
            markOver(reach.toAlignedRect() & clip);
        else markOver(clip);
        SpriteBlend::draw(canvas_, sprite, place, layer.opacity < 0.999 ? std::clamp(layer.opacity, 0.0, 1.0) : 1.0,
                          clip);
    }
}

// The shapes to draw at t. Between shape changes the plan's answer stays the
// same once a cross-fade has settled, so it is asked again only when a change
// lies between this frame and the last, or while a fade runs.
const std::vector<CursorShapeLayer>& FrameRenderer::layersAt(double t, bool animate) {
    auto& m = *memo_;
    const auto& transitions = shapePlan_.transitions();
    // The binary search needs the transitions in order of time. index is the number of changes at
    // or before t.
    const auto after = std::upper_bound(transitions.begin(), transitions.end(), t,
                                        [](double v, const CursorShapePlan::Transition& tr) { return v < tr.time; });
    const long index = static_cast<long>(after - transitions.begin());
    const bool settled = m.layers.size() == 1 && m.layers[0].opacity >= 0.999;
    // Stepping back in time asks the plan again, because an earlier moment after the same change
    // may still lie inside its fade.
    if (m.layersValid && settled && index == m.layersIndex && animate == m.layersAnimate && t >= m.layersTime) {
        m.layersTime = t;
        return m.layers;
    }
    m.layers = shapePlan_.layers(t, animate);
    m.layersValid = true;
    m.layersIndex = index;
    m.layersAnimate = animate;
    m.layersTime = t;
    return m.layers;
}

void FrameRenderer::drawWebcam(const QImage& cam, const CanvasDims& d) {
    const auto& s = settings_;
    // The bubble never outgrows the canvas, whatever size a file asks for.
    const double D =
        std::min(CanvasGeometry::sanitized(s.webcamSize, 20, 0, 100) / 100 * d.videoW, std::min(d.canvasW, d.canvasH));
    const auto c = webcamCenter(d);
    // The centre is in fractions of the video, so half the bubble is taken off to get its top-left
    // corner.
    const QPointF q(c.x * d.videoW + d.videoOffX - D / 2, c.y * d.videoH + d.videoOffY - D / 2);
    if (!std::isfinite(q.x()) || !std::isfinite(q.y()) || std::abs(q.x()) > 1e6 || std::abs(q.y()) > 1e6) return;
    const QPoint at(static_cast<int>(std::lround(q.x())), static_cast<int>(std::lround(q.y())));
    const bool circle = s.webcamShape == WebcamShape::circle;
    auto& m = *memo_;
    const int side = static_cast<int>(std::lround(D));
    // Mask, shadow, ring and scratch depend on side and shape alone here, so they are prepared
    // again when one of these changes and reused while the bubble merely moves.
    if (side != m.webcamSide || s.webcamShape != m.webcamShape) {
        m.webcamSide = side;
        m.webcamShape = s.webcamShape;
        QImage mask =
            circle ? CursorSprite::circleMask(QSizeF(D, D)) : CursorSprite::roundedMask(QSizeF(D, D), 16, false);
        // The last 40 is the margin around the mask. The row and column offsets below and the
        // shadow's place on the canvas repeat it, so these have to change together.
        QImage shadow = mask.isNull() ? QImage() : Blur::shadow(mask, 0.6, 10, 40);
        // Where the mask is solid the picture covers the shadow completely:
        // clear it there, so that only the visible shadow is laid down.
        if (!shadow.isNull()) {
            for (int y = 0; y < mask.height(); ++y) {
                const auto* mrow = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
                auto* srow = reinterpret_cast<QRgb*>(shadow.scanLine(y + 40)) + 40;
                for (int x = 0; x < mask.width(); ++x)
                    if (qAlpha(mrow[x]) == 255) srow[x] = 0;
            }
        }
        m.webcamMask = SpriteBlend::prepare(mask);
        m.webcamShadow = SpriteBlend::prepare(shadow);
        m.webcamRing = SpriteBlend::prepare(CursorSprite::ring(QSizeF(D, D), circle ? D / 2 : 16, 2, 1, 0.15));
        m.webcamScratch = mask.isNull() ? QImage() : QImage(mask.size(), QImage::Format_RGB32);
    }
    const QRect all = canvas_.rect();
    if (!m.webcamMask.isNull() && !m.webcamScratch.isNull()) {
        // Shadow under the bubble, then the camera's centred square, mirrored
        // like a selfie view and cut by the mask.
        if (!m.webcamShadow.isNull()) {
            markOver(QRect(at - QPoint(40, 40), QSize(m.webcamShadow.width(), m.webcamShadow.height())));
            SpriteBlend::over(canvas_, m.webcamShadow, at - QPoint(40, 40), all);
        }
        // The largest centred square: a 1280 x 720 picture gives 720 pixels starting at x = 280.
        const double k = std::min(cam.width(), cam.height());
        const QRectF square((cam.width() - k) / 2, (cam.height() - k) / 2, k, k);
        const QRectF whole(0, 0, m.webcamScratch.width(), m.webcamScratch.height());
        // A source rectangle of negative width reads it right to left: mirrored.
        const QRectF mirrored(square.right(), square.top(), -square.width(), square.height());
        if (!webcamScaler_.draw(cam, mirrored, m.webcamScratch, whole, m.webcamScratch.rect())) {
            // Mirrors with a negative scale when the scaler declines. The black fill covers what
            // the last frame left in the scratch, in case the camera image has transparent parts.
            QPainter w(&m.webcamScratch);
            w.setRenderHint(QPainter::SmoothPixmapTransform);
            w.fillRect(whole, Qt::black);
            w.translate(whole.width(), 0);
            w.scale(-1, 1);
            w.drawImage(whole, cam, square);
        }
        // The mask's soft edge mixes with what lies below, so the video has to be there first.
        markOver(QRect(at, QSize(m.webcamMask.width(), m.webcamMask.height())));
        SpriteBlend::masked(canvas_, m.webcamScratch, m.webcamMask, at, all);
    }
    if (!m.webcamRing.isNull()) {
        markOver(QRect(at, QSize(m.webcamRing.width(), m.webcamRing.height())));
        SpriteBlend::over(canvas_, m.webcamRing, at, all);
    }
}

void FrameRenderer::drawWatermark(const CanvasDims& d) {
    // For a shorter side of 1080 the text size is 24. Rounding it keeps the prepared image valid
    // across small changes of size.
    const double fs = std::round(std::min(d.videoW, d.videoH) * 0.022);
    auto& m = *memo_;
    if (fs != m.watermarkSize) {
        m.watermarkSize = fs;
        m.watermark = TextSprite::watermark(kWatermarkText, fs);
        m.watermarkRuns = m.watermark ? SpriteBlend::prepare(m.watermark->image) : SpriteBlend::Prepared{};
    }
    if (!m.watermark) return;
    const QImage& img = m.watermark->image;
    // At size 24 g is 14.4. The image's right edge lands at the video's edge minus g plus inset,
    // so inset offsets the space the image keeps around its text.
    const double g = 0.6 * fs, inset = m.watermark->inset;
    // The text's right and lower edges sit about g inside the video's corner.
    const QPointF at(d.videoOffX + d.videoW - g - img.width() + inset,
                     d.videoOffY + d.videoH - g + inset - img.height());
    const QPoint place(int(std::lround(at.x())), int(std::lround(at.y())));
    markOver(QRect(place, QSize(m.watermarkRuns.width(), m.watermarkRuns.height())));
    SpriteBlend::over(canvas_, m.watermarkRuns, place, canvas_.rect());
}

// True means a hook drew and may have touched the whole canvas. The pill look returns false even
// after drawing, because it has marked its area and leaves the list of areas complete.
bool FrameRenderer::drawCaption(double t, const CanvasDims& d, const FrameLayerContext& ctx) {
    const CaptionSegment* seg = nullptr;
    for (const auto& c : settings_.captions) {
        // The first match in list order wins, and the end time is exclusive. Blank segments are
        // passed over, so a later one covering the same moment can still show.
        if (c.startTime <= t && t < c.endTime && !blank(c.text)) {
            seg = &c;
            break;
        }
    }
    if (!seg) return false;
    QPainter& p = *painter_;
    if (settings_.captionLook != CaptionLook::pill) {
        if (captionLayer_) {
            writeFrameArea(QRegion(canvas_.rect()));  // it may draw anywhere
            captionLayer_(p, *seg, ctx);
            resetPainter();
            return true;
        }
        return false;
    }
    const double fs = std::round(std::min(d.videoW, d.videoH) * 0.045);
    auto& m = *memo_;
    // Text layout is redone just when the wording or the size changes, so a caption standing for
    // many frames is prepared once.
    if (fs != m.captionSize || seg->text != m.captionText) {
        m.captionSize = fs;
        m.captionText = seg->text;
        m.caption = SpriteBlend::prepare(TextSprite::caption(seg->text, fs));
    }
    if (m.caption.isNull()) return false;
    // Centred across the video, with its top 2.5 text sizes above the lower edge: size 49 at 1080
    // puts it 122.5 pixels up.
    const QPointF at(d.videoOffX + d.videoW / 2 - m.caption.width() / 2.0, d.videoOffY + d.videoH - 2.5 * fs);
    const QPoint place(int(std::lround(at.x())), int(std::lround(at.y())));
    markOver(QRect(place, QSize(m.caption.width(), m.caption.height())));
    SpriteBlend::over(canvas_, m.caption, place, canvas_.rect());
    return false;
}

}  // namespace vantrel
