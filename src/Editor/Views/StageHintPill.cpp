/*
 * Shows the stage's current hint and cross-fades it with the one it replaces. setHint moves the
 * old hint to a leaving slot and starts two animations, one for each slot; paintEvent draws the
 * leaving pill first and the current one over it. Once there is no hint and the fade-out has
 * ended, painting clears the leaving slot and queues the hide.
 */
#include "Editor/Views/StageHintPill.h"

#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

QFont hintFont(StageHintPill::Look look) {
    return look == StageHintPill::Look::studio ? DesignFonts::manrope(11, QFont::Medium)
                                               : DesignFonts::manrope(12, QFont::Bold);
}

const Motion& hintMotion() {
    static const Motion m{QEasingCurve(QEasingCurve::OutQuad), StageHintPill::kDurationMs};
    return m;
}

}  // namespace

StageHintPill::StageHintPill(Look look, QWidget* parent) : QWidget(parent), look_(look), in_(this, 0), out_(this, 0) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    repaintOnThemeChange(this);
    hide();
}

QSizeF StageHintPill::pillSize(const QString& text, Look look) {
    const QFontMetricsF fm(hintFont(look));
    return {std::ceil(fm.horizontalAdvance(text) + 2 * kPadX), std::ceil(fm.height() + 2 * kPadY)};
}

QSize StageHintPill::sizeHint() const {
    QSizeF s(0, 0);
    // Both slots count, so a long hint isn't cut off while a shorter one replaces it.
    for (const Shown* shown : {&current_, &leaving_})
        if (shown->text) s = s.expandedTo(pillSize(*shown->text, look_));
    return QSize(int(std::ceil(s.width() + shadow())), int(std::ceil(kTop + s.height() + shadow())));
}

void StageHintPill::setHint(std::optional<QString> text, bool crop) {
    // Without a text the crop flag changes nothing visible, so it is compared only when there is
    // one.
    if (text == current_.text && (!text || crop == current_.crop)) return;
    if (current_.text) {
        leaving_ = current_;
        // The fade-out starts from the opacity the hint had reached: one replaced at 0.4 leaves
        // from 0.4 instead of jumping to full. This must read in_ before it is reset below.
        out_.jumpTo(in_.value());
        out_.animateTo(0, hintMotion());
    }
    current_ = Shown{std::move(text), crop};
    in_.jumpTo(0);
    if (current_.text) in_.animateTo(1, hintMotion());
    Accessible::nameChanged(this);
    // With no new hint the widget stays visible while the old one still fades.
    setVisible(current_.text || out_.value() > 0);
    updateGeometry();
    update();
}

void StageHintPill::paintPill(QPainter& p, const Shown& shown, double progress) {
    if (!shown.text || progress <= 0) return;
    const QSizeF size = pillSize(*shown.text, look_);
    // Slides down from above the stage's top edge as it fades in.
    const double y = kTop - (kTop + size.height()) * (1 - progress);
    // The shadow's share of the width is left out, so the pill itself is centred.
    // StageView::placePill makes the same allowance.
    const QRectF pill(std::round((width() - shadow() - size.width()) / 2), y, size.width(), size.height());
    p.save();
    p.setOpacity(progress);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill, border, text;
    if (look_ == Look::studio) {
        const Tokens& t = Tokens::studioPalette();
        fill = shown.crop ? withOpacity(Qt::black, 0.7) : withOpacity(t.card, 0.95);
        border = shown.crop ? withOpacity(Qt::white, 0.2) : withOpacity(t.accent, 0.4);
        text = shown.crop ? t.ink : t.accent;
    } else {
        const Tokens t = Tokens::live();
        paintPopShadow(p, t, pill, kShadow, 999, true);
        fill = shown.crop ? t.ink : t.accent;
        border = t.ink;
        text = shown.crop ? t.card : t.onAccent;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(Pill{}.path(pill));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(border, 1));
    p.drawPath(Pill{0.5}.path(pill));
    p.setFont(hintFont(look_));
    p.setPen(text);
    p.drawText(pill, Qt::AlignCenter, *shown.text);
    p.restore();
}

void StageHintPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPill(p, leaving_, out_.value());
    paintPill(p, current_, in_.value());
    if (!current_.text && out_.value() <= 0) {
        leaving_ = {};
        // Hidden once the last hint has gone: nothing left to draw.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because setHint may have brought a new hint between the paint and
                // this queued call. Queuing also keeps the widget from being hidden in the middle
                // of its own paint event.
                if (!current_.text && out_.value() <= 0) hide();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace vantrel
