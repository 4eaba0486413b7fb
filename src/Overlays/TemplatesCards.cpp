// Bursts, end cards, comparisons and chapters: emoji burst, end card,
// compare and chapter bar.
#include "Design/Fonts/FontFaces.h"
#include "Overlays/TemplateKit.h"
#include "Overlays/Templates.h"
#include "Platform/Graphics/Blur.h"

#include <QtCore/QString>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontDatabase>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace vantrel::Templates {

using namespace TemplateKit;

namespace {

// One flying glyph. The angle is a direction in radians, speed and size are factors on the
// unit-based distance and font size, and spin is radians per second, turned into degrees only when
// painting.
struct Particle {
    double angle{}, speed{}, spin{}, size{};
    QString glyph;
};

// This is also the limit handed to burstGlyphs: with one glyph per particle at most, a 17th glyph
// in the text would have no particle to carry it.
constexpr int kParticles = 16;
// Chapters beyond this many are not drawn: a strip cannot show more segments
// than it has pixels, and an endless list must not stall a frame.
constexpr std::size_t kMaxChapters = 256;

// A cluster counts as space only if each of its characters is a tab or a Unicode space separator.
// A space carrying a combining mark is kept, and so is an emoji, whose surrogates have another
// category.
bool isHorizontalSpace(QStringView cluster) {
    for (QChar c : cluster) {
        if (c == u'\t') continue;
        if (c.category() != QChar::Separator_Space) return false;
    }
    return true;
}

// Up to `limit` glyphs of the text that are not horizontal white space.
std::vector<QString> burstGlyphs(const QString& text, std::size_t limit) {
    std::vector<QString> glyphs;
    // Walks by grapheme, not by QChar, so that an emoji made of several code points, such as one
    // with a skin tone, stays one glyph instead of falling apart into its pieces.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (glyphs.size() < limit && from < text.size()) {
        finder.setPosition(from);
        qsizetype next = finder.toNextBoundary();
        // The finder returns -1 when it has no further boundary. Taking the rest of the text then
        // makes sure that each pass moves forward and the loop ends.
        if (next <= from) next = text.size();
        const QStringView cluster = QStringView(text).mid(from, next - from);
        if (!isHorizontalSpace(cluster)) glyphs.push_back(cluster.toString());
        from = next;
    }
    return glyphs;
}

}  // namespace

