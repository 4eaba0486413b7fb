#pragma once
// A compact menu for choosing a device: its symbol, the current device's name
// and an up-down chevron on a card surface; a click lists the devices. To screen
// readers a button named by what it chooses and the current device.
#include "Design/AccessibleControl.h"

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace vantrel {

class DeviceMenu : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    struct Item {
        std::optional<std::string> id;  // none: the system default
        QString title;
    };
    // `what` names the kind of device ("Microphone"), read before the device.
    DeviceMenu(const QString& symbol, const QString& what, QWidget* parent = nullptr);

    void setItems(std::vector<Item> items);
    const std::vector<Item>& items() const { return items_; }
    void setCurrentName(const QString& name);
    QString currentName() const { return name_; }
    void setOnPick(std::function<void(const std::optional<std::string>&)> f) { onPick_ = std::move(f); }
    // The menu of items (built afresh each time).
    QMenu* makeMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return what_ + QStringLiteral(": ") + name_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_, what_, name_;
    std::vector<Item> items_;
    std::function<void(const std::optional<std::string>&)> onPick_;
};

}  // namespace vantrel
