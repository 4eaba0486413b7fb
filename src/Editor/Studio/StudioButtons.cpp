/*
 * Implements the painted buttons of the Studio layout on one shared base, which holds the action,
 * the hover flag and the optional chosen state. A click passes hitButton(), which asks the virtual
 * shape(), and then runs the stored action; the buttons do not change their own active, playing or
 * selected look. Their owner sets that through the setters, which return early when nothing
 * changes and otherwise ask for a repaint. Each paintEvent() then derives its colours afresh from
 * that state and the Studio palette.
 */
#include "Editor/Studio/StudioButtons.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Springs.h"
#include "Design/Tokens.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtCore/QEvent>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace vantrel {

// ---- the common button ----------------------------------------------------------------

StudioButton::StudioButton(QString name, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    setText(name);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The lambda puts off the virtual call: made directly in this constructor, shape() would be
    // StudioButton's own, and the play button's ring would not be round.
    KeyboardFocus::attach(this, [this] { return shape(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may replace this button's action while it runs.
        if (auto run = action_) run();
    });
}

void StudioButton::setChosen(std::optional<bool> chosen) {
    // The comparison is between optionals, so going from no state to false counts as a change: it
    // turns a plain button into a radio button that is off.
    if (chosen == chosen_) return;
    chosen_ = chosen;
    Accessible::checkedChanged(this);
    update();
}

QAccessible::Role StudioButton::accessibleRole() const {
    // Tests whether a state exists, not its value: an unchosen member of a group holds false and
    // is still a radio button.
    return chosen_ ? QAccessible::RadioButton : QAccessible::Button;
}

QPainterPath StudioButton::shape() const { return continuousRoundedRect(QRectF(rect()), 8); }

// Tests the centre of the pixel rather than its corner. On the 40 × 40 play button, pixel (0, 0)
// becomes (0.5, 0.5), about 27.6 from the centre and outside the radius of 20, so the click is not
// taken.
bool StudioButton::hitButton(const QPoint& pos) const { return shape().contains(QPointF(pos) + QPointF(0.5, 0.5)); }

void StudioButton::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void StudioButton::leaveEvent(QEvent* e) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void StudioButton::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(e);
}

// ---- toolbar buttons ------------------------------------------------------------------

StudioToolButton::StudioToolButton(QString symbol, QString help, std::function<void()> action, QWidget* parent)
    : StudioButton(help, std::move(action), parent), symbol_(std::move(symbol)) {
    setToolTip(help);
    setFixedSize(32, 32);
}

void StudioToolButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    // Only a button that was given a chosen state passes the change on; the others stay plain
    // buttons for screen readers. The update() below is needed for those, as setChosen() is not
    // called for them.
    if (chosen()) setChosen(active);
    update();
}

QColor StudioToolButton::foreground(const Tokens& t) const {
    // Active wins over hover here and in fill(), which keeps the icon and the plate behind it a
    // matching pair. A disabled button under the pointer stays muted.
    if (active_) return t.onAccent;
    if (hovering() && isEnabled()) return t.ink;
    return t.muted;
}

std::optional<QColor> StudioToolButton::fill(const Tokens& t) const {
    if (active_) return t.accent;
    if (hovering() && isEnabled()) return t.hover;
    return std::nullopt;
}

void StudioToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens& t = Tokens::studioPalette();
    // The opacity covers the plate and the icon alike, so a disabled active button keeps its
    // accent colours, only fainter.
    p.setOpacity(isEnabled() ? 1 : 0.3);
    if (auto f = fill(t)) {
        p.setPen(Qt::NoPen);
        p.setBrush(*f);
        p.drawPath(shape());
    }
    // A 14-point icon centred in 32 points: (32 - 14) / 2 = 9.
    SymbolIcons::paint(p, QRectF(9, 9, 14, 14), symbol_, foreground(t));
}

StudioDivider::StudioDivider(double height, QWidget* parent) : QWidget(parent), height_(height) {
    setFixedSize(1, int(height));
    Accessible::setDecorative(this);
}

void StudioDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), withOpacity(Tokens::studioPalette().line, 0.6));
}

// ---- timeline buttons -----------------------------------------------------------------

PlayButton::PlayButton(std::function<void()> action, QWidget* parent)
    : StudioButton(QStringLiteral("Play"), std::move(action), parent), hover_(this, 0) {
    setFixedSize(40, 40);
    setToolTip(QStringLiteral("Play (Space)"));
}

void PlayButton::setPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    // The text is also the accessible name, so it has to change before nameChanged() announces it;
    // likewise playing_ is set before followHelp() reads it.
    setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    followHelp();
    Accessible::nameChanged(this);
    update();
}

void PlayButton::setNothingToPlay(const QString& reason) {
    if (reason == nothingToPlay_) return;
    // The reason is kept even during playback, when the tooltip still says Pause; followHelp()
    // brings it out once playing ends.
    nothingToPlay_ = reason;
    followHelp();
    QAccessibleEvent told(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&told);
}