OverlayLayout emojiBurst(const DrawContext& ctx) {
    const double u = ctx.unit();
    const QString popper = QString::fromUcs4(U"\U0001F389");
    std::vector<QString> glyphs = burstGlyphs(ctx.item.value.empty() ? popper : qs(ctx.item.value), kParticles);
    // A value of nothing but spaces yields no glyphs. The fallback also keeps the modulo by
    // glyphs.size() below from dividing by zero.
    if (glyphs.empty()) glyphs.push_back(popper);

    QPointF c;
    // With neither coordinate given, placing a rectangle of no size turns the item's normal
    // placement into a single point. As soon as one coordinate is there, point() decides and puts
    // the absent one at the middle of the video.
    if (!ctx.item.x && !ctx.item.y) c = ctx.place(QSizeF(0, 0)).topLeft();
    else c = point(ctx);

    // The burst is rebuilt for each layout, so its randomness must come from the item alone: the
    // same id gives the same particles on each frame, where a real random source would make them
    // jump. Setting the lowest bit rules out zero, a state the shifts below could not leave.
    std::uint64_t state = stableHash(ctx.item.id) | 1u;
    // One xorshift step, returned as a fraction from 0 to 0.9999. The lambda changes the shared
    // state, so the number and order of calls decide what each particle gets.
    auto draw = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state % 10000) / 10000.0;
    };
    std::array<Particle, kParticles> particles;
    for (int i = 0; i < kParticles; ++i) {
        Particle& pa = particles[i];
        // Four draws per particle in a fixed order: declarators in one declaration are evaluated
        // left to right. Adding or swapping a draw changes the look of existing bursts.
        const double r1 = draw(), r2 = draw(), r3 = draw(), r4 = draw();
        pa.angle = 2 * M_PI * r1;
        // Speeds run from 0.55 to just under 1, spins from -1.5 to 1.5 and sizes from 0.7 to 1.3,
        // so no particle stands still at the centre or shrinks to nothing.
        pa.speed = 0.55 + 0.45 * r2;
        pa.spin = (r3 - 0.5) * 3;
        pa.size = 0.7 + 0.6 * r4;
        // Glyphs are dealt out in turn: with three of them, particles 0, 1, 2, 3 get glyphs 0, 1,
        // 2, 0.
        pa.glyph = glyphs[static_cast<std::size_t>(i) % glyphs.size()];
    }
    const OverlayText label = text(ctx, qs(ctx.item.title), 6 * u, QFont::ExtraBold, Qt::white);
    const QSizeF lS = ctx.item.title.empty() ? QSizeF(0, 0) : ctx.measure(label, 70 * u);

    OverlayLayout out;
    out.rect = QRectF(c.x() - 36 * u, c.y() - 36 * u, 72 * u, 72 * u);
    const double d = ctx.elapsed(), en = ctx.enter(), ex = ctx.exit(), fade = ctx.fade();
    // The callback uses ctx itself to measure glyphs, so the capture by value copies the context
    // as well as the numbers above. Capturing by reference would leave it pointing at locals that
    // end with this function.
    out.draw = [=](QPainter& p) {
        const double a = std::min(std::max(d, 0.0), 1.8);
        // Fades in over 0.08 s, stays full until 0.9 s and is gone at 1.8 s. At 1.35 s, for
        // example, the second factor is 0.45 / 0.9 = 0.5. The clamp on a keeps both factors from
        // going negative.
        const double alpha = std::min(a / 0.08, 1.0) * std::min((1.8 - a) / 0.9, 1.0);
        if (alpha > 0) {
            QFont base = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
            for (const Particle& pa : particles) {
                const double travel = pa.speed * 26 * u * Ease::outCubic(a / 0.9);
                // Gravity sets in after 0.4 s and grows with the square of the time: nothing at
                // 0.4 s, 14 units at 1.4 s. Positive y points down in Qt.
                const double drop = 14 * u * std::pow(std::max(a - 0.4, 0.0), 2);
                const QPointF at = c + QPointF(std::cos(pa.angle) * travel, std::sin(pa.angle) * travel + drop);
                QFont f = base;
                // The lower bound of 1 keeps the font size positive on a very small video, as Qt
                // does not accept a point size of zero or less.
                f.setPointSizeF(FontFaces::pointSizeFor(std::max(pa.size * 5.5 * u, 1.0)));
                const OverlayText g{pa.glyph, f, Qt::white, 0};
                const QSizeF gs = ctx.textMetrics().measure(g, 0);
                const double gw = std::ceil(gs.width()), gh = std::ceil(gs.height());
                p.save();
                p.setOpacity(alpha);
                p.translate(at);
                p.rotate(pa.spin * a * 180 / M_PI);
                // The box is centred on the origin, which the translation has moved to the
                // particle, so the rotation turns the glyph about its own middle rather than
                // swinging it round a corner.
                drawText(p, g, QRectF(-gw / 2, -gh / 2, gw + 2, gh + 2));
                p.restore();
            }
        }
        // The label does not depend on the burst: it follows the item's own fade and stays after
        // the particles have gone at 1.8 s. An empty title was given a height of zero and stops
        // here.
        if (lS.height() <= 0) return;
        p.save();
        p.setOpacity(fade);
        p.translate(c);
        // Grows in with the easing of the entrance and shrinks by up to a fifth on the way out:
        // with ex at 1 the first factor is 0.8.
        const double s = (1 - 0.2 * cube(ex)) * Ease::outBack(en);
        p.scale(s, s);
        const QRectF pill(-lS.width() / 2 - 2.5 * u, -lS.height() / 2 - 1.2 * u, lS.width() + 5 * u,
                          lS.height() + 2.4 * u);
        p.fillPath(roundedRect(pill, pill.height() / 2), QColor::fromRgbF(0.05f, 0.05f, 0.05f, 0.88f));
        drawText(p, label, QRectF(-lS.width() / 2, -lS.height() / 2, lS.width() + 2, lS.height()));
        p.restore();
    };
    return out;
}

