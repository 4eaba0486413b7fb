#include "Design/VBtn.h"

#include "Design/ColorText.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/KeyboardFocus.h"
#include "Design/OpacityLayer.h"
#include "Design/Shapes.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QEnterEvent>
#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/private/qwidget_p.h>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
constexpr double kLift = 3;
constexpr double kSpacing = 7;
}  // namespace

QFont buttonFont(VButtonSize size) {
    static constexpr double sizes[] = {13, 14, 15, 16};
    return DesignFonts::manrope(sizes[int(size)], QFont::Bold);
}

VButtonMetrics buttonMetrics(VButtonSize size, bool studio) {
    struct Row {
        double h, pad, iw, ih, sh, sih;
    };
    static constexpr Row rows[] = {
        {32, 10, 32, 32, 32, 32},
        {36, 12.8, 40, 36, 32, 32},
        {44, 17.6, 40, 44, 32, 32},
        {52, 24, 44, 52, 40, 40},
    };
    const Row& r = rows[int(size)];
    VButtonMetrics m;
    if (!studio) {
        m.height = r.h, m.padding = r.pad, m.iconOnlyFrame = {r.iw, r.ih};
        m.fontSize = 13 + int(size), m.weight = QFont::Bold;
    } else {
        m.height = r.sh, m.padding = std::min(r.pad, 14.0), m.iconOnlyFrame = {32, r.sih};
        m.fontSize = size == VButtonSize::lg ? 14 : 12.5, m.weight = QFont::DemiBold;
    }
    return m;
}

VButtonColors buttonColors(VButtonVariant v, const Tokens& t, bool lit) {
    const QColor clear(0, 0, 0, 0);
    VButtonColors c;
    if (!t.studio) {
        switch (v) {
            case VButtonVariant::white: c = {t.ink, t.card, t.ink}; break;
            case VButtonVariant::ink: c = {lit ? t.onAccent : t.card, lit ? t.accent : t.ink, t.ink}; break;
            case VButtonVariant::accent: c = {t.onAccent, t.accent, t.ink}; break;
            case VButtonVariant::soft: c = {lit ? t.onAccent : t.ink, lit ? t.accent : t.accentSoft, t.ink}; break;
            case VButtonVariant::rose: c = {t.onAccent, t.rose, t.ink}; break;
            case VButtonVariant::ghost: c = {t.ink, lit ? t.card : clear, lit ? t.ink : clear}; break;
        }
        return c;
    }
    const QColor softInk = lit ? t.ink : withOpacity(t.ink, 0.85);
    switch (v) {
        case VButtonVariant::white: c = {softInk, lit ? t.hover : t.well, clear}; break;
        case VButtonVariant::ink: c = {t.onAccent, lit ? t.accentDeep : t.accent, clear}; break;
        case VButtonVariant::accent: c = {t.onAccent, lit ? t.accentDeep : t.accent, clear}; break;
        case VButtonVariant::soft: c = {t.accent, lit ? t.lilac : t.accentSoft, clear}; break;
        case VButtonVariant::rose: c = {t.danger, lit ? mixed(t.roseSoft, t.danger, 0.10) : t.roseSoft, clear}; break;
        case VButtonVariant::ghost: c = {softInk, lit ? t.hover : clear, clear}; break;
    }
    return c;
}

VBtn::VBtn(Options options, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), o_(std::move(options)), action_(std::move(action)), lift_(this, 0), press_(this, 0) {
    // Reached with Tab, never by a click: a click must not leave Space armed.
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(frameRect(), studioChrome(this) ? 8 : 6); });
    setAttribute(Qt::WA_Hover);
    setOptions(o_);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { refreshState(); });
    connect(this, &QAbstractButton::released, this, [this] { refreshState(); });
    repaintOnThemeChange(this);
}

