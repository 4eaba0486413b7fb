/*
 * Draws one saved look as a name button beside a delete button and decides when the latter shows.
 * Pointer events on the row and focus events filtered from its two buttons all end in restyle(),
 * which works out the highlight and the delete button's visibility afresh. Hover drives both,
 * while keyboard focus affects only the delete button.
 */
#include "Editor/Inspector/LookRow.h"

#include "Design/CardIconButton.h"
#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Tokens.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace vantrel {

namespace {
constexpr double kRadius = 6;
QFont nameFont() { return DesignFonts::manrope(14, QFont::Medium); }
}  // namespace

LookApplyButton::LookApplyButton(const QString& name, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    setText(name);
    // This text is also what accessibleText() returns, so changing the tooltip changes what a
    // screen reader is given.
    setToolTip(QStringLiteral("Apply \u201c") + name + QStringLiteral("\u201d"));
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()), kRadius); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

void LookApplyButton::setLit(bool lit) {
    if (lit == lit_) return;
    lit_ = lit;
    update();
}

QColor LookApplyButton::fillColor() const {
    const Tokens t = tokensFor(this);
    return lit_ ? t.accentSoft : t.paper;
}

QSize LookApplyButton::sizeHint() const {
    const QFontMetricsF fm(nameFont());
    // The 32 is the 16 px inset that paintEvent() keeps on each side; change them together or a
    // name that fits would be elided.
    return QSize(int(std::ceil(fm.horizontalAdvance(text()) + 32)), int(std::ceil(fm.height() + 16)));
}

// Lets a long name shrink with the panel: at 48 px wide, 16 px remain for the text, which is then
// elided.
QSize LookApplyButton::minimumSizeHint() const { return QSize(48, sizeHint().height()); }

void LookApplyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r(rect());
    p.fillPath(continuousRoundedRect(r, kRadius), fillColor());
    p.setFont(nameFont());
    p.setPen(t.ink);
    const QRectF text = r.adjusted(16, 0, -16, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont()).elidedText(this->text(), Qt::ElideRight, text.width()));
}

LookRow::LookRow(const StyleLook& look, std::function<void()> apply, std::function<void()> remove, QWidget* parent)
    : QWidget(parent) {
    const QString name = QString::fromStdString(look.name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    apply_ = new LookApplyButton(name, std::move(apply));
    delete_ = new CardIconButton({QStringLiteral("trash"), false, true, QStringLiteral("Delete preset ") + name},
                                 std::move(remove));
    // Out of sight but keeping its place, so the name keeps its width.
    QSizePolicy keep = delete_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    delete_->setSizePolicy(keep);
    row->addWidget(apply_, 1);
    row->addWidget(delete_);
    setAttribute(Qt::WA_Hover);
    // Focus events go to the buttons and not to the row, so the row has to watch both.
    apply_->installEventFilter(this);
    delete_->installEventFilter(this);
    restyle();
}

bool LookRow::deleteShown() const { return hovering_ || apply_->hasFocus() || delete_->hasFocus(); }

void LookRow::restyle() {
    apply_->setLit(hovering_);
    delete_->setVisible(deleteShown());
}

void LookRow::enterEvent(QEnterEvent* e) {
    // Set before restyle(), which reads it.
    hovering_ = true;
    restyle();
    QWidget::enterEvent(e);
}

void LookRow::leaveEvent(QEvent* e) {
    hovering_ = false;
    restyle();
    QWidget::leaveEvent(e);
}

bool LookRow::eventFilter(QObject* watched, QEvent* event) {
    // Focus moving from the name to the delete button leaves both for a
    // moment: look once it has landed.
    if (event->type() == QEvent::FocusIn) restyle();
    // The zero timer runs after the current focus change is done. With the row as its context, it
    // is dropped if the row is destroyed first.
    if (event->type() == QEvent::FocusOut) QTimer::singleShot(0, this, [this] { restyle(); });
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantrel
