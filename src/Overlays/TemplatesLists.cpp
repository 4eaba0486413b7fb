// Lists, titles and counters: checklist, lower third, title card, keyword
// pop, counter and steps.
#include "Overlays/TemplateKit.h"
#include "Overlays/Templates.h"

#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vantrel::Templates {

using namespace TemplateKit;

namespace {

// Paints `path` partially: the first `fraction` of its length.
QPainterPath partialPolyline(const std::vector<QPointF>& pts, double fraction) {
    QPainterPath path;
    if (pts.empty()) return path;
    // The total is measured first, so that the fraction counts along the length and not by number
    // of points: a long stroke takes longer to draw than a short one.
    double total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) total += QLineF(pts[i - 1], pts[i]).length();
    // The length still to be drawn. For segments of 4 and 6 and a fraction of 0.7 it is 7: the
    // first segment is drawn whole, then 3 / 6 = half of the second.
    double left = clamp01(fraction) * total;
    path.moveTo(pts[0]);
    for (std::size_t i = 1; i < pts.size() && left > 0; ++i) {
        const QLineF seg(pts[i - 1], pts[i]);
        // A segment of no length takes this branch, since left is above zero here, and so does not
        // reach the division below.
        if (seg.length() <= left) {
            path.lineTo(pts[i]);
            left -= seg.length();
        } else {
            path.lineTo(seg.pointAt(left / seg.length()));
            left = 0;
        }
    }
    return path;
}

}  // namespace

