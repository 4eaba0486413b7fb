#pragma once
// A full-width button drawn as a dashed outline around a short title: the
// looks card's "+ Save current look as preset". Under the pointer the title
// turns ink and the soft accent fills it.
#include "Design/AccessibleControl.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

namespace vantrel {

class DashedButton : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    DashedButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    bool hovering() const { return hovering_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return text(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    std::function<void()> action_;
    bool hovering_ = false;
};

}  // namespace vantrel