void VBtn::setOptions(Options options) {
    const QString before = accessibleText();
    o_ = std::move(options);
    if (accessibleName().isEmpty() && accessibleText() != before) Accessible::nameChanged(this);
    setToolTip(o_.help ? *o_.help : o_.title ? *o_.title : QString());
    setText(o_.title.value_or(QString()));
    setSizePolicy(o_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    keepRoomOutsideLayout();
    updateGeometry();
    update();
}

QString VBtn::accessibleText() const {
    if (o_.title && !o_.title->isEmpty()) return *o_.title;
    return o_.help.value_or(QString());
}

QMargins VBtn::overhang() const {
    // Room above and to the left for the hover lift, which the live look draws
    // outside the button's resting place.
    return studioChrome(this) ? QMargins() : QMargins(int(kLift), int(kLift), 0, 0);
}

void VBtn::keepRoomOutsideLayout() {
    // Layouts place the resting frame, so a live button lines up with the
    // tiles, fields and chips beside it; the room for the lift lies outside
    // its layout cell (the same mechanism styles use for focus rings).
    // Qt counts these margins from the widget's edge inwards to the layout
    // cell, so room outside the cell is negative.
    const QMargins o = overhang();
    QWidgetPrivate::get(this)->setLayoutItemMargins(-o.left(), -o.top(), -o.right(), -o.bottom());
}

bool VBtn::event(QEvent* e) {
    if (e->type() == studioChromeChangeEvent() || e->type() == QEvent::ParentChange) {
        keepRoomOutsideLayout();
        updateGeometry();  // the title's font differs between the looks
    }
    return QAbstractButton::event(e);
}

QRectF VBtn::frameRect() const {
    // The room lies above and left of the frame, outside the layout cell. Where
    // the parent's edge cuts it off, the widget is that much smaller: the frame
    // keeps its size at the bottom right and the room is what is left.
    const QMargins o = overhang();
    const QSize hint = sizeHint();
    const int top = std::clamp(height() - (hint.height() - o.top()), 0, o.top());
    const int left = o_.fullWidth ? (x() > 0 ? o.left() : 0)  // flush with the parent's edge: cut off
                                  : std::clamp(width() - (hint.width() - o.left()), 0, o.left());
    return QRectF(left, top, width() - left, height() - top);
}

bool VBtn::lifted() const { return !studioChrome(this) && hovering_ && isEnabled() && !isDown(); }

QSizeF VBtn::contentSize(const Tokens& t) const {
    const VButtonMetrics m = buttonMetrics(o_.size, t.studio);
    double w = 0, h = 0;
    int items = 0;
    if (o_.systemImage) {
        const double s = o_.size == VButtonSize::lg ? 15 : 13.5;
        w += s, h = std::max(h, s), ++items;
    }
    if (o_.title) {
        QFont f = t.studio ? DesignFonts::manrope(m.fontSize, m.weight) : buttonFont(o_.size);
        const QFontMetricsF fm(f);
        w += fm.horizontalAdvance(*o_.title), h = std::max(h, fm.height()), ++items;
    }
    if (o_.kbd) {
        const QSizeF cap = KeyCap::capSize(*o_.kbd, t.studio);
        w += cap.width(), h = std::max(h, cap.height()), ++items;
    }
    if (items > 1) w += kSpacing * (items - 1);
    return {w, h};
}

QSize VBtn::sizeHint() const {
    const Tokens t = tokensFor(this);
    const VButtonMetrics m = buttonMetrics(o_.size, t.studio);
    QSizeF s;
    if (iconOnly()) s = m.iconOnlyFrame;
    else s = QSizeF(contentSize(t).width() + 2 * m.padding, m.height);
    const QMargins o = overhang();
    return QSize(int(std::ceil(s.width())) + o.left() + o.right(), int(std::ceil(s.height())) + o.top() + o.bottom());
}

QSize VBtn::minimumSizeHint() const {
    QSize s = sizeHint();
    // A button stretched across its cell (a grid of equal columns) gives up
    // some of its padding in a narrow column before its title is cut.
    if (o_.fullWidth && !iconOnly()) {
        const double padding = buttonMetrics(o_.size, studioChrome(this)).padding;
        s.setWidth(s.width() - int(2 * std::max(0.0, padding - 6)));
    }
    return s;
}

void VBtn::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    refreshState();
    QAbstractButton::enterEvent(e);
}

