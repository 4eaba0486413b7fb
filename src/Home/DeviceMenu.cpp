/*
 * Paints a button with the current device's name and pops up a menu of the stored items on a
 * click. A pick only passes the item's id to onPick_; the name shown stays as it is until the
 * owner calls setCurrentName.
 */
#include "Home/DeviceMenu.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

#include <cmath>

namespace vantrel {

namespace {
QFont labelFont() { return DesignFonts::manrope(12, QFont::Medium); }
}  // namespace

DeviceMenu::DeviceMenu(const QString& symbol, const QString& what, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), what_(what) {
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()), 6); });
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] { makeMenu()->popup(mapToGlobal(QPoint(0, height()))); });
}

void DeviceMenu::setItems(std::vector<Item> items) { items_ = std::move(items); }

void DeviceMenu::setCurrentName(const QString& name) {
    if (name == name_) return;
    // Set before the notice below, because accessibleText() builds its answer from name_.
    name_ = name;
    Accessible::nameChanged(this);
    update();
}

QMenu* DeviceMenu::makeMenu() {
    auto* menu = new QMenu(this);
    // popup() returns while the menu is still open, so the menu deletes itself on closing;
    // otherwise each click would leave another child on the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Item& item : items_) {
        // Copied into the action, so setItems may replace items_ while the menu is open.
        const auto id = item.id;
        menu->addAction(item.title, this, [this, id] {
            if (onPick_) onPick_(id);
        });
    }
    return menu;
}

QSize DeviceMenu::sizeHint() const {
    const QFontMetricsF fm(labelFont());
    // Padding, symbol, gap, name, gap, chevron, padding: a name 80 wide asks for 142.
    return {int(std::ceil(12 + 16 + 6 + fm.horizontalAdvance(name_) + 6 + 10 + 12)), 32};
}

QSize DeviceMenu::minimumSizeHint() const { return {120, 32}; }

void DeviceMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    paintCardSurface(p, t, rect(), 6);
    const QRectF r = QRectF(rect()).adjusted(12, 0, -12, 0);
    SymbolIcons::paint(p, QRectF(r.left(), r.center().y() - 7, 16, 14), symbol_, t.ink);
    SymbolIcons::paint(p, QRectF(r.right() - 10, r.center().y() - 5, 10, 10), QStringLiteral("chevron.up.chevron.down"),
                       t.ink);
    // Leaves out symbol and gap (22) on the left, gap and chevron (16) on the right. At the
    // minimum width of 120 the padding leaves 96, and the name gets 58.
    const QRectF text(r.left() + 22, 0, r.width() - 22 - 16, height());
    p.setFont(labelFont());
    p.setPen(t.ink);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(labelFont()).elidedText(name_, Qt::ElideRight, text.width()));
}

}  // namespace vantrel
