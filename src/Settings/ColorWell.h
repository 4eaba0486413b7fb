#pragma once
// A colour swatch showing a colour text; clicking it opens the shared colour
// panel, and every colour picked there is reported as "#RRGGBB". A Tab stop and,
// to screen readers, a button named by the colour it shows.
#include "Design/AccessibleControl.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

namespace vantrel {

class ColorWell : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    ColorWell(double width, double height, QWidget* parent = nullptr);
    void setColorText(const QString& text);
    QString colorText() const { return text_; }
    void setOnChange(std::function<void(const QString&)> f) { onChange_ = std::move(f); }
    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSize size_;
    QString text_;
    std::function<void(const QString&)> onChange_;
};

}  // namespace vantrel
