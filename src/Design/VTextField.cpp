/*
 * Wraps a frameless QLineEdit in a box that this widget paints itself. Typing and Return come from
 * the editor's signals and go straight to the owner's callbacks, while focus is watched through an
 * event filter, since the editor receives those events and not the wrapper. Focus changes meet in
 * setFocused, which starts the lift animation, repaints and tells the owner. restyle copies the
 * current tokens into the editor's font and palette, and runs again whenever the theme, look or
 * parent changes.
 */
#include "Design/VTextField.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Theme.h"

#include <QtCore/QEvent>
#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>
#include <cmath>

namespace vantrel {

namespace {
// Space kept on the right and below the box, where the shadow falls.
constexpr int kShadowRoom = 2;
}

VTextField::VTextField(const QString& placeholder, const QString& text, bool mono, double height, QWidget* parent)
    : QWidget(parent), mono_(mono), height_(height), lift_(this, 0) {
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setPlaceholderText(placeholder);
    // Screen readers name the field by its placeholder unless the owner names lineEdit().
    edit_->setAccessibleName(placeholder);
    edit_->setText(text);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->installEventFilter(this);
    // Giving focus to the wrapper passes it on to the editor.
    setFocusProxy(edit_);
    // Reached with Tab, the field shows the ring of every control around its box.
    KeyboardFocus::attach(
        edit_,
        [this] {
            // The ring belongs to the editor, so the box is moved into the editor's coordinates:
            // with the editor at x = 10, the outline starts at -10.
            return continuousRoundedRect(boxRect(), tokensFor(this).studio ? 8 : 6).translated(-QPointF(edit_->pos()));
        },
        KeyboardFocus::Keys::typing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // textEdited reports typing but not setText, so a text set by the owner is not echoed back.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& s) {
        if (onTextChange_) onTextChange_(s);
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (onCommit_) onCommit_();
    });
    connect(&Theme::shared(), &Theme::changed, this, [this] { restyle(); });
    restyle();
}

QFont VTextField::font(bool mono) {
    return mono ? DesignFonts::geistMono(12, QFont::Normal) : DesignFonts::manrope(13, QFont::Normal);
}

QString VTextField::text() const { return edit_->text(); }

// QLineEdit::setText moves the cursor to the end and clears the undo history. Skipping an equal
// text keeps both intact when the owner hands back what was just typed.
void VTextField::setText(const QString& text) {
    if (text != edit_->text()) edit_->setText(text);
}

QRectF VTextField::boxRect() const { return QRectF(0, 0, width() - kShadowRoom, height() - kShadowRoom); }

// A fractional height is rounded up before the shadow room is added: 30 gives 32, and 30.5 gives
// 33.
QSize VTextField::sizeHint() const { return QSize(200, int(std::ceil(height_)) + kShadowRoom); }

QSize VTextField::minimumSizeHint() const { return QSize(40, sizeHint().height()); }

void VTextField::restyle() {
    const Tokens t = tokensFor(this);
    edit_->setFont(font(mono_));
    QPalette pal = edit_->palette();
    // The groups get the same colours, so the text does not change when the window is inactive or
    // the field disabled. The clear base lets the painted box show through.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Text, t.ink);
        pal.setColor(group, QPalette::Base, QColor(0, 0, 0, 0));
        pal.setColor(group, QPalette::PlaceholderText, withOpacity(t.ink, 0.4));
        pal.setColor(group, QPalette::Highlight, t.accentSoft);
        pal.setColor(group, QPalette::HighlightedText, t.ink);
    }
    edit_->setPalette(pal);
    update();
}

void VTextField::resizeEvent(QResizeEvent*) {
    const QRectF box = boxRect();
    // Ten points of padding on each side: a field 200 wide has a box of 198 and an editor of 178.
    // A very narrow field gets an editor of width 0, not a negative one.
    edit_->setGeometry(QRectF(box.left() + 10, box.top(), std::max(0.0, box.width() - 20), box.height()).toRect());
}

// Clicks in the padding miss the editor, so they are turned into focus here.
void VTextField::mousePressEvent(QMouseEvent*) { edit_->setFocus(Qt::MouseFocusReason); }

bool VTextField::event(QEvent* e) {
    if (e->type() == studioChromeChangeEvent() || e->type() == QEvent::ParentChange) restyle();
    // Back in the window: focus may have been moved elsewhere while it was away.
    if (e->type() == QEvent::WindowActivate && focused_ && window()->focusWidget() != edit_) setFocused(false);
    return QWidget::event(e);
}

// Only observes: the editor still handles its events itself.
bool VTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) setFocused(true);
        else if (event->type() == QEvent::FocusOut) focusLeft(static_cast<QFocusEvent*>(event)->reason());
        else if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) restyle();
    }
    return QWidget::eventFilter(watched, event);
}

void VTextField::focusLeft(Qt::FocusReason reason) {
    // A context menu or another window only borrows the keyboard: the field is
    // still its window's focus and gets it back, so it keeps its focused look.
    const bool borrowed = reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
    // The reason alone is not enough: if the window's focus widget has already changed, the focus
    // is really gone.
    if (borrowed && window()->focusWidget() == edit_) return;
    setFocused(false);
}

// The guard also absorbs the FocusIn after a borrowed focus returns, so the owner hears one call
// per real change. The callback runs last, when focused() is already up to date.
void VTextField::setFocused(bool f) {
    if (f == focused_) return;
    focused_ = f;
    lift_.animateTo(f ? 1 : 0, Springs::lift());
    update();
    if (onFocusChange_) onFocusChange_(f);
}

void VTextField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF box = boxRect();
    const double r = t.studio ? 8 : 6;
    // Painted first, so that the box covers the inner part of the shadow. The clamp keeps an
    // animation value outside 0…1 from reaching it.
    paintPopShadow(p, t, box, 2, 6, true, std::clamp(lift_.value(), 0.0, 1.0));
    p.setPen(Qt::NoPen);
    p.setBrush(t.studio ? t.paper : t.card);
    p.drawPath(continuousRoundedRect(box, r));
    paintInkBorder(p, t, box, r, t.studio && focused_ ? std::optional<QColor>(t.accent) : std::nullopt, 1);
}

}  // namespace vantrel