OverlayLayout checklist(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    const OverlayItem& item = ctx.item;

    std::vector<QString> rows;
    // At most seven rows are shown. Without items the value becomes the only row, or a fixed word
    // if that is empty too, so n is at least 1 in what follows.
    for (std::size_t i = 0; i < item.items.size() && i < 7; ++i) rows.push_back(qs(item.items[i]));
    if (rows.empty()) rows.push_back(item.value.empty() ? QStringLiteral("Item") : qs(item.value));
    const int n = static_cast<int>(rows.size());

    // Side of the check box, gap between box and text, distance from row to row, and padding of
    // the panel.
    const double b = 3.6 * u, g = 2 * u, r = 6.4 * u, p = 3.4 * u;
    OverlayText heading;
    QSizeF tS(0, 0);
    if (!item.title.empty()) {
        heading = text(ctx, qs(item.title), 3.9 * u, QFont::ExtraBold, ctx.primaryText());
        // The heading starts above the boxes rather than above the texts, so it may also use the
        // width of the box and the gap.
        tS = ctx.measure(heading, b + g + 0.34 * W);
    }
    std::vector<OverlayText> rowTexts;
    std::vector<QSizeF> rowSizes;
    double widest = 0;
    for (const QString& row : rows) {
        rowTexts.push_back(text(ctx, row, 3.3 * u, QFont::DemiBold, ctx.primaryText()));
        rowSizes.push_back(ctx.measure(rowTexts.back(), 0.34 * W));
        widest = std::max(widest, rowSizes.back().width());
    }
    // The width of the text column. The part of the heading that lies above box and gap is taken
    // off first; without a heading that term is negative and the widest row decides.
    const double c = std::max(widest, tS.width() - b - g);
    const double h = item.title.empty() ? 0 : 2.2 * u + tS.height();
    // A row is 6.4 units but its box only 3.6, and the space left under the last box would make
    // the bottom look heavy, so 0.4 of the difference is taken off. Three rows without a heading
    // give 19.2 + 6.8 - 1.12 = 24.88 units.
    const QSizeF panelSize(2 * p + b + g + c, n * r + 2 * p + h - 0.4 * (r - b));
    const QRectF panel = ctx.place(panelSize);

    const double d = ctx.elapsed(), rin = ctx.enterRamp(), rout = ctx.exitRamp(), L = ctx.length();
    std::vector<double> appear(n), check(n);
    bool allIn = true, animating = false;
    // The time over which ticks are spread when none are given: what remains between the two
    // ramps, less 0.4 s. The floor keeps it positive for very short items.
    const double s = std::max(L - rin - rout - 0.4, 0.1);
    for (int i = 0; i < n; ++i) {
        // Rows start to appear halfway through the entrance, 0.09 s apart, each taking 0.3 s.
        appear[i] = clamp01((d - 0.5 * rin - 0.09 * i) / 0.3);
        // The default time of the tick, counted from the item's start. With a length of 6 s, ramps
        // of 0.3 s and five rows, s is 5 and the ticks fall at 0.55, 1.55 and so on to 4.55 s. A
        // finite time given for the row replaces it, after the item's start is taken off.
        double ti = rin + 0.25 + s * i / std::max(n, 1);
        if (item.itemTimes && static_cast<std::size_t>(i) < item.itemTimes->size() &&
            std::isfinite((*item.itemTimes)[i]))
            ti = (*item.itemTimes)[i] - item.startTime;
        check[i] = clamp01((d - ti) / 0.28);
        if (appear[i] < 1) allIn = false;
        // A tick is moving only strictly between 0 and 1; rows not yet ticked and rows fully
        // ticked both hold still.
        if (check[i] > 0 && check[i] < 1) animating = true;
    }

    OverlayLayout out;
    out.rect = padded(panel, ctx);
    if (ctx.settled() && allIn && !animating) {
        std::string key = "chk";
        // The picture is still between ticks, but not the same one each time, so the key spells
        // out which rows are done: "chk100" for the first of three. With one key for the whole
        // item, a picture from before a tick could not be told from one after it.
        for (double k : check) key += k >= 1 ? '1' : '0';
        out.stillKey = key;
    }
    const double e = ctx.enter(), x = ctx.exit(), fade = ctx.fade();
    const QColor muted = ctx.muted(), accent = ctx.accent(), fill = ctx.panelFill(), outline = ctx.panelOutline();
    out.draw = [=](QPainter& pt) {
        // The panel rises by 3 units as it enters and sinks by 2 as it leaves. The heading and
        // rows are laid out from the moved rectangle and so go with it.
        const QRectF moved = panel.translated(0, u * (2 * cube(x) + 3 * cube(1 - e)));
        pt.save();
        pt.setOpacity(fade);
        drawPanel(pt, moved, 2.4 * u, fill, outline, 3 * u);
        pt.restore();
        pt.save();
        pt.setOpacity(fade);
        if (tS.height() > 0)
            drawText(pt, heading, QRectF(moved.left() + p, moved.top() + p, moved.width() - 2 * p, tS.height()));
        for (int i = 0; i < n; ++i) {
            if (appear[i] <= 0) continue;
            const double top = moved.top() + p + h + i * r;
            const double shift = 4 * u * cube(1 - appear[i]);
            pt.save();
            // QPainter's opacity is replaced, not multiplied, by a new value, so the fade of the
            // whole panel has to be included again here.
            pt.setOpacity(fade * Ease::outCubic(appear[i]));
            const QRectF box(moved.left() + p + shift, top, b, b);
            const double k = check[i];
            if (k <= 0) {
                QPen pen(muted, 0.3 * u);
                pt.strokePath(roundedRect(box, 0.3 * b), pen);
            } else {
                // The filled box pops up from about 0.7 of its size and has finished growing at k
                // = 1 / 1.6 = 0.625, before the tick is fully drawn.
                const double sc = 0.7 + 0.3 * Ease::outBack(std::min(1.6 * k, 1.0));
                const QPointF c0 = box.center();
                const QRectF scaled(c0.x() - b * sc / 2, c0.y() - b * sc / 2, b * sc, b * sc);
                pt.fillPath(roundedRect(scaled, 0.3 * b * sc), accent);
                // The corners of the tick are fractions of the unscaled box, so the stroke stays
                // in place while the fill behind it grows.
                const std::vector<QPointF> tick{{box.left() + 0.26 * b, box.top() + 0.53 * b},
                                                {box.left() + 0.43 * b, box.top() + 0.70 * b},
                                                {box.left() + 0.75 * b, box.top() + 0.33 * b}};
                QPen pen(Qt::white, 0.55 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                pt.strokePath(partialPolyline(tick, k), pen);
            }
            OverlayText row = rowTexts[i];
            // The captured texts are constant inside the callback, hence the copy. The colour
            // changes only once the tick is complete.
            row.color = k >= 1 ? muted : row.color;
            const QSizeF rs = rowSizes[i];
            const double textX = box.right() + g;
            // Centred on the box by the measured height, so a text of another height stays level
            // with its box.
            const double textY = top + b / 2 - rs.height() / 2;
            drawText(pt, row, QRectF(textX, textY, 0.34 * W + 2, rs.height() + 2));
            if (k > 0) {
                // The line through the text grows with the tick. It goes no further than the text
                // itself or the column, whichever is narrower.
                const double len = std::min(0.34 * W, rs.width()) * Ease::inOutCubic(k);
                pt.fillRect(QRectF(textX, textY + 0.55 * rs.height() - 0.14 * u, len, 0.28 * u), muted);
            }
            pt.restore();
        }
        pt.restore();
    };
    return out;
}

OverlayLayout lowerThird(const DrawContext& ctx) {
    const double u = ctx.unit();
    const OverlayText name = text(ctx, qs(ctx.item.title), 4.6 * u, QFont::ExtraBold, ctx.primaryText());
    const QSizeF tS = ctx.measure(name);
    OverlayText second;
    QSizeF sS(0, 0);
    if (!ctx.item.value.empty()) {
        second = text(ctx, qs(ctx.item.value), 3 * u, QFont::Medium, ctx.muted());
        sS = ctx.measure(second);
    }
    const double a = 0.9 * u, p = 3 * u;
    // The accent bar, padding on both sides and the wider of the two lines. The second line adds
    // its height and the 0.6 unit gap only when there is one; the callback repeats these offsets.
    const QSizeF size(a + 2 * p + std::max(tS.width(), sS.width()),
                      2 * p + tS.height() + (sS.height() > 0 ? 0.6 * u + sS.height() : 0));
    const QRectF panel = ctx.place(size, 6 * u);
    OverlayLayout out;
    out.rect = padded(panel, ctx);
    if (ctx.settled()) out.stillKey = "lt";
    const double e = ctx.enter(), x = ctx.exit();
    const QColor accent = ctx.accent(), fill = ctx.panelFill(), outline = ctx.panelOutline();
    out.draw = [=](QPainter& pt) {
        // The panel waits for the first quarter of the entrance so that the accent bar leads: at e
        // = 0.25 it is still shut, at 0.625 it is halfway along its ramp.
        const double q = clamp01((e - 0.25) / 0.75);
        // One value opens the panel, fades it and moves the text, which keeps the three in step.
        // The exit lowers it again, so the panel closes the way it opened.
        const double o = Ease::outCubic(q * (1 - cube(x)));
        const double visible = a + (panel.width() - a) * o;
        pt.save();
        // Runs ahead of the width: the panel is opaque once o reaches about 0.71, while it is
        // still opening.
        pt.setOpacity(std::min(1.4 * o, 1.0));
        drawPanel(pt, QRectF(panel.left(), panel.top(), visible, panel.height()), 1.4 * u, fill, outline, 2.4 * u);
        pt.restore();
        // The bar grows upwards from the bottom edge and is full at e = 1 / 1.8, about 0.56. It is
        // drawn over the panel, which starts at the same left edge.
        const double barH = panel.height() * Ease::outCubic(std::min(1.8 * e, 1.0)) * (1 - cube(x));
        pt.fillRect(QRectF(panel.left(), panel.bottom() - barH, a, barH), accent);
        pt.save();
        // The text is revealed by the panel's moving edge and must not show beyond it or over the
        // accent bar. Intersecting keeps a clip that the painter may already carry; the restore
        // below removes this one.
        pt.setClipRect(QRectF(panel.left() + a, panel.top(), std::max(visible - a, 0.0), panel.height()),
                       Qt::IntersectClip);
        pt.setOpacity(o);
        const double tx = panel.left() + a + p - 6 * u * (1 - o);
        drawText(pt, name, QRectF(tx, panel.top() + p, tS.width() + 2, tS.height()));
        if (sS.height() > 0)
            drawText(pt, second, QRectF(tx, panel.top() + p + tS.height() + 0.6 * u, sS.width() + 2, sS.height()));
        pt.restore();
    };
    return out;
}

OverlayLayout titleCard(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    const OverlayText title = text(ctx, qs(ctx.item.title), 9 * u, QFont::ExtraBold, Qt::white, -0.15 * u);
    const QSizeF tS = ctx.measure(title, 0.78 * W);
    OverlayText sub;
    QSizeF sS(0, 0);
    if (!ctx.item.value.empty()) {
        sub = text(ctx, qs(ctx.item.value), 3.8 * u, QFont::Medium, QColor::fromRgbF(1, 1, 1, 0.72f));
        sS = ctx.measure(sub, 0.78 * W);
    }
    // The darkening covers the video as drawn, zoomed or not, and is filled
    // afresh on every frame; the title stays centred on the video as placed,
    // so its picture is the same at every step of a zoom.
    const QRectF video = ctx.video, backdrop = ctx.drawnVideo();
    const double d = ctx.elapsed(), rin = ctx.enterRamp();
    const double e = ctx.enter(), x = ctx.exit();
    const double E = Ease::outCubic(e), leave = 1 - cube(x);
    // The 4 units between title and subtitle hold the underline, which lies from 1.6 to 2.3 units
    // below the title. Without a subtitle H is the title alone, so the title is centred and the
    // underline hangs below.
    const double H = tS.height() + (sS.height() > 0 ? 4 * u + sS.height() : 0);
    const QPointF c = video.center();
    // The title moves between 3 units above and 4 below its place, the
    // underline reaches 2.3 units below the title, and the scale shrinks
    // everything towards the centre.
    const double half = std::max({tS.width() / 2 + 2, sS.width() / 2 + 2, 6 * u});
    const double below = std::max(H, tS.height() + 2.3 * u);
    const QRectF block(c.x() - half, c.y() - H / 2 - 3 * u, 2 * half, below + 7 * u);
    OverlayLayout out;
    out.rect = padded(block, ctx).intersected(video);
    // The underline grows until 0.5 r_in + 0.4 s, which may be after the
    // entrance ramp: the picture is still only once it has finished too.
    if (ctx.settled() && d >= 0.5 * rin + 0.4) out.stillKey = "tc";
    // The darkening goes up to 0.62 and follows the entrance and exit through the alpha, because
    // the backdrop is painted apart from the text and its opacity.
    const QColor shade = QColor::fromRgbF(0, 0, 0, static_cast<float>(clamp01(0.62 * E * leave)));
    out.backdropRect = backdrop;
    out.backdrop = [=](QPainter& pt) { pt.fillRect(backdrop, shade); };
    const QColor accent = ctx.accent();
    out.draw = [=](QPainter& pt) {
        // Starts 4 units low, settles as E reaches 1 and leaves towards 3 units higher.
        const double y = c.y() - H / 2 + 4 * u * (1 - E) - 3 * u * cube(x);
        pt.save();
        pt.setOpacity(E * leave);
        const double sc = 0.94 + 0.06 * E;
        // Scales about the middle of the video; without the two translations the text would drift
        // away from it while growing from 0.94 to 1.
        pt.translate(c);
        pt.scale(sc, sc);
        pt.translate(-c);
        drawText(pt, title, QRectF(c.x() - tS.width() / 2, y, tS.width() + 2, tS.height()));
        // The underline begins halfway through the entrance and takes 0.4 s. It is placed from its
        // centre, so it grows to both sides at once.
        const double lineW = 12 * u * Ease::outCubic(clamp01((d - 0.5 * rin) / 0.4));
        pt.fillRect(QRectF(c.x() - lineW / 2, y + tS.height() + 1.6 * u, lineW, 0.7 * u), accent);
        if (sS.height() > 0)
            drawText(pt, sub, QRectF(c.x() - sS.width() / 2, y + tS.height() + 4 * u, sS.width() + 2, sS.height()));
        pt.restore();
    };
    return out;
}

OverlayLayout keywordPop(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    // The title comes first and the value stands in only when the title is empty; the two are not
    // shown together.
    const QString word = qs(ctx.item.title.empty() ? ctx.item.value : ctx.item.title).toUpper();
    const OverlayText label = text(ctx, word, 9.5 * u, QFont::ExtraBold, ctx.onAccent(), -0.1 * u);
    const QSizeF tS = ctx.measure(label, 0.8 * W);
    const QSizeF pillSize(tS.width() + 6 * u, tS.height() + 2.4 * u);
    const QRectF pill = ctx.place(pillSize);
    OverlayLayout out;
    // Twice the margin that padded() gives, because this pill has a wide shadow, is tilted and is
    // scaled by an easing that can pass its final size.
    out.rect = pill.adjusted(-8 * u, -8 * u, 8 * u, 8 * u);
    if (ctx.settled()) out.stillKey = "kw";
    const double e = ctx.enter(), x = ctx.exit(), fade = ctx.fade();
    const QColor accent = ctx.accent();
    out.draw = [=](QPainter& pt) {
        pt.save();
        pt.setOpacity(fade);
        const double sc = (1 - 0.25 * cube(x)) * Ease::outBack(e);
        // The tilt goes from 0.06 to 0.025 radians, about 3.4 to 1.4 degrees, and stays there. The
        // sign turns it anticlockwise, since positive angles are clockwise in Qt.
        const double rot = -(0.025 + 0.035 * cube(1 - e));
        pt.translate(pill.center());
        pt.rotate(rot * 180 / M_PI);
        pt.scale(sc, sc);
        // After the translation the origin is the pill's centre, so the box is laid out around
        // zero and both tilt and scale leave the centre where it was placed.
        const QRectF local(-pillSize.width() / 2, -pillSize.height() / 2, pillSize.width(), pillSize.height());
        const QPainterPath path = roundedRect(local, 1.4 * u);
        drawShadow(pt, path, 3 * u, 0.35, 0.8 * u);
        pt.fillPath(path, accent);
        drawText(pt, label, QRectF(-tS.width() / 2, -tS.height() / 2, tS.width() + 2, tS.height()));
        pt.restore();
    };
    return out;
}

OverlayLayout counter(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    const auto parsed = parseNumber(ctx.item.value);
    const double length = ctx.item.endTime - ctx.item.startTime;
    double r = 0, D = 0;
    // Counting takes half of the item's length, but no more than 1.3 s: 1 s for an item of 2 s,
    // 1.3 s for one of 10 s. Items shorter than 0.1 s get fixed tiny times, which also keeps D
    // above zero for the division below.
    if (length >= 0.1) {
        r = std::min(0.4 * length, ctx.style.enterSeconds);
        D = std::min(0.5 * length, 1.3);
    } else {
        r = std::min(0.04, ctx.style.enterSeconds);
        D = 0.05;
    }
    const double c = Ease::outCubic(clamp01((ctx.elapsed() - 0.3 * r) / D));
    // Without a number the target is not used: formatCount then gives back the value unchanged,
    // both for the final and the current text.
    const double target = parsed ? parsed->value : 0;
    const OverlayText finalText =
        text(ctx, qs(formatCount(parsed, ctx.item.value, target)), 9 * u, QFont::ExtraBold, ctx.accent());
    // The number at this moment: with "$1,200" and c at 0.5 it reads "$600".
    const OverlayText current =
        text(ctx, qs(formatCount(parsed, ctx.item.value, target * c)), 9 * u, QFont::ExtraBold, ctx.accent());
    // The width comes from the final text and not from the running one, so the panel does not jump
    // about as digits are added.
    const double fW = ctx.measure(finalText).width();
    const QSizeF cS = ctx.measure(current);
    OverlayText label;
    QSizeF lS(0, 0);
    if (!ctx.item.title.empty()) {
        label = text(ctx, qs(ctx.item.title), 3.1 * u, QFont::DemiBold, ctx.muted());
        lS = ctx.measure(label, 0.3 * W);
    }
    const double p = 3.2 * u;
    const QSizeF size(std::max(fW, lS.width()) + 2 * p,
                      2 * p + cS.height() + (lS.height() > 0 ? 0.4 * u + lS.height() : 0));
    const QRectF panel = ctx.place(size);
    OverlayLayout out;
    out.rect = padded(panel, ctx);
    // Counting may go on after the entrance ramp, so a settled panel is not enough; the number
    // must have reached its end too.
    if (ctx.settled() && c >= 1) out.stillKey = "ct";
    const double e = ctx.enter(), fade = ctx.fade();
    const QColor fill = ctx.panelFill(), outline = ctx.panelOutline();
    out.draw = [=](QPainter& pt) {
        const QRectF moved = panel.translated(0, 3 * u * cube(1 - e));
        pt.save();
        pt.setOpacity(fade);
        drawPanel(pt, moved, 2.4 * u, fill, outline, 3 * u);
        // The box has the final width from the start and its left edge is fixed, so the number
        // grows to the right.
        drawText(pt, current, QRectF(moved.left() + p, moved.top() + p, fW + 2 * u, cS.height()));
        if (lS.height() > 0)
            drawText(pt, label,
                     QRectF(moved.left() + p, moved.top() + p + cS.height() + 0.4 * u, lS.width() + 2, lS.height()));
        pt.restore();
    };
    return out;
}

OverlayLayout steps(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    const StepNumbers nums = stepNumbers(ctx.item.value);
    // A current step beyond the total raises the total shown: 5 and 3 read "STEP 5 / 5". A single
    // step shows no total at all.
    const long long N = std::max(nums.current, nums.total);
    QString badgeText = QStringLiteral("STEP ") + QString::number(nums.current);
    if (N >= 2) badgeText += QStringLiteral(" / ") + QString::number(N);
    const OverlayText badge = text(ctx, badgeText, 2.4 * u, QFont::ExtraBold, ctx.onAccent(), 0.12 * u);
    const QSizeF bS = ctx.measure(badge);
    const OverlayText title = text(ctx, qs(ctx.item.title), 3.8 * u, QFont::Bold, ctx.primaryText());
    const QSizeF tS = ctx.measure(title, 0.4 * W);
    const double p = 2.8 * u, s = 1.2 * u;
    const int dots = nums.dots;
    const double width = std::max({bS.width() + 2.4 * u, tS.width(), dots * s + 0.8 * s * (dots - 1)}) + 2 * p;
    // Badge, title and dots from top to bottom, with 1.6 and 1.8 units between them. The callback
    // sets the same distances again, so a change here needs one there.
    const double height = 2 * p + (bS.height() + 1.2 * u) + 1.6 * u + tS.height() + 1.8 * u + s;
    const QRectF panel = ctx.place(QSizeF(width, height));
    OverlayLayout out;
    out.rect = padded(panel, ctx);
    if (ctx.settled()) out.stillKey = "st";
    const double e = ctx.enter(), fade = ctx.fade();
    const QColor accent = ctx.accent(), fill = ctx.panelFill(), outline = ctx.panelOutline();
    QColor later = ctx.primaryText();
    later.setAlphaF(0.3f);
    const long long C = nums.current;
    out.draw = [=](QPainter& pt) {
        const QRectF moved = panel.translated(-4 * u * cube(1 - e), 0);
        pt.save();
        pt.setOpacity(fade);
        drawPanel(pt, moved, 2.2 * u, fill, outline, 3 * u);
        const QRectF capsule(moved.left() + p, moved.top() + p, bS.width() + 2.4 * u, bS.height() + 1.2 * u);
        pt.fillPath(roundedRect(capsule, capsule.height() / 2), accent);
        drawText(pt, badge, QRectF(capsule.left() + 1.2 * u, capsule.top() + 0.6 * u, bS.width() + 2, bS.height()));
        const double titleTop = capsule.bottom() + 1.6 * u;
        drawText(pt, title, QRectF(moved.left() + p, titleTop, tS.width() + 2, tS.height()));
        const double y = titleTop + tS.height() + 1.8 * u;
        for (int i = 0; i < dots; ++i) {
            // Dots are 1.8 s apart. The current one is 2.2 s wide instead of s, so those after it
            // move on by the extra 1.2 s. With C = 2 the second dot runs from 1.8 s to 4 s and the
            // third starts at 4.8 s, which keeps the gap at 0.8 s.
            const double dx = moved.left() + p + 1.8 * s * i + (i >= C ? 1.2 * s : 0);
            const double dw = i == C - 1 ? 2.2 * s : s;
            // Steps up to and including the current one are filled with the accent. If the current
            // step lies beyond the capped number of dots, no dot is widened and each one is
            // filled.
            pt.fillPath(roundedRect(QRectF(dx, y, dw, s), s / 2), i < C ? accent : later);
        }
        pt.restore();
    };
    return out;
}

}  // namespace vantrel::Templates
