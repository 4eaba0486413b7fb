/*
 * Paints the pill that shows a clip's speed, and wraps that same painting in a clickable button.
 * The static functions hold the look, the label, the size and the hit shape, so a timeline can
 * draw a badge without creating a widget. The widget passes its own rectangle and stored range to
 * those functions, and picks the fixed studio palette or the live one at each paint. A click runs
 * the caller's action, if there is one.
 */
#include "Editor/Views/SpeedBadge.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Platform/Base/NumberFormat.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

namespace {

constexpr double kPadding = 5, kSpacing = 3, kIconSize = 7;

// Built on the first call and then shared, so the label is measured and drawn with the same font.
const QFont& speedFont() {
    static const QFont f = DesignFonts::geistMono(9, QFont::Bold);
    return f;
}

}  // namespace

QString SpeedBadge::text(double speed) {
    // The test is exact: 2 counts as whole and gets no decimals, while 1.5 or 2.04 gets one. NaN
    // never equals itself, so it takes the one-decimal path.
    const bool whole = std::round(speed) == speed;
    return QString::fromStdString(formatFixed(speed, whole ? 0 : 1)) + QChar(0x00D7);
}

QString SpeedBadge::helpText(double speed) {
    return QStringLiteral("Sped up ") + text(speed) + QStringLiteral(" \u00b7 click to select the clip");
}

QSizeF SpeedBadge::frameSize(double width) {
    // The finite check has to come first: std::max(NaN, minWidth) would return NaN. NaN and
    // infinite widths both give 34.
    return {std::isfinite(width) ? std::max(width, minWidth) : minWidth, height};
}

bool SpeedBadge::contains(const QRectF& frame, QPointF point) {
    return continuousRoundedRect(frame, radius).contains(point);
}

void SpeedBadge::paint(QPainter& p, const QRectF& frame, double speed, const Tokens& t) {
    const QColor fill = t.studio ? t.amberSoft : t.accent;
    const QColor content = t.studio ? t.ink : t.onAccent;
    const QColor border = t.studio ? t.line : t.ink;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QPainterPath shape = continuousRoundedRect(frame, radius);
    p.drawPath(shape);

    // The sign and the speed, centred. A short span keeps the speed legible:
    // the padding goes first, then the sign.
    const QString label = text(speed);
    const QFontMetricsF fm(speedFont());
    const double textWidth = fm.horizontalAdvance(label);
    bool withIcon = true;
    double rowWidth = kIconSize + kSpacing + textWidth;
    // Two units of the frame stay free. In a frame 34 wide the row may take 32, so a label wider
    // than 22 loses the icon (7 + 3 + 22 = 32).
    if (rowWidth > frame.width() - 2) {
        withIcon = false;
        rowWidth = textWidth;
    }
    p.setClipPath(shape);
    double x = frame.center().x() - rowWidth / 2;
    if (withIcon) {
        SymbolIcons::paint(p, QRectF(x, frame.center().y() - kIconSize / 2, kIconSize, kIconSize),
                           QStringLiteral("forward.fill"), content);
        x += kIconSize + kSpacing;
    }
    p.setFont(speedFont());
    p.setPen(content);
    p.drawText(QRectF(x, frame.top(), textWidth + 1, frame.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    p.setClipping(false);
    p.restore();
    // Drawn after the restore, so the clip to the shape can't cut into the border.
    paintInkBorder(p, t, frame, radius, border, 1);
}

SpeedBadge::SpeedBadge(SpeedRange range, double width, bool studio, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), range_(std::move(range)), width_(width), studio_(studio), action_(std::move(action)) {
    setText(text(range_.speed));
    setToolTip(helpText(range_.speed));
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()), radius); });
    const QSizeF s = frameSize(width_);
    // The width rounds up, so a wanted 40.2 becomes 41; sizeHint rounds the same way.
    setFixedSize(int(std::ceil(s.width())), int(s.height()));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, and the action defaults to empty.
        if (action_) action_();
    });
    // The studio palette is fixed, so only the live look has to follow theme changes.
    if (!studio_) repaintOnThemeChange(this);
}

QString SpeedBadge::accessibleText() const {
    return QStringLiteral("Sped up ") + text(range_.speed) + QStringLiteral(", select the clip");
}

QSize SpeedBadge::sizeHint() const {
    const QSizeF s = frameSize(width_);
    return {int(std::ceil(s.width())), int(s.height())};
}

bool SpeedBadge::hitButton(const QPoint& pos) const {
    // Tests the pixel's centre: pixel (0, 0) is checked at (0.5, 0.5), which the rounded corner
    // leaves out.
    return contains(QRectF(rect()), QPointF(pos) + QPointF(0.5, 0.5));
}

void SpeedBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), range_.speed, studio_ ? Tokens::studioPalette() : Tokens::live());
}

}  // namespace vantrel