void PlayButton::followHelp() {
    if (playing_) setToolTip(QStringLiteral("Pause (Space)"));
    else setToolTip(nothingToPlay_.isEmpty() ? QStringLiteral("Play (Space)") : nothingToPlay_);
}

QPainterPath PlayButton::shape() const {
    QPainterPath path;
    path.addEllipse(QRectF(rect()));
    return path;
}

double PlayButton::circleOpacity() const { return 0.08 + 0.06 * std::clamp(hover_.value(), 0.0, 1.0); }

double PlayButton::hoverScale() const { return 1 + 0.05 * std::clamp(hover_.value(), 0.0, 1.0); }

void PlayButton::enterEvent(QEnterEvent* e) {
    // The base keeps the plain hover flag; the animated amount runs beside it and is what this
    // button's painting uses.
    StudioButton::enterEvent(e);
    hover_.animateTo(1, Springs::easeOut012());
}

void PlayButton::leaveEvent(QEvent* e) {
    StudioButton::leaveEvent(e);
    hover_.animateTo(0, Springs::easeOut012());
}

void PlayButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens& t = Tokens::studioPalette();
    // Press and hover multiply: a fully hovered button held down is drawn at 0.95 * 1.05 = 0.9975,
    // so pressing still visibly shrinks it.
    const double scale = (isDown() ? 0.95 : 1) * hoverScale();
    // Moves the origin to the centre before scaling and back afterwards, so the circle grows
    // evenly instead of away from its top left corner.
    p.translate(20, 20);
    p.scale(scale, scale);
    p.translate(-20, -20);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.accent, circleOpacity()));
    p.drawEllipse(QRectF(0, 0, 40, 40));
    SymbolIcons::paint(p, QRectF(13, 13, 14, 14), playing_ ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                       t.accent);
}

SpeedSegment::SpeedSegment(QString label, std::function<void()> action, QWidget* parent)
    : StudioButton(std::move(label), std::move(action), parent) {
    setFixedSize(34, 24);
    // Giving it a state at once, even false, makes it a radio button from the start; the tabs do
    // the same.
    setChosen(false);
}

void SpeedSegment::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens& t = Tokens::studioPalette();
    const QPainterPath path = continuousRoundedRect(QRectF(rect()), 6);
    if (selected()) {
        p.fillPath(path, t.card);
        p.setPen(QPen(t.line, 1));
        // No brush has been set, so this strokes the outline only. Its radius is 6 less half the
        // 1-point line.
        p.drawPath(continuousRoundedRect(strokeInset(QRectF(rect()), 1), 5.5));
    }
    p.setPen(selected() ? t.accent : hovering() ? t.ink : t.muted);
    p.setFont(DesignFonts::geistMono(10.5, QFont::DemiBold));
    p.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

// ---- property tabs --------------------------------------------------------------------

StudioTabButton::StudioTabButton(StudioTab tab, std::function<void()> action, QWidget* parent)
    : StudioButton(StudioTabs::title(tab), std::move(action), parent), tab_(tab) {
    setChosen(false);
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StudioTabButton::sizeHint() const {
    const QFontMetricsF fm(DesignFonts::manrope(12, QFont::DemiBold));
    // Icon 11, gap 6, the title and 8 to spare, rounded up: a title of 40.3 gives 65.3, so 66. The
    // font and these numbers must match paintEvent(), or titles would be cut at their preferred
    // width.
    return QSize(int(std::ceil(11 + 6 + fm.horizontalAdvance(text()) + 8)), 30);
}

void StudioTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens& t = Tokens::studioPalette();
    const QRectF r(rect());
    if (selected()) {
        // A faint shadow one point down, then the card with its outline.
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Qt::black, 0.3));
        p.drawPath(continuousRoundedRect(r.adjusted(0, 1, 0, 1), 8));
        p.setBrush(t.card);
        p.drawPath(continuousRoundedRect(r, 8));
        p.setPen(QPen(t.line, 1));
        // Without this the outline's path would be filled again with the card brush.
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(strokeInset(r, 1), 7.5));
    }
    const QColor fg = selected() ? t.accent : hovering() ? t.ink : t.muted;
    const QFont f = DesignFonts::manrope(12, QFont::DemiBold);
    const QFontMetricsF fm(f);
    // A tab narrower than its hint shortens the title; below 25 points the room is held at 0
    // rather than going negative.
    const QString title = fm.elidedText(text(), Qt::ElideRight, std::max(0.0, r.width() - 11 - 6 - 8));
    const double w = 11 + 6 + fm.horizontalAdvance(title);
    // Icon and title are centred as one block: in a tab 100 wide, a title of 43 gives w = 60 and x
    // = 20, with the text starting at 37.
    const double x = r.center().x() - w / 2;
    SymbolIcons::paint(p, QRectF(x, r.center().y() - 5.5, 11, 11), StudioTabs::symbol(tab_), fg);
    p.setFont(f);
    p.setPen(fg);
    p.drawText(QRectF(x + 17, 0, fm.horizontalAdvance(title) + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
}

}  // namespace vantrel
