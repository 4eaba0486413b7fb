#pragma once
// The narrow column of tool buttons at the left of the classic editor, one
// per tool in the tools' order. Pressing one opens that tool (and its
// inspector panel); the selected look follows the store's tool, whoever set
// it (the rail, a key, a store operation). Drawn from the live theme.
#include "Design/AccessibleControl.h"
#include "Design/AnimatedValue.h"
#include "Editor/Store/EditorTool.h"

#include <QtWidgets/QAbstractButton>

#include <vector>

namespace vantrel {

class EditorStore;
struct Tokens;

class RailButton : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    static constexpr double buttonWidth = 52, buttonHeight = 50;

    RailButton(EditorTool tool, bool selected, std::function<void()> action, QWidget* parent = nullptr);
    EditorTool tool() const { return tool_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    bool hovering() const { return hovering_; }
    // How far the selected look is drawn, 0 to 1: a change of tool eases in
    // and out over 0.15 s (at once with animations off).
    double selectionAmount() const { return selection_.value(); }

    // The colours of the settled look.
    QColor foregroundColor(const Tokens& t) const;
    std::optional<QColor> fillColor(const Tokens& t) const;
    std::optional<QColor> outlineColor(const Tokens& t) const;
    QRectF buttonRect() const;
    // The label's font after shrinking to fit the button (never below 0.75 of 9.5 points).
    QFont labelFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // One of a group, the open tool being the chosen one.
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    QString accessibleText() const override { return text(); }
    std::optional<bool> accessibleChecked() const override { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    EditorTool tool_;
    bool selected_;
    std::function<void()> action_;
    bool hovering_ = false;
    AnimatedValue selection_;
};

class ToolRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int railWidth = 63;

    explicit ToolRail(EditorStore& store, QWidget* parent = nullptr);
    const std::vector<RailButton*>& buttons() const { return buttons_; }
    RailButton* button(EditorTool tool) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void follow();

    EditorStore& store_;
    std::vector<RailButton*> buttons_;
};

}  // namespace vantrel
