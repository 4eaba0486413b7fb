/*
 * Draws the caption of a segment for one moment. image picks the words through chunk, or by
 * splitting the plain text, and hands drawBlock to the cache for pictures it does not hold yet;
 * drawBlock measures the words, has layoutBlock place them and paints backing, shadow, outlines
 * and fills in that order. The place on the canvas is worked out after the cache, so a video that
 * only moves reuses its picture. The cache is shared between calls, so anything new that
 * influences the drawing has to enter cacheKey as well.
 */
#include "Overlays/CaptionRenderer.h"

#include "Design/Fonts/FontFaces.h"
#include "Model/RGB.h"
#include "Overlays/OverlayText.h"
#include "Platform/Base/NumberFormat.h"
#include "Platform/Graphics/ImageCache.h"
#include "Platform/Graphics/Blur.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vantrel {

namespace {

// The values follow the field order of CaptionLookSpec, so a field inserted there shifts them. A
// perChunk of 0, as in kPill, makes chunk return nothing, and image then shows the segment's whole
// text.
constexpr CaptionLookSpec kPill{0.045, false, 0, 1.0, 0.90, 0.7, 0, false};
constexpr CaptionLookSpec kClean{0.055, true, 0.10, 1.0, 0.80, 0, 3, false};
constexpr CaptionLookSpec kKaraoke{0.062, false, 0.14, 1.14, 0.78, 0, 3, true};
constexpr CaptionLookSpec kBold{0.078, true, 0.16, 1.12, 0.72, 0.66, 3, true};
constexpr CaptionLookSpec kMinimal{0.042, false, 0.08, 1.0, 0.86, 0, 4, false};

// Built on first use, which the language guarantees happens once even when several threads arrive
// together.
ImageCache& cache() {
    static ImageCache instance{64, std::size_t{128} << 20};
    return instance;
}

// Spoken words are short; a "word" beyond this is cut, and a caption block
// beyond this many pixels is not drawn, so no text can allocate gigabytes.
constexpr int kMaxWordLength = 100;
// At four bytes a pixel this allows a bitmap of about 64 MB; a look with an outline needs a second
// one of the same size while drawing.
constexpr double kMaxCaptionPixels = 16e6;

// Half away from zero.
double roundHalfAway(double v) { return std::round(v); }

QFont captionFont(double size) { return FontFaces::fontOrSystem(QStringLiteral("Manrope"), size, QFont::ExtraBold); }

// Only the space character separates words, and runs of it add no empty ones: "a  b" gives "a" and
// "b". After the last piece `from` is size() + 1, which ends the loop.
std::vector<std::string> splitAtSpaces(const std::string& text) {
    std::vector<std::string> words;
    std::size_t from = 0;
    while (from <= text.size() && words.size() < CaptionRenderer::kMaxCaptionWords) {
        std::size_t space = text.find(' ', from);
        if (space == std::string::npos) space = text.size();
        if (space > from) words.push_back(text.substr(from, space - from));
        from = space + 1;
    }
    return words;
}

// An empty image stands for failure, either a block over the pixel limit or a bitmap that could
// not be allocated; image() turns it into nothing.
QImage drawBlock(const std::vector<std::string>& words, std::optional<int> active, const CaptionLookSpec& spec,
                 double size, RGB highlight, double maxWidth) {
    const QColor hl(highlight.red(), highlight.green(), highlight.blue());
    struct Word {
        QPainterPath path;
        QColor color;
        QSizeF measured;
        double ascent{};
    };
    std::vector<Word> laid;
    std::vector<QSizeF> sizes;
    // Font metrics taken against an image follow its resolution and not a screen's. Each thread
    // has its own, so none is shared while measuring.
    thread_local QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool isActive = active && *active == static_cast<int>(i);
        // The active word is measured at its enlarged size too, so the layout makes room for it;
        // its neighbours can shift as the highlight moves on.
        const double fs = isActive ? size * spec.activeScale : size;
        const QFont font = captionFont(fs);
        const QString text = cappedText(QString::fromStdString(words[i]), kMaxWordLength);
        const QSizeF m = qtTextMetrics().measure(OverlayText{text, font, Qt::white, 0}, 10000);
        Word w;
        // Rounded up to whole pixels so that the box given to layoutBlock is never smaller than
        // the measured text.
        w.measured = QSizeF(std::ceil(m.width()), std::ceil(m.height()));
        w.color = isActive ? hl : QColor(Qt::white);
        const QFontMetricsF fm(font, &device);
        // Distance from the top of the word's box to its baseline, with half of any positive
        // leading above the letters. The path below has its baseline at y = 0, so placedPath adds
        // this value to the box's top.
        w.ascent = fm.ascent() + std::max(fm.leading(), 0.0) / 2;
        w.path.addText(QPointF(0, 0), font, text);
        laid.push_back(std::move(w));
        sizes.push_back(laid.back().measured);
    }
    const auto block = CaptionRenderer::layoutBlock(sizes, spec, size, maxWidth);
    // Written as a negated test so that a NaN product is refused as well; a plain "greater than"
    // would let it through.
    if (!(block.width * block.height <= kMaxCaptionPixels)) return {};
    const int W = std::max(1, static_cast<int>(std::ceil(block.width)));
    const int H = std::max(1, static_cast<int>(std::ceil(block.height)));
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (spec.backing > 0) {
        QPainterPath box;
        const double r = std::min({0.3 * size, block.width / 2, block.height / 2});
        box.addRoundedRect(QRectF(0, 0, block.width, block.height), r, r);
        p.fillPath(box, QColor::fromRgbF(0, 0, 0, static_cast<float>(spec.backing)));
    }
    auto placedPath = [&](const CaptionRenderer::Block::Placed& pl) {
        const Word& w = laid[static_cast<std::size_t>(pl.word)];
        return w.path.translated(pl.rect.left(), pl.rect.top() + w.ascent);
    };
    if (spec.outline > 0) {
        // The outlines, then their shadow under them, then the fills on top:
        // the shadow is cast by the outlines only.
        QImage outlines(image.size(), QImage::Format_ARGB32_Premultiplied);
        if (!outlines.isNull()) {
            outlines.fill(Qt::transparent);
            QPainter o(&outlines);
            o.setRenderHint(QPainter::Antialiasing);
            for (const auto& pl : block.words) {
                const bool isActive = active && *active == pl.word;
                const double fs = isActive ? size * spec.activeScale : size;
                // The pen is centred on the letter's edge and its inner half is covered by the
                // later fill, so twice the strength leaves the wanted outline outside. For kBold
                // at size 84 a word at rest gets a pen of 2 * 0.16 * 84 = 26.88 px, of which 13.44
                // px show.
                QPen pen(Qt::black, 2 * spec.outline * fs, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                o.strokePath(placedPath(pl), pen);
            }
            // Painting has to be finished before the shadow is made from this image.
            o.end();
            const QImage shadow = Blur::shadow(outlines, 0.78, size / 24, 0);
            // The shadow falls right and upwards, as on the platform whose
            // shadow offsets ignore the flipped drawing space.
            if (!shadow.isNull()) p.drawImage(QPointF(0.04 * size, -0.06 * size), shadow);
            p.drawImage(0, 0, outlines);
        }
    }
    // A separate pass after all the outlines, so that a wide outline cannot cover the letters of a
    // neighbouring word.
    for (const auto& pl : block.words) p.fillPath(placedPath(pl), laid[static_cast<std::size_t>(pl.word)].color);
    p.end();
    return image;
}

}  // namespace

