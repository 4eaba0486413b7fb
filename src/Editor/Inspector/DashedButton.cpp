/*
 * Paints and runs a dashed, full-width button. Hover events set a flag and ask for a repaint, and
 * painting picks fill, line and text colour from that flag and the current theme. A click calls
 * the action given at construction, if there is one.
 */
#include "Editor/Inspector/DashedButton.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Tokens.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

namespace {
constexpr double kRadius = 6;
QFont titleFont() { return DesignFonts::manrope(12, QFont::Medium); }
}  // namespace

DashedButton::DashedButton(const QString& title, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    setText(title);
    // Passed as a function, not a finished path, because the outline depends on the button's size
    // at the time.
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()), kRadius); });
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

QSize DashedButton::sizeHint() const {
    const QFontMetricsF fm(titleFont());
    // Rounded up so that a fractional width never cuts the title: 100.2 points of text plus 24
    // gives 125.
    return QSize(int(std::ceil(fm.horizontalAdvance(text()) + 24)), int(std::ceil(fm.height() + 16)));
}

// The width may shrink well below the title's, since painting shortens the text with an ellipsis.
// The height may not.
QSize DashedButton::minimumSizeHint() const { return QSize(40, sizeHint().height()); }

void DashedButton::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void DashedButton::leaveEvent(QEvent* e) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void DashedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r(rect());
    const QPainterPath shape = continuousRoundedRect(r, kRadius);
    if (hovering_) p.fillPath(shape, t.accentSoft);
    QPen dash(hovering_ ? t.ink : withOpacity(t.ink, 0.5), 1);
    // 4 points on, 3 off (the pattern counts in line widths).
    dash.setDashPattern({4, 3});
    // The line runs half a point inside the edge so its full width stays within the widget, and
    // the radius shrinks by the same half point to 5.5.
    p.strokePath(continuousRoundedRect(strokeInset(r, 1), kRadius - 0.5), dash);
    p.setFont(titleFont());
    p.setPen(hovering_ ? t.ink : t.muted);
    const QFontMetricsF fm(titleFont());
    p.drawText(r, Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, r.width() - 8));
}

}  // namespace vantrel
