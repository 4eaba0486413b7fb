#pragma once
// One square icon button of the stage's canvas tools: the symbol on a
// 32-point square, filled in the accent while its tool is on and in the soft
// accent while hovered, outlined in ink in both cases. Reached by Tab, with a
// ring while the keyboard brought the focus there; Space and Return press it.
#include <QtWidgets/QAbstractButton>

#include <functional>

namespace vantrel {

class ToolSquare : public QAbstractButton {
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

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void nextCheckState() override {}

private:
    QString symbol_;
    std::function<void()> action_;
    bool selected_ = false;
    bool hovering_ = false;
    bool ring_ = false;  // focus arrived from the keyboard
};

}  // namespace vantrel