const CaptionLookSpec& captionLookSpec(CaptionLook look) {
    switch (look) {
        case CaptionLook::pill: return kPill;
        case CaptionLook::clean: return kClean;
        case CaptionLook::karaoke: return kKaraoke;
        case CaptionLook::bold: return kBold;
        case CaptionLook::minimal: return kMinimal;
    }
    return kPill;
}

std::string_view defaultCaptionHighlight(CaptionLook look) { return look == CaptionLook::bold ? "#3dff8a" : "#ffd400"; }

namespace CaptionRenderer {

std::optional<Chunk> chunk(const CaptionSegment& segment, double t, int n) {
    if (!segment.words || segment.words->empty() || n <= 0) return std::nullopt;
    // Time order, ties in list order; a word without a usable start goes last.
    std::vector<const CaptionWord*> words;
    words.reserve(segment.words->size());
    for (const auto& w : *segment.words) words.push_back(&w);
    // Infinity replaces NaN because comparisons with NaN would break the strict ordering that the
    // sort requires; a finite t never reaches such a word.
    auto startOf = [](const CaptionWord* w) { return std::isnan(w->start) ? INFINITY : w->start; };
    std::stable_sort(words.begin(), words.end(),
                     [&](const CaptionWord* a, const CaptionWord* b) { return startOf(a) < startOf(b); });
    const std::size_t count = words.size();
    const std::size_t step = static_cast<std::size_t>(n);
    // Advances by whole groups while the next group's first word has begun. With n = 3, starts 0,
    // 1, 2, 3, 4 and t = 3.5, b becomes 3 and the chunk holds the last two words, the first of
    // them active.
    std::size_t b = 0;
    while (b + step < count && t >= startOf(words[b + step])) b += step;
    const std::size_t end = std::min(b + step, count);
    Chunk c;
    for (std::size_t i = b; i < end; ++i) {
        c.words.push_back(words[i]->text);
        // Later words overwrite earlier ones, so the last word begun stays active through a pause;
        // no end time is looked at. Before the first word begins, active stays empty.
        if (startOf(words[i]) <= t) c.active = static_cast<int>(i - b);
    }
    return c;
}

std::string cacheKey(CaptionLook look, double fontSize, double videoWidth, std::uint32_t highlight,
                     std::optional<int> active, const std::vector<std::string>& words) {
    std::string key{rawValue(look)};
    key += "|" + formatShortest(fontSize);
    key += "|" + std::to_string(static_cast<long long>(std::trunc(videoWidth)));
    key += "|" + std::to_string(highlight);
    key += "|" + std::to_string(active ? *active : -1);
    key += "|";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) key += ' ';
        key += words[i];
    }
    return key;
}

