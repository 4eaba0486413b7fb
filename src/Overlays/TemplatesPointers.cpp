// Pointers, quotes and typewriter: callout, spotlight, quote and typewriter.
#include "Design/Fonts/FontFaces.h"
#include "Overlays/TemplateKit.h"
#include "Overlays/Templates.h"

#include <QtCore/QString>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace vantrel::Templates {

using namespace TemplateKit;

namespace {

QFont monoFont(double size) { return FontFaces::fontOrSystem(QStringLiteral("Geist Mono"), size, QFont::Medium); }

// Positions of the user-perceived characters of a text (their start offsets
// and the end).
std::vector<qsizetype> graphemeBounds(const QString& text) {
    std::vector<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0) bounds.push_back(finder.position());
    if (bounds.back() != text.size()) bounds.push_back(text.size());
    return bounds;
}

}  // namespace

OverlayLayout callout(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    // The bubble is laid out from the target on the video as placed; the dot,
    // its ring and the line aim where the zoom draws the target. A target that
    // the crop leaves out of the video gets no dot, ring or line, and the
    // bubble keeps to the video's edge nearest to it.
    const QPointF aim = target(ctx);
    const QPointF placed = point(ctx);
    const bool shown = ctx.video.adjusted(-0.5, -0.5, 0.5, 0.5).contains(aim);
    const QPointF pt0 = ctx.drawnPoint(aim);
    const OverlayText title = text(ctx, qs(ctx.item.title), 3.4 * u, QFont::Bold, ctx.primaryText());
    const QSizeF tS = ctx.measure(title, 0.32 * W);
    const double bw = tS.width() + 4 * u, bh = tS.height() + 4 * u;
    const double bx = ctx.video.center().x() > placed.x() ? placed.x() + 10 * u : placed.x() - 10 * u - bw;
    const double by = ctx.video.center().y() > placed.y() ? placed.y() + 6 * u : placed.y() - 6 * u - bh;
    const QRectF bubble(bx, by, bw, bh);
    const QRectF square(pt0.x() - 10 * u, pt0.y() - 10 * u, 20 * u, 20 * u);
    OverlayLayout out;
    out.rect = (shown ? bubble.united(square) : bubble).adjusted(-4 * u, -4 * u, 4 * u, 4 * u);
    const double d = ctx.elapsed(), rin = ctx.enterRamp(), en = ctx.enter(), fade = ctx.fade();
    const QColor accent = ctx.accent(), fill = ctx.panelFill();
    out.draw = [=](QPainter& p) {
        if (shown) {
            p.save();
            p.setOpacity(fade);
            const double phi = std::fmod(std::max(d, 0.0), 1.4) / 1.4;
            QColor ring = accent;
            ring.setAlphaF(static_cast<float>(0.9 * (1 - phi)));
            const double rr = (0.6 + 1.2 * phi) * 5 * u;
            p.setPen(QPen(ring, 0.5 * u));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(pt0, rr, rr);
            const double dot = Ease::outBack(en) * 1.3 * u;
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(pt0, dot, dot);
            // The line meets the bubble's side that faces the dot.
            const QPointF end(bubble.center().x() > pt0.x() ? bubble.left() : bubble.right(), bubble.center().y());
            const double k = Ease::outCubic((d - 0.3 * rin) / 0.3);
            if (k > 0) {
                p.setPen(QPen(accent, 0.35 * u, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(pt0, pt0 + k * (end - pt0));
            }
            p.restore();
        }
        const double a = fade * Ease::outCubic((d - 0.6 * rin) / 0.3);
        if (a <= 0) return;
        p.save();
        p.setOpacity(a);
        drawPanel(p, bubble, 1.6 * u, fill, accent, 2.4 * u);
        drawText(p, title, bubble.adjusted(2 * u - 1, 2 * u, -2 * u + 1, -2 * u));
        p.restore();
    };
    return out;
}

OverlayLayout spotlight(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    // The hole opens where the frame shows the spot, through the crop and the
    // zoom, and the darkening covers the video as drawn; both are painted
    // afresh on every frame. Hole, ring and caption keep their unzoomed sizes,
    // and the caption stays inside the video as placed.
    const QPointF c = ctx.drawnPoint(target(ctx));
    const OverlayText caption = text(ctx, qs(ctx.item.title), 3.6 * u, QFont::Bold, Qt::white);
    const QSizeF tS = ctx.item.title.empty() ? QSizeF(0, 0) : ctx.measure(caption, 0.5 * W);
    const QRectF video = ctx.video, dimmed = ctx.drawnVideo();
    const double en = ctx.enter(), ex = ctx.exit(), fade = ctx.fade();
    const double R = 15 * u * (1 + 2.5 * cube(1 - en) + 2.5 * cube(ex));
    const QColor shade = QColor::fromRgbF(0, 0, 0, static_cast<float>(clamp01(0.66 * fade)));
    QColor ring = ctx.accent();
    ring.setAlphaF(static_cast<float>(clamp01(fade)));
    OverlayLayout out;
    out.backdropRect = dimmed;
    out.backdrop = [=](QPainter& p) {
        p.save();
        p.setClipRect(dimmed, Qt::IntersectClip);
        // Plain fills around the hole's square, which has whole-pixel sides
        // so that they meet it without a seam; only the square is filled as
        // a path with the round hole.
        const QRectF square = QRectF(QRectF(c.x() - R, c.y() - R, 2 * R, 2 * R).toAlignedRect()).intersected(dimmed);
        if (square.isEmpty()) {
            p.fillRect(dimmed, shade);
        } else {
            const QRectF bands[4] = {
                {dimmed.left(), dimmed.top(), dimmed.width(), square.top() - dimmed.top()},
                {dimmed.left(), square.bottom(), dimmed.width(), dimmed.bottom() - square.bottom()},
                {dimmed.left(), square.top(), square.left() - dimmed.left(), square.height()},
                {square.right(), square.top(), dimmed.right() - square.right(), square.height()},
            };
            for (const QRectF& band : bands)
                if (band.width() > 0 && band.height() > 0) p.fillRect(band, shade);
            QPainterPath around;
            around.setFillRule(Qt::OddEvenFill);
            around.addRect(square);
            around.addEllipse(c, R, R);
            p.fillPath(around, shade);
        }
        p.setPen(QPen(ring, 0.45 * u));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, R, R);
        p.restore();
    };
    if (tS.height() <= 0) return out;
    // The caption goes with the hole, from the nearest point of the video as
    // drawn when the crop leaves the hole out of it.
    const QPointF at(std::max(dimmed.left(), std::min(c.x(), dimmed.right())),
                     std::max(dimmed.top(), std::min(c.y(), dimmed.bottom())));
    double top = at.y() + R + 2 * u;
    if (top + tS.height() >= video.bottom()) top = at.y() - R - 2 * u - tS.height();
    double left = std::min(at.x() - tS.width() / 2, video.right() - 2 * u - tS.width());
    left = std::max(left, video.left() + 2 * u);
    const QRectF place(left, top, tS.width() + 2, tS.height());
    const QRectF whole = padded(place, ctx);
    out.rect = whole.intersected(dimmed);
    // Under a zoom the caption moves with the zoom's focus, which follows the
    // pointer: it is painted in place each frame rather than filling the
    // cache with one picture per focus. A caption cut by the video's edge is
    // kept apart by where the cut falls, since a crop's follow window moves
    // it along that edge.
    if (ctx.settled() && ctx.zoomed.map.isIdentity()) {
        out.stillKey = "sp";
        const double dx = std::floor(out.rect.left()) - std::floor(whole.left());
        const double dy = std::floor(out.rect.top()) - std::floor(whole.top());
        if (out.rect.isValid() && (dx != 0 || dy != 0))
            *out.stillKey +=
                "@" + std::to_string(static_cast<long long>(dx)) + "," + std::to_string(static_cast<long long>(dy));
    }
    out.draw = [=](QPainter& p) {
        p.save();
        p.setOpacity(fade);
        drawText(p, caption, place);
        p.restore();
    };
    return out;
}

OverlayLayout quote(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    const OverlayText mark = text(ctx, QString(QChar(0x201C)), 14 * u, QFont::ExtraBold, ctx.accent());
    const OverlayText body = text(ctx, qs(ctx.item.title), 4.6 * u, QFont::DemiBold, ctx.primaryText());
    const QSizeF bS = ctx.measure(body, 0.56 * W);
    OverlayText attribution;
    QSizeF aS(0, 0);
    if (!ctx.item.value.empty()) {
        attribution =
            text(ctx, QString(QChar(0x2014)) + QChar(u' ') + qs(ctx.item.value), 2.9 * u, QFont::Medium, ctx.muted());
        aS = ctx.measure(attribution, 0.56 * W);
    }
    const QSizeF size(std::max(bS.width(), aS.width()) + 8 * u,
                      14 * u + bS.height() + (aS.height() > 0 ? aS.height() + 2 * u : 0));
    const QRectF card = ctx.place(size);
    OverlayLayout out;
    out.rect = padded(card, ctx);
    if (ctx.settled()) out.stillKey = "qt";
    const double en = ctx.enter(), fade = ctx.fade();
    const QColor fill = ctx.panelFill(), outline = ctx.panelOutline();
    out.draw = [=](QPainter& p) {
        const QRectF C = card.translated(0, (1 - Ease::outCubic(en)) * 4 * u);
        p.save();
        p.setOpacity(fade);
        drawPanel(p, C, 2.6 * u, fill, outline, 3.4 * u);
        drawText(p, mark, QRectF(C.left() + 3 * u, C.top() - 0.5 * u, 12 * u, 16 * u));
        drawText(p, body, QRectF(C.left() + 4 * u, C.top() + 10 * u, 0.56 * W + 2, bS.height()));
        if (aS.height() > 0)
            drawText(p, attribution,
                     QRectF(C.left() + 4 * u, C.top() + 10 * u + bS.height() + 2 * u, 0.56 * W + 2, aS.height()));
        p.restore();
    };
    return out;
}

OverlayLayout typewriter(const DrawContext& ctx) {
    const double u = ctx.unit();
    const double W = ctx.video.width();
    QString typed;
    if (!ctx.item.items.empty()) {
        QStringList lines;
        for (const auto& s : ctx.item.items) {
            lines << qs(s);
            if (lines.size() > kMaxOverlayTextLength) break;
        }
        typed = lines.join(QChar(u'\n'));
    } else {
        typed = qs(ctx.item.value);
    }
    typed = cappedText(typed, kMaxOverlayTextLength - 4);  // room for the caret
    const std::vector<qsizetype> bounds = graphemeBounds(typed);
    const long long n = static_cast<long long>(bounds.size()) - 1;
    const QFont body = monoFont(std::max(3 * u, 4.0));
    const QString caret(QChar(0x258C));
    const OverlayText full{typed + caret, body, Qt::white, 0};
    const QSizeF mS = ctx.measure(full, 0.52 * W);
    const double L = ctx.length(), rin = ctx.enterRamp(), d = ctx.elapsed();
    const double T = std::max(0.4, std::min(0.7 * (L - rin), n / 22.0));
    const long long shown = static_cast<long long>(std::floor(TemplateKit::clamp01((d - rin) / T) * n));
    const bool caretOn = static_cast<long long>(std::floor(2 * std::max(d, 0.0))) % 2 == 0;
    const QSizeF size(std::max(mS.width(), 0.6 * 0.52 * W) + 6 * u, 6 * u + 5.2 * u + mS.height());
    const QRectF window = ctx.place(size);
    OverlayLayout out;
    out.rect = padded(window, ctx);
    if (ctx.settled()) out.stillKey = "tw" + std::to_string(shown) + (caretOn ? "true" : "false");
    const double en = ctx.enter(), fade = ctx.fade();
    const QColor accent = ctx.accent();
    const QString windowTitle = cappedText(qs(ctx.item.title));
    const QString shownText = typed.left(bounds[static_cast<std::size_t>(std::clamp(shown, 0LL, n))]);
    const bool withCaret = caretOn || shown < n;
    out.draw = [=](QPainter& p) {
        const QRectF C = window.translated(0, (1 - Ease::outCubic(en)) * 3 * u);
        p.save();
        p.setOpacity(fade);
        drawPanel(p, C, 1.8 * u, QColor::fromRgbF(0.05f, 0.05f, 0.06f, 0.96f), QColor::fromRgbF(1, 1, 1, 0.12f),
                  3.4 * u);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.22f));
        const double dd = 1.3 * u;
        for (int k = 0; k < 3; ++k)
            p.drawEllipse(QRectF(C.left() + 2.2 * u + k * 1.7 * dd, C.top() + 2.6 * u - dd / 2, dd, dd));
        if (!windowTitle.isEmpty()) {
            const OverlayText t{windowTitle, monoFont(std::max(2.3 * u, 4.0)), QColor::fromRgbF(1, 1, 1, 0.5f), 0};
            const QSizeF s = qtTextMetrics().measure(t, 0);
            const double tw = std::ceil(s.width()), th = std::ceil(s.height());
            drawText(p, t, QRectF(C.center().x() - tw / 2, C.top() + 2.6 * u - th / 2, tw + 2, th));
        }
        p.fillRect(QRectF(C.left(), C.top() + 5.2 * u, C.width(), 1), QColor::fromRgbF(1, 1, 1, 0.08f));
        const QRectF bodyRect(C.left() + 3 * u, C.top() + 5.2 * u + 3 * u, 0.52 * W + 2, mS.height() + 2);
        const QColor textColour = QColor::fromRgbF(1, 1, 1, 0.92f);
        OverlayText run{shownText + (withCaret ? caret : QStringLiteral(" ")), body, textColour, 0};
        if (withCaret) {
            run.tailLength = 1;  // the caret, in the accent colour
            run.tailColor = accent;
        }
        drawText(p, run, bodyRect);
        p.restore();
    };
    return out;
}

}  // namespace vantrel::Templates
