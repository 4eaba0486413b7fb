/*
 * Edits a number as text with two decimals, keeping the stored value apart from the draft being
 * typed. Gaining the focus starts an edit, and Return, leaving the field or an arrow key hands a
 * number to the commit callback. The field never stores that number itself: the owner has to
 * answer through setValue, or the old value comes back when the edit ends.
 */
#include "Editor/Inspector/TimeField.h"

#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Platform/Base/NumberFormat.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

TimeField::TimeField(double value, Commit commit, QWidget* parent)
    : QLineEdit(parent), value_(value), commit_(std::move(commit)) {
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFixedSize(sizeHint());
    // Six points of padding, less the two the line edit keeps itself.
    setTextMargins(4, 0, 4, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setText(format(value_));
    connect(this, &QLineEdit::returnPressed, this, [this] { commitDraft(); });
    connect(&Theme::shared(), &Theme::changed, this, [this] { restyle(); });
    restyle();
}

QString TimeField::format(double value) { return QString::fromStdString(formatFixed(value, 2)); }

void TimeField::setValue(double value) {
    // Exact comparison: a value that really changed is shown, even by a hair.
    if (value == value_ && !(std::isnan(value) && std::isnan(value_))) {
        // Even an unchanged value puts the text right when it has drifted from it, but not during
        // an edit.
        if (!editing_ && text() != format(value_)) setText(format(value_));
        return;
    }
    value_ = value;
    // During an edit the draft stays as typed; the new value shows once the edit ends or Escape is
    // pressed.
    if (!editing_) setText(format(value_));
}

void TimeField::restyle() {
    const Tokens t = tokensFor(this);
    setFont(DesignFonts::geistMono(10, QFont::Normal));
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Text, t.ink);
        // Transparent, so the card painted in paintEvent shows through behind the text.
        pal.setColor(group, QPalette::Base, QColor(0, 0, 0, 0));
        pal.setColor(group, QPalette::Highlight, t.accentSoft);
        pal.setColor(group, QPalette::HighlightedText, t.ink);
    }
    setPalette(pal);
    update();
}

bool TimeField::event(QEvent* e) {
    // Shown at last in its place: only then is the look of its ancestors known.
    if (e->type() == studioChromeChangeEvent() || e->type() == QEvent::ParentChange || e->type() == QEvent::Show)
        restyle();
    return QLineEdit::event(e);
}

void TimeField::focusInEvent(QFocusEvent* e) {
    // Still set when the focus returns from a menu or another window, so the unfinished draft is
    // kept.
    if (!editing_) {
        editing_ = true;
        setText(format(value_));
    }
    QLineEdit::focusInEvent(e);
    update();
}

void TimeField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A context menu or another window only borrows the keyboard.
    const bool borrowed = e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason;
    if (borrowed && window()->focusWidget() == this) return;
    if (!editing_) return;
    // The commit runs while editing_ is still set, so a setValue from the callback only stores its
    // number; the text is then rewritten below, which also discards a draft that could not be
    // read.
    commitDraft();
    editing_ = false;
    setText(format(value_));
    update();
}

void TimeField::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        nudge(e->key() == Qt::Key_Up ? nudgeStep : -nudgeStep);
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Drops the draft for the stored value without ending the edit or calling the callback.
        setText(format(value_));
        selectAll();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TimeField::commitDraft() {
    const auto parsed = parseDouble(text().toStdString());
    // Text that does not parse is ignored and left in the field.
    if (parsed && commit_) commit_(*parsed);
}

void TimeField::nudge(double delta) {
    const auto parsed = parseDouble(text().toStdString());
    // Steps from the number shown, or from the stored value when the draft cannot be read. A
    // stored 1.234 shows as 1.23, so the step starts at 1.23.
    double next = parsed.value_or(value_) + delta;
    // Never below zero; a result that is no number counts as zero.
    if (!(next > 0)) next = 0;
    setText(format(next));
    if (commit_) commit_(next);
}

void TimeField::paintEvent(QPaintEvent* e) {
    {
        // The inner block ends this painter before the base class opens its own on the same
        // widget.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = tokensFor(this);
        const QRectF box = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(t.card);
        p.drawPath(continuousRoundedRect(box, 4));
        // Focused, the outline takes the accent: where the typing goes shows.
        paintInkBorder(p, t, box, 4, editing_ && hasFocus() ? std::optional<QColor>(t.accent) : std::nullopt,
                       editing_ && hasFocus() ? 1.5 : 1);
    }
    QLineEdit::paintEvent(e);
}

}  // namespace vantrel
