#pragma once
// One square icon button of the stage's canvas tools: the symbol on a
// 32-point square, filled in the accent while its tool is on and in the soft
// accent while hovered, outlined in ink in both cases. A keyboard stop that
// Space and Return press; a screen reader hears its name and, for a tool that
// can be on, whether it is.
#include "Design/AccessibleControl.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

namespace vantrel {

class ToolSquare : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    static constexpr int kSide = 32;
    static constexpr double kSymbolSize = 14, kRadius = 4;

    // `name` is what a screen reader says; `help` the tooltip. A square that
    // can be selected tells its state as checked.
    ToolSquare(QString symbol, QString name, QString help, bool selectable, std::function<void()> action,
               QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return selected_; }
    bool hovering() const { return hovering_; }
    const QString& symbol() const { return symbol_; }

    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // A selectable square is one of the stage's modes: a radio button.
    QAccessible::Role accessibleRole() const override {
        return selectable_ ? QAccessible::RadioButton : QAccessible::Button;
    }
    QString accessibleText() const override { return name_; }
    std::optional<bool> accessibleChecked() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString symbol_, name_;
    bool selectable_;
    std::function<void()> action_;
    bool selected_ = false;
    bool hovering_ = false;
};

}  // namespace vantrel