Block layoutBlock(const std::vector<QSizeF>& sizes, const CaptionLookSpec& spec, double size, double maxWidth) {
    Block b;
    const double gap = 0.28 * size;
    b.lines.emplace_back();
    double x = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        auto& line = b.lines.back();
        // x already includes the word being tried. At size 50 the gap is 14, so two words of 100
        // need 214; with a maxWidth of 200 the second starts a new line. A first word stays on its
        // line however wide it is.
        x += (line.empty() ? 0 : gap) + sizes[i].width();
        if (!line.empty() && x > maxWidth) {
            // Adding a line can move the vector's storage and leave `line` dangling, so it is not
            // used after this and is fetched again on the next turn.
            b.lines.push_back({static_cast<int>(i)});
            x = sizes[i].width();
        } else {
            line.push_back(static_cast<int>(i));
        }
    }
    std::vector<double> lineW, lineH;
    double widest = 0, total = 0;
    for (const auto& line : b.lines) {
        double w = 0, h = 0;
        for (int i : line) {
            w += sizes[static_cast<std::size_t>(i)].width();
            h = std::max(h, sizes[static_cast<std::size_t>(i)].height());
        }
        // With no words there is still one empty line, for which size() - 1.0 would be -1 and make
        // the width negative.
        if (!line.empty()) w += (line.size() - 1.0) * gap;
        lineW.push_back(w);
        lineH.push_back(h);
        widest = std::max(widest, w);
        total += h;
    }
    // The padding is also the room for outlines that reach past the words: kKaraoke's active word
    // needs about 0.14 * 1.14 = 0.16 of the size, within the 0.25 given here.
    const double p = spec.backing > 0 ? 0.4 * size : 0.25 * size;
    const double s = 0.18 * size;
    b.width = widest + 2 * p;
    b.height = total + (b.lines.size() - 1.0) * s + 2 * p;
    double y = p;
    for (std::size_t l = 0; l < b.lines.size(); ++l) {
        double lx = (b.width - lineW[l]) / 2;
        for (int i : b.lines[l]) {
            const QSizeF& ws = sizes[static_cast<std::size_t>(i)];
            // Words stand on the bottom edge of their line, so a larger active word grows upwards.
            // The 2 extra pixels widen the rectangle without moving the next word.
            b.words.push_back({i, QRectF(lx, y + lineH[l] - ws.height(), ws.width() + 2, ws.height())});
            lx += ws.width() + gap;
        }
        y += lineH[l] + s;
    }
    return b;
}