void VBtn::leaveEvent(QEvent* e) {
    hovering_ = false;
    refreshState();
    QAbstractButton::leaveEvent(e);
}

void VBtn::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) refreshState();
    QAbstractButton::changeEvent(e);
}

bool VBtn::hitButton(const QPoint& pos) const {
    // The resting frame, and where the lifted button shows while it is up.
    QRectF hit = frameRect();
    if (lifted()) hit = hit.united(hit.translated(-kLift, -kLift));
    return hit.contains(pos);
}

void VBtn::refreshState() {
    lift_.animateTo(lifted() ? 1 : 0, Springs::lift());
    press_.animateTo(studioChrome(this) && isDown() ? 1 : 0, Springs::lift());
    update();
}

void VBtn::paintEvent(QPaintEvent*) {
    // setDown() and look changes reach here without a signal.
    if (lift_.target() != (lifted() ? 1 : 0) || press_.target() != (studioChrome(this) && isDown() ? 1 : 0))
        refreshState();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    paintWithOpacity(painter, this, isEnabled() ? 1.0 : (t.studio ? 0.35 : 0.5), [&](QPainter& p) { paintBody(p, t); });
}

void VBtn::paintBody(QPainter& p, const Tokens& t) {
    const bool lit = hovering_ && isEnabled();
    const VButtonColors colors = buttonColors(o_.variant, t, lit);
    const VButtonMetrics m = buttonMetrics(o_.size, t.studio);
    const double radius = t.studio ? 8 : 6;

    const QRectF rest = frameRect();
    const double lift = t.studio ? 0 : lift_.value();
    // The shadow stays at the resting place while the button moves up and left.
    if (lift > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.shadow, std::clamp(lift, 0.0, 1.0)));
        p.drawPath(continuousRoundedRect(rest.translated(-1, -1), radius));
    }
    const QRectF body = rest.translated(-kLift * lift, -kLift * lift);
    if (t.studio && press_.value() != 0) {
        const double s = 1 - 0.03 * press_.value();
        p.translate(body.center());
        p.scale(s, s);
        p.translate(-body.center());
    }
    const QPainterPath shape = continuousRoundedRect(body, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.background);
    p.drawPath(shape);
    if (colors.border.alpha() > 0) {
        p.setPen(QPen(colors.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(strokeInset(body, 1), radius - 0.5));
    }

    // The label row, centred.
    const QSizeF content = contentSize(t);
    double x = body.center().x() - content.width() / 2;
    const double cy = body.center().y();
    if (o_.systemImage) {
        const double s = o_.size == VButtonSize::lg ? 15 : 13.5;
        SymbolIcons::paint(p, QRectF(x, cy - s / 2, s, s), *o_.systemImage, colors.foreground);
        x += s + kSpacing;
    }
    if (o_.title) {
        const QFont f = t.studio ? DesignFonts::manrope(m.fontSize, m.weight) : buttonFont(o_.size);
        const QFontMetricsF fm(f);
        const double avail = body.right() - x - (iconOnly() ? 0 : m.padding);
        const QString shown = fm.elidedText(*o_.title, Qt::ElideRight, std::max(avail, 0.0) + 0.5);
        const double w = fm.horizontalAdvance(*o_.title);
        p.setFont(f);
        p.setPen(colors.foreground);
        p.drawText(QRectF(x, body.top(), std::min(w, std::max(avail, 0.0)) + 1, body.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += w + kSpacing;
    }
    if (o_.kbd) {
        const QSizeF cap = KeyCap::capSize(*o_.kbd, t.studio);
        KeyCap::paintCap(p, t, QPointF(x, cy - cap.height() / 2), *o_.kbd);
    }
}

}  // namespace vantrel
