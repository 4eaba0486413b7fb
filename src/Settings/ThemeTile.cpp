/*
 * Paints a theme preset as a selectable tile: a miniature window in the preset's own colours above
 * a title and a one-line subtitle. The tile passes a label widget to its VOption base along with
 * the selected flag and the action, and the label does nothing but paint. On each paint the label
 * asks tileLabelState for the current tokens, the selection and the text colour, so it keeps no
 * copy of them. Both the label and the accessible name take the title from the same static
 * function.
 */
#include "Settings/ThemeTile.h"

#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Home/TileLabel.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

namespace {

constexpr double kPreviewHeight = 70;
constexpr double kPad = 8;

// The tile's label: the preset's picture, title and subtitle. It reads the
// selected state from the tile it sits in.
class TileLabel : public QWidget {
public:
    explicit TileLabel(Theme::Preset preset) : preset_(preset) {
        // Clicks on the picture or text pass through to the tile underneath, which is the widget
        // that can be chosen.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnThemeChange(this);
    }
    QSize sizeHint() const override {
        // This sum has to mirror the steps in paintEvent: 8 + 70 + 8, the title line, 1, the
        // subtitle line and 8, so 95 plus the two line heights. Rounding up keeps a fractional
        // font height from clipping the last line.
        const double h = kPad + kPreviewHeight + 8 + QFontMetricsF(titleFont()).height() + 1 +
                         QFontMetricsF(subtitleFont()).height() + kPad;
        return {150, int(std::ceil(h))};
    }
    // Only the width may shrink, since the preview and both text lines have fixed heights.
    QSize minimumSizeHint() const override { return {100, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto [t, selected, fg] = tileLabelState(this);
        const QRectF area = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
        const QRectF preview(area.left(), area.top(), area.width(), kPreviewHeight);
        paintPreview(p, t, preview);

        double y = preview.bottom() + 8;
        p.setFont(titleFont());
        p.setPen(fg);
        const double th = QFontMetricsF(titleFont()).height();
        p.drawText(QRectF(area.left(), y, area.width(), th), Qt::AlignLeft | Qt::AlignVCenter,
                   ThemeTile::title(preset_));
        y += th + 1;
        p.setFont(subtitleFont());
        p.setPen(withOpacity(selected ? t.onAccent : t.muted, 0.85));
        const QFontMetricsF sfm(subtitleFont());
        // The subtitle is elided because the tile can be narrower than its text.
        p.drawText(QRectF(area.left(), y, area.width(), sfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sfm.elidedText(ThemeTile::subtitle(preset_), Qt::ElideRight, area.width()));
    }

private:
    static QFont titleFont() { return DesignFonts::manrope(12, QFont::Bold); }
    static QFont subtitleFont() { return DesignFonts::manrope(10, QFont::Normal); }

    void paintPreview(QPainter& p, const Tokens& t, const QRectF& r) const {
        // Colours come from this tile's preset, not the theme in use; only the border below uses
        // the current tokens.
        const Theme::Palette c = Theme::palette(preset_);
        const QColor fill = c.paper, bar = c.card, outline = c.ink, button = c.accent, shadow = c.shadow;
        p.save();
        const QPainterPath clip = continuousRoundedRect(r, 4);
        p.setClipPath(clip);
        p.fillPath(clip, fill);
        const QRectF in = r.adjusted(10, 10, -10, -10);
        const auto box = [&](const QRectF& b, const QColor& f) {
            p.setPen(QPen(outline, 1));
            p.setBrush(f);
            p.drawPath(continuousRoundedRect(strokeInset(b, 1), 3));
        };
        box(QRectF(in.left(), in.top(), in.width(), 12), bar);
        const double rowY = in.top() + 12 + 6;
        const QRectF btn(in.left(), rowY, 34, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        // Drawn before the button, which then covers all but the 2 px offset.
        p.drawPath(continuousRoundedRect(btn.translated(2, 2), 3));
        box(btn, button);
        // At the hinted width of 150 the inner area is 114 wide, leaving 114 - 34 - 6 = 74 here;
        // the max stops a very narrow tile from giving a negative width.
        box(QRectF(btn.right() + 6, rowY, std::max(0.0, in.right() - btn.right() - 6), 16), bar);
        p.setPen(Qt::NoPen);
        p.setBrush(button);
        p.drawPath(Pill{}.path(QRectF(in.left(), rowY + 16 + 6, 46, 6)));
        // Drops the clip, so the border is not cut by it.
        p.restore();
        paintInkBorder(p, t, r, 4, t.ink, 1);
    }

    Theme::Preset preset_;
};

}  // namespace

ThemeTile::ThemeTile(Theme::Preset preset, bool selected, std::function<void()> action, QWidget* parent)
    : VOption(selected, 6, std::move(action), new TileLabel(preset), parent), preset_(preset) {
    setAccessibleName(title(preset) + QStringLiteral(" theme"));
}

QString ThemeTile::title(Theme::Preset preset) {
    switch (preset) {
        case Theme::Preset::vezar: return QStringLiteral("Vezar");
        case Theme::Preset::violet: return QStringLiteral("Vantrel Violet");
        case Theme::Preset::vezarDark: return QStringLiteral("Vezar Dark");
    }
    // Reached only by a value outside the enumerators above.
    return {};
}

QString ThemeTile::subtitle(Theme::Preset preset) {
    switch (preset) {
        case Theme::Preset::vezar: return QStringLiteral("Orange and black on paper");
        case Theme::Preset::violet: return QStringLiteral("The look of vantrel.app");
        case Theme::Preset::vezarDark: return QStringLiteral("Black cards, orange shadows");
    }
    return {};
}

}  // namespace vantrel
