#pragma once
// One saved look in the looks card: its name as a wide button that applies
// it, and a delete button that shows only while the pointer is over the row
// (or the keyboard is in it, so Tab reaches it).
#include "Design/AccessibleControl.h"
#include "Model/StyleLook.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

namespace vantrel {

class CardIconButton;

// The wide name button of a look row.
class LookApplyButton : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    LookApplyButton(const QString& name, std::function<void()> action, QWidget* parent = nullptr);
    void setLit(bool lit);
    bool lit() const { return lit_; }
    QColor fillColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return toolTip(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> action_;
    bool lit_ = false;
};

class LookRow : public QWidget {
    Q_OBJECT
public:
    LookRow(const StyleLook& look, std::function<void()> apply, std::function<void()> remove,
            QWidget* parent = nullptr);

    bool hovering() const { return hovering_; }
    // Whether the delete button shows (pointer over the row, or focus in it).
    bool deleteShown() const;
    LookApplyButton* applyButton() const { return apply_; }
    CardIconButton* deleteButton() const { return delete_; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();

    LookApplyButton* apply_;
    CardIconButton* delete_;
    bool hovering_ = false;
};

}  // namespace vantrel
