/*
 * Paints the editor's column of tool buttons and keeps their selected look in step with the store.
 * A click runs the button's action, which only asks the store to change tool; the look changes
 * when toolChanged reaches follow(), which hands each button its new state. From there
 * setSelected() starts an animated amount between 0 and 1, and paintEvent() blends fill, outline,
 * shadow and text colour by it. The store is held by reference and captured by pointer in the
 * actions, so it must outlive the rail.
 */
#include "Editor/Views/ToolRail.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/LayoutRoom.h"
#include "Design/Shapes.h"
#include "Design/Springs.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"
#include "Editor/Store/EditorStore.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QFontMetricsF>
#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {
constexpr double kRadius = 6;
constexpr double kIcon = 16;
constexpr double kLabelSize = 9.5;
constexpr double kMinimumScale = 0.75;
// A change of tool eases the selected look in and out.
const Motion kToolChange{QEasingCurve(QEasingCurve::OutQuad), 150};
// Room for the hard shadow of the selected button, right and below.
const QMargins kRoom(0, 0, 2, 2);

QString labelText(EditorTool tool) { return QString::fromUtf8(std::string(label(tool)).c_str()); }

// `from` moved towards `to` by `amount`, transparency included.
QColor towards(const QColor& from, const QColor& to, double amount) {
    // The ends return the exact input colours, so rounding in the blend can't shift a settled
    // look. Between them each channel moves linearly: alpha 0 towards alpha 1 by 0.25 gives 0.25.
    if (amount <= 0) return from;
    if (amount >= 1) return to;
    auto lerp = [amount](float x, float y) { return float(double(x) + (double(y) - double(x)) * amount); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}
}  // namespace

// The animated amount starts at its settled value, so a button created as selected is drawn that
// way at once instead of easing in.
RailButton::RailButton(EditorTool tool, bool selected, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent),
      tool_(tool),
      selected_(selected),
      action_(std::move(action)),
      selection_(this, selected ? 1 : 0) {
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(buttonRect(), kRadius); });
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    keepRoomOutsideLayout(this, kRoom);
    const QString name = labelText(tool);
    setText(name);
    setToolTip(name);
    repaintOnThemeChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

void RailButton::setSelected(bool selected) {
    // follow() calls this on every button at each change, so those whose state stays the same must
    // leave here, without a notice or a new animation.
    if (selected == selected_) return;
    // Set before the notice below, because accessibleChecked() reads this field.
    selected_ = selected;
    Accessible::checkedChanged(this);
    selection_.animateTo(selected ? 1 : 0, kToolChange);
    update();
}

// paintEvent() does its own blending and does not call this or the two functions after it, so a
// change of colour has to be made in both places.
QColor RailButton::foregroundColor(const Tokens& t) const { return selected_ ? t.onAccent : t.ink; }

std::optional<QColor> RailButton::fillColor(const Tokens& t) const {
    if (selected_) return t.accent;
    if (hovering_) return t.accentSoft;
    return std::nullopt;
}

std::optional<QColor> RailButton::outlineColor(const Tokens& t) const {
    if (selected_ || hovering_) return t.ink;
    return std::nullopt;
}

QRectF RailButton::buttonRect() const { return shapeRect(this, kRoom); }

QFont RailButton::labelFont() const {
    QFont f = DesignFonts::manrope(kLabelSize, QFont::Bold);
    const double w = QFontMetricsF(f).horizontalAdvance(text());
    const double room = buttonWidth - 4;  // a little air on each side
    // With 48 points of room, a label 60 wide is scaled by 0.8 to 7.6 points. One 80 wide would
    // need 0.6, stops at 0.75, and is left for paintEvent() to elide.
    if (w > room) {
        const double scale = std::max(kMinimumScale, room / w);
        f.setPointSizeF(f.pointSizeF() * scale);
    }
    return f;
}

QSize RailButton::sizeHint() const {
    return QSize(int(buttonWidth) + kRoom.left() + kRoom.right(), int(buttonHeight) + kRoom.top() + kRoom.bottom());
}

// The widget is larger than the button by the shadow's room, and a press on that strip must not
// count as a click.
bool RailButton::hitButton(const QPoint& pos) const { return buttonRect().contains(pos); }

void RailButton::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void RailButton::leaveEvent(QEvent* e) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void RailButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r = buttonRect();
    // The selected look blended over the unselected one by how far the
    // change of tool has eased.
    const double a = std::clamp(selection_.value(), 0.0, 1.0);
    paintPopShadow(p, t, r, 2, kRadius, a > 0, a);
    // The unhovered start is the accent at zero opacity, not plain transparent black, so that only
    // the opacity changes during the blend and no dark tint shows halfway.
    const QColor rest = hovering_ ? t.accentSoft : withOpacity(t.accent, 0);
    const QColor fill = towards(rest, t.accent, a);
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(continuousRoundedRect(r, kRadius));
    }
    // Hovering gives the full outline at once; otherwise it fades with the selection.
    const double outline = hovering_ ? 1.0 : a;
    if (outline > 0) paintInkBorder(p, t, r, kRadius, withOpacity(t.ink, outline), 1);

    // Icon (in an 18-point frame) over the label, 4 points apart, centred.
    const QColor fg = towards(t.ink, t.onAccent, a);
    const QFont f = labelFont();
    const QFontMetricsF fm(f);
    const double labelH = fm.height();
    const double total = 18 + 4 + labelH;
    const double top = r.center().y() - total / 2;
    const double cx = r.center().x();
    // The 16-point icon sits 1 point down in its 18-point frame, which centres it there.
    SymbolIcons::paint(p, QRectF(cx - kIcon / 2, top + 1, kIcon, kIcon),
                       QString::fromUtf8(std::string(symbol(tool_)).c_str()), fg);
    p.setFont(f);
    p.setPen(fg);
    const QRectF textBox(r.left() + 2, top + 18 + 4, r.width() - 4, labelH);
    p.drawText(textBox, Qt::AlignHCenter | Qt::AlignVCenter, fm.elidedText(text(), Qt::ElideRight, textBox.width()));
}

ToolRail::ToolRail(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setFixedWidth(railWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    repaintOnThemeChange(this);
    auto* column = new QVBoxLayout(this);
    // The trailing rule takes the last point of the width.
    column->setContentsMargins(0, 12, 1, 12);
    column->setSpacing(6);
    EditorStore* s = &store_;
    for (EditorTool tool : allCases<EditorTool>()) {
        // The rail owns the buttons as their parent; buttons_ only points to them.
        auto* b = new RailButton(
            tool, tool == store.tool(), [s, tool] { s->setTool(tool); }, this);
        column->addWidget(b, 0, Qt::AlignHCenter);
        buttons_.push_back(b);
    }
    column->addStretch(1);
    connect(&store_, &EditorStore::toolChanged, this, [this] { follow(); });
}

RailButton* ToolRail::button(EditorTool tool) const {
    for (auto* b : buttons_)
        if (b->tool() == tool) return b;
    return nullptr;
}

void ToolRail::follow() {
    for (auto* b : buttons_) b->setSelected(b->tool() == store_.tool());
}

void ToolRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    p.fillRect(rect(), t.card);
    p.fillRect(QRect(width() - 1, 0, 1, height()), t.ink);
}

}  // namespace vantrel