OverlayLayout endCard(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    const OverlayText headline = text(ctx, qs(ctx.item.title), 7.5 * u, QFont::ExtraBold, ctx.primaryText(), -0.1 * u);
    const QSizeF hS = ctx.measure(headline, 0.7 * W);
    const OverlayText button = text(ctx, qs(ctx.item.value), 3.6 * u, QFont::Bold, ctx.onAccent());
    const QSizeF bS = ctx.item.value.empty() ? QSizeF(0, 0) : ctx.measure(button);
    std::vector<OverlayText> chips;
    std::vector<QSizeF> chipSizes;
    // Four chips at most; later items are left out. chips and chipSizes are filled together and
    // read by the same index when drawing.
    for (std::size_t i = 0; i < ctx.item.items.size() && i < 4; ++i) {
        chips.push_back(text(ctx, qs(ctx.item.items[i]), 2.8 * u, QFont::DemiBold, ctx.muted()));
        chipSizes.push_back(ctx.measure(chips.back()));
    }
    const QColor backdrop = ctx.style.theme == OverlayTheme::light ? QColor::fromRgbF(0.98f, 0.98f, 0.97f)
                                                                   : QColor::fromRgbF(0.04f, 0.04f, 0.05f);
    // The backdrop covers the video as drawn, zoomed or not, and is filled
    // afresh on every frame; the card's pieces stay centred on the video as
    // placed, so their picture is the same at every step of a zoom.
    const QRectF video = ctx.video, covered = ctx.drawnVideo();
    const double d = ctx.elapsed(), ex = ctx.exit(), fade = ctx.fade();
    // Where the pieces may go: the headline drops in from 3 units lower, the
    // button's pill overshoots its size by a little.
    const double top = video.center().y() - (hS.height() + bS.height() + 10 * u) / 2;
    // From here on the positions used by the draw callback are worked out in advance to get the
    // bounding rectangle. The offsets of 3.5, 2.4 and 3 units appear again in the callback and
    // must change in both places.
    double half = hS.width() / 2 + 2;
    double bottom = top + 3 * u + hS.height();
    double chipsTop = top + hS.height() + 3.5 * u;
    if (bS.height() > 0) {
        // 0.55 is half of a pill grown by a tenth. As the pill scales about its centre, the same
        // growth adds a twentieth of its height below it, hence 1.05 in the next line.
        half = std::max(half, 0.55 * (bS.width() + 6 * u));
        bottom = std::max(bottom, chipsTop + 1.05 * (bS.height() + 2.4 * u));
        chipsTop += bS.height() + 2.4 * u + 3 * u;
    }
    // The gaps between the chips; each chip then adds its text plus 4 units. Texts of 10 and 6
    // units give 1.5 + 14 + 10 = 25.5 units. Subtracting 1.0 makes this a double: with no chips it
    // is negative, not a huge unsigned number, and goes unused.
    double chipsWidth = 1.5 * u * (chips.size() - 1.0);
    for (const QSizeF& s : chipSizes) {
        chipsWidth += s.width() + 4 * u;
        bottom = std::max(bottom, chipsTop + s.height() + 1.6 * u);
    }
    if (!chips.empty()) half = std::max(half, chipsWidth / 2);
    OverlayLayout out;
    out.rect = padded(QRectF(video.center().x() - half, top, 2 * half, bottom - top), ctx).intersected(video);
    // The pieces come in on their own schedule, which may outlast the
    // entrance ramp; the picture is still only once the last one is in.
    const double lastStage = chips.empty() ? (bS.height() > 0 ? 1.0 : 0.0) : 2 + 0.5 * (chips.size() - 1.0);
    if (ctx.settled() && d >= 0.12 * lastStage + 0.45) out.stillKey = "ec";
    QColor bg = backdrop;
    // The fade is put into the colour because the backdrop is painted by its own callback, outside
    // the opacities set for the pieces.
    bg.setAlphaF(static_cast<float>(clamp01(fade)));
    out.backdropRect = covered;
    out.backdrop = [=](QPainter& p) { p.fillRect(covered, bg); };
    const QColor accent = ctx.accent(), fill = ctx.panelFill(), outline = ctx.panelOutline();
    out.draw = [=](QPainter& p) {
        // Piece k starts 0.12 * k seconds in and takes 0.45 s. The exit factor is the same for
        // each piece, so they arrive one after another but leave together.
        auto stage = [&](double k) { return Ease::outCubic(clamp01((d - 0.12 * k) / 0.45)) * (1 - cube(ex)); };
        const double a0 = stage(0);
        p.save();
        p.setOpacity(a0);
        // The drop follows the opacity, so the headline sinks by the same 3 units again as it
        // fades on the exit.
        drawText(p, headline,
                 QRectF(video.center().x() - hS.width() / 2, top + 3 * u * (1 - a0), hS.width() + 2, hS.height()));
        p.restore();
        double y = top + hS.height() + 3.5 * u;
        if (bS.height() > 0) {
            const double a1 = stage(1);
            const QRectF pill(video.center().x() - bS.width() / 2 - 3 * u, y, bS.width() + 6 * u,
                              bS.height() + 2.4 * u);
            p.save();
            p.setOpacity(a1);
            const double sc = 0.9 + 0.1 * Ease::outBack(a1);
            // Moving the centre to the origin, scaling and moving back keeps the pill's middle in
            // place; scaling alone would pull it towards the painter's origin.
            p.translate(pill.center());
            p.scale(sc, sc);
            p.translate(-pill.center());
            p.fillPath(roundedRect(pill, pill.height() / 2), accent);
            drawText(p, button, QRectF(pill.left() + 3 * u, pill.top() + 1.2 * u, bS.width() + 2, bS.height()));
            p.restore();
            y = pill.bottom() + 3 * u;
        }
        if (chips.empty()) return;
        double x = video.center().x() - chipsWidth / 2;
        for (std::size_t i = 0; i < chips.size(); ++i) {
            const QRectF chip(x, y, chipSizes[i].width() + 4 * u, chipSizes[i].height() + 1.6 * u);
            p.save();
            p.setOpacity(stage(2 + 0.5 * i));
            const QPainterPath path = roundedRect(chip, chip.height() / 2);
            p.fillPath(path, fill);
            p.strokePath(path, QPen(outline, 1));
            drawText(
                p, chips[i],
                QRectF(chip.left() + 2 * u, chip.top() + 0.8 * u, chipSizes[i].width() + 2, chipSizes[i].height()));
            p.restore();
            // Chips run from left to right with the same 4 unit padding and 1.5 unit gap that went
            // into chipsWidth; that is what keeps the row centred.
            x = chip.right() + 1.5 * u;
        }
    };
    return out;
}