std::optional<Rendered> image(const CaptionSegment& segment, double t, CaptionLook look,
                              const std::optional<std::string>& highlight, const QRectF& video) {
    // Refused before anything is computed, because cacheKey converts the width to an integer,
    // which is undefined for NaN or infinity.
    if (!std::isfinite(video.width()) || !std::isfinite(video.height()) || !std::isfinite(video.x()) ||
        !std::isfinite(video.y()))
        return std::nullopt;
    const CaptionLookSpec& spec = captionLookSpec(look);
    // 1920 by 1080 with kKaraoke gives 1080 * 0.062 = 66.96, so 67 px. Rounding lets slightly
    // different heights reach the same key.
    const double fs = roundHalfAway(std::min(video.width(), video.height()) * spec.size);
    if (!(fs >= 4) || fs > 4096) return std::nullopt;
    std::vector<std::string> words;
    std::optional<int> active;
    if (auto c = chunk(segment, t, spec.perChunk)) {
        words = std::move(c->words);
        // Looks without highlighting leave `active` empty, so their key stays the same while the
        // speech moves through a chunk.
        if (spec.highlightActive) active = c->active;
    } else {
        words = splitAtSpaces(segment.text);
    }
    if (words.size() > kMaxCaptionWords) words.resize(kMaxCaptionWords);
    // Going through QString also converts letters beyond ASCII, and a word may grow: "straße"
    // becomes "STRASSE".
    if (spec.uppercase)
        for (auto& w : words) w = QString::fromStdString(w).toUpper().toStdString();
    if (words.empty()) return std::nullopt;
    const std::string hlText = highlight ? *highlight : std::string(defaultCaptionHighlight(look));
    // A missing highlight takes the look's default, while text that does not read as a colour
    // takes 0xFFD400 whatever the look.
    const RGB hl = RGB::fromHex(hlText).value_or(RGB{0xFFD400});
    const std::string key = cacheKey(look, fs, video.width(), hl.value, active, words);
    const QImage img =
        cache().findOrDraw(key, [&] { return drawBlock(words, active, spec, fs, hl, 0.88 * video.width()); });
    if (img.isNull()) return std::nullopt;
    const double w = img.width(), h = img.height();
    // centerY places the middle, not the top: with a video of height 1080 at y = 0, kClean's 0.80
    // gives 864, and an image 100 px high starts at 814.
    return Rendered{img, QRectF(video.center().x() - w / 2, video.top() + spec.centerY * video.height() - h / 2, w, h)};
}

void draw(QPainter& painter, const CaptionSegment& segment, double t, CaptionLook look,
          const std::optional<std::string>& highlight, const QRectF& video) {
    if (auto r = image(segment, t, look, highlight, video)) painter.drawImage(r->rect.topLeft(), r->image);
}

}  // namespace CaptionRenderer
}  // namespace vantrel