OverlayLayout compare(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    // Empty parts are dropped before the trimming, so "Old||New" gives Old and New. A part of
    // blanks survives the split: " |New" leaves an empty first piece, and the left label falls
    // back to "Before". Pieces after the second are not used.
    QStringList pieces = qs(ctx.item.value).split(QChar(u'|'), Qt::SkipEmptyParts);
    for (QString& piece : pieces) {
        while (!piece.isEmpty() && (piece.front() == u' ' || piece.front() == u'\t')) piece.remove(0, 1);
        while (!piece.isEmpty() && (piece.back() == u' ' || piece.back() == u'\t')) piece.chop(1);
    }
    const QString leftLabel = !pieces.isEmpty() && !pieces[0].isEmpty() ? pieces[0] : QStringLiteral("Before");
    const QString rightLabel = pieces.size() >= 2 ? pieces[1] : QStringLiteral("After");
    const QString leftText = ctx.item.items.size() > 0 ? qs(ctx.item.items[0]) : QString();
    const QString rightText = ctx.item.items.size() > 1 ? qs(ctx.item.items[1]) : QString();
    const double col = 0.27 * W;
    const OverlayText lt = text(ctx, leftText, 3.6 * u, QFont::Bold, ctx.muted());
    const OverlayText rt = text(ctx, rightText, 3.6 * u, QFont::Bold, ctx.primaryText());
    // Both cards take the height of the taller text, so their edges line up whatever the two items
    // hold.
    const double hmax = std::max(ctx.measure(lt, col).height(), ctx.measure(rt, col).height());
    const OverlayText heading = text(ctx, qs(ctx.item.title), 4.2 * u, QFont::ExtraBold, Qt::white);
    const QSizeF hS = ctx.item.title.empty() ? QSizeF(0, 0) : ctx.measure(heading, 0.54 * W + 7 * u);
    // 6.5 units above the text for the padding and the small label, and 3 below it. The callback
    // places label and text by the same figures.
    const double colH = hmax + 9.5 * u;
    // Two cards of col + 6 units and a gap of 7 between them: 0.54 W + 12 + 7 units. The heading
    // adds its height and a 2.5 unit gap only when there is one.
    const QRectF B = ctx.place(QSizeF(0.54 * W + 19 * u, colH + (hS.height() > 0 ? hS.height() + 2.5 * u : 0)));
    OverlayLayout out;
    out.rect = padded(B, ctx);
    // The right card and the arrow come in after the entrance ramp may have
    // ended; the picture is still only once both are in.
    const double d = ctx.elapsed();
    // The right card ends at 0.22 + 0.42 = 0.64 s and the arrow at 0.3 + 0.35 = 0.65 s. Changing
    // either timing in the callback means changing this limit.
    if (ctx.settled() && d >= 0.65) out.stillKey = "cmp";
    const double ex = ctx.exit(), fade = ctx.fade();
    const QColor accent = ctx.accent(), fill = ctx.panelFill(), outline = ctx.panelOutline(), muted = ctx.muted();
    const OverlayText leftLab = text(ctx, leftLabel.toUpper(), 2.4 * u, QFont::ExtraBold, muted, 0.15 * u);
    const OverlayText rightLab = text(ctx, rightLabel.toUpper(), 2.4 * u, QFont::ExtraBold, accent, 0.15 * u);
    out.draw = [=](QPainter& p) {
        double y = B.top();
        if (hS.height() > 0) {
            p.save();
            p.setOpacity(fade);
            // The heading's shadow follows the drawn glyphs.
            QImage layer(static_cast<int>(std::ceil(hS.width() + 2)) + 1, static_cast<int>(std::ceil(hS.height())) + 1,
                         QImage::Format_ARGB32_Premultiplied);
            const QRectF hr(B.center().x() - hS.width() / 2, B.top(), hS.width() + 2, hS.height());
            // A QImage whose memory could not be had is null. The shadow is then left out and the
            // heading is still drawn.
            if (!layer.isNull()) {
                // A new QImage holds undefined pixels, which would otherwise show up in the
                // shadow.
                layer.fill(Qt::transparent);
                QPainter lp(&layer);
                drawText(lp, heading, QRectF(0, 0, hr.width(), hr.height()));
                // The painter is ended before the layer is read, so that the drawing is complete
                // and the image no longer in use as a paint device.
                lp.end();
                // Shadow of the text's own alpha, blur 1.6u, 0.4u upwards.
                QImage sh = Blur::shadow(layer, 0.6, 0.8 * u, static_cast<int>(std::ceil(2.4 * u)) + 1);
                if (!sh.isNull()) {
                    // The shadow image has a margin round the layer for the blur. Reading it from
                    // the two widths, say (120 - 100) / 2 = 10, lines the shadow up with the
                    // glyphs.
                    const int m = (sh.width() - layer.width()) / 2;
                    p.drawImage(QPointF(hr.left() - m, hr.top() - m - 0.4 * u), sh);
                }
            }
            drawText(p, heading, hr);
            p.restore();
            y = B.top() + hS.height() + 2.5 * u;
        }
        for (int side = 0; side < 2; ++side) {
            // Side 0 starts at once and side 1 after 0.22 s. A card that has not begun, or has
            // fully left, is skipped by the next line.
            const double a = Ease::outCubic((d - (side ? 0.22 : 0.0)) / 0.42) * (1 - cube(ex));
            if (a <= 0) continue;
            // The cards come in from 5 units outside their places, each from its own side, and go
            // back the same way as a falls on the exit.
            const double cx = side ? B.right() - (col + 6 * u) + (1 - a) * 5 * u : B.left() - (1 - a) * 5 * u;
            const QRectF card(cx, y, col + 6 * u, colH);
            p.save();
            p.setOpacity(a);
            drawPanel(p, card, 2 * u, fill, side ? accent : outline, 2.6 * u);
            drawText(p, side ? rightLab : leftLab, QRectF(card.left() + 3 * u, card.top() + 3 * u, col, 3.2 * u));
            drawText(p, side ? rt : lt, QRectF(card.left() + 3 * u, card.top() + 6.5 * u, col + 2, hmax + 2));
            p.restore();
        }
        const double aa = Ease::outCubic((d - 0.3) / 0.35) * (1 - cube(ex));
        if (aa > 0) {
            // The middle of the block is the middle of the 7 unit gap, so an arrow 4 units long
            // leaves 1.5 units to each card. Vertically it is centred on the cards, not on the
            // heading above them.
            const double cx = B.center().x(), cy = y + colH / 2;
            p.save();
            p.setOpacity(aa);
            p.setPen(QPen(accent, 0.6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(cx - 2 * u, cy), QPointF(cx + 2 * u, cy));
            const QPointF head[3] = {{cx + 0.6 * u, cy - 1.4 * u}, {cx + 2 * u, cy}, {cx + 0.6 * u, cy + 1.4 * u}};
            p.drawPolyline(head, 3);
            p.restore();
        }
    };
    return out;
}

OverlayLayout chapterBar(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    const OverlayItem& item = ctx.item;
    const double L = ctx.length(), ts = ctx.ts;

    // (start, index of its name). Starts may arrive in any order: chapters are
    // drawn and looked up by time, each keeping the name of its own index.
    std::vector<std::pair<double, std::size_t>> starts;
    // Given times win over an even split. The index is stored with each time, so leaving out one
    // that is not finite does not shift the names of the others; a NaN would also break the
    // ordering that the sort relies on.
    if (item.itemTimes && !item.itemTimes->empty()) {
        for (std::size_t i = 0; i < item.itemTimes->size() && i < kMaxChapters; ++i)
            if (std::isfinite((*item.itemTimes)[i])) starts.emplace_back((*item.itemTimes)[i], i);
    } else if (!item.items.empty()) {
        const std::size_t m = std::min(item.items.size(), kMaxChapters);
        // Without times the items share the length evenly: three items over 60 s start 0, 20 and
        // 40 s after the item does.
        for (std::size_t j = 0; j < m; ++j) starts.emplace_back(item.startTime + j * L / m, j);
    }
    // Stable, so chapters with equal starts keep their given order, and the search below then
    // settles on the last of them.
    std::stable_sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t current = 0;
    // Searches from the end for the latest start that is not after ts: with starts 0, 20 and 40
    // and ts at 25 it stops at index 1. Before the first start, current stays 0. Comparing before
    // decrementing lets the unsigned index end at zero without wrapping.
    for (std::size_t k = starts.size(); k-- > 0;) {
        if (starts[k].first <= ts) {
            current = k;
            break;
        }
    }
    const double tc = starts.empty() ? item.startTime : starts[current].first;
    const std::size_t nameIndex = starts.empty() ? 0 : starts[current].second;
    OverlayText label;
    QSizeF lS(0, 0);
    // There may be more times than names. A chapter without a name keeps its segment in the strip
    // but gets no label.
    if (nameIndex < item.items.size()) {
        label = text(ctx, qs(item.items[nameIndex]), 2.8 * u, QFont::Bold, Qt::white);
        lS = ctx.measure(label);
    }
    OverlayLayout out;
    out.rect = QRectF(ctx.video.left(), ctx.video.top(), W, 8.8 * u + lS.height());
    const double fade = ctx.fade();
    const QRectF video = ctx.video;
    const double startTime = item.startTime, endTime = item.endTime;
    const QColor accent = ctx.accent();
    out.draw = [=](QPainter& p) {
        const double x0 = video.left() + 3 * u, TW = W - 6 * u, top = video.top() + 3 * u;
        const std::size_t n = starts.size();
        for (std::size_t k = 0; k < n; ++k) {
            const double f0 = (starts[k].first - startTime) / L;
            // A segment ends where the next one starts, and the last one ends with the item.
            const double f1 = k + 1 < n ? (starts[k + 1].first - startTime) / L : (endTime - startTime) / L;
            // The gap of 0.4 units is cut from the left end of each segment but the first, so the
            // strip still begins and ends exactly at its margins.
            const double left = x0 + f0 * TW + (k > 0 ? 0.4 * u : 0);
            const double width = std::max(TW * (f1 - f0) - (k > 0 ? 0.4 * u : 0), 0.0);
            // Written as a negation so that NaN is caught as well as zero: a length of zero would
            // make the fractions infinite or NaN, and such a segment is skipped.
            if (!(width > 0) || !std::isfinite(left)) continue;
            p.fillRect(QRectF(left, top, width, 0.8 * u),
                       QColor::fromRgbF(1, 1, 1, static_cast<float>(clamp01(0.28 * fade))));
            // The share of this chapter that has passed: for one from 20 to 40 s at 25 s it is
            // 0.25. Earlier chapters clamp to 1 and later ones to 0. The floor of 0.01 s avoids
            // dividing by zero.
            const double progress = clamp01((ts - starts[k].first) / std::max((f1 - f0) * L, 0.01));
            QColor a = accent;
            a.setAlphaF(static_cast<float>(clamp01(fade)));
            if (progress > 0) p.fillRect(QRectF(left, top, progress * width, 0.8 * u), a);
        }
        if (lS.height() <= 0) return;
        const double s = ts - tc;
        // The name shows for a while after each chapter start: in over 0.35 s, fading from 2.4 s
        // and gone at 2.8 s. As s counts from the current start, the next chapter brings it up
        // again.
        const double F = Ease::outCubic(s / 0.35) * (1 - cube(clamp01((s - 2.4) / 0.4)));
        if (F <= 0) return;
        p.save();
        p.setOpacity(fade * F);
        // At rest the pill sits 1.6 units below the strip. It slides down the last 1.5 units as F
        // rises, and back up as F falls.
        const QRectF pill(x0, video.top() + 3 * u + 0.8 * u + 1.6 * u - 1.5 * u * (1 - F), lS.width() + 3 * u,
                          lS.height() + 1.4 * u);
        p.fillPath(roundedRect(pill, pill.height() / 2), QColor::fromRgbF(0, 0, 0, 0.6f));
        drawText(p, label, QRectF(pill.left() + 1.5 * u, pill.top() + 0.7 * u, lS.width() + 2, lS.height()));
        p.restore();
    };
    return out;
}

}  // namespace vantrel::Templates
