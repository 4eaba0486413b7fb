#pragma once
// A small swatch showing a colour text; pressing it opens the shared colour
// panel on that colour, and every colour picked there is reported as "#rrggbb"
// (lower-case digits). The well keeps no colour of its own: it shows the text
// its owner gives it, and the owner decides what a reported colour changes.
// Only the well opened last hears from the panel, and a well that is gone
// hears nothing more.
#include "Design/AccessibleControl.h"

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace vantrel {

class ColorWell : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    using OnChange = std::function<void(const QString&)>;

    // `width` × `height` points. The owner names it for screen readers
    // (setAccessibleName), as a user would say it: "Accent color".
    ColorWell(const QString& hex, double width, double height, OnChange onChange = {}, QWidget* parent = nullptr);

    void setColorText(const QString& hex);
    QString colorText() const { return text_; }
    void setOnChange(OnChange f) { onChange_ = std::move(f); }

    // The colour shown for a text: the text read as "#rrggbb" (white space
    // around it ignored, either case), else #f1f5f9.
    static QColor shownColor(const QString& hex);
    // What a panel colour is reported as: "#%06x" of its sRGB channels, each
    // rounded and clamped to 0…255; nothing for a colour that cannot be read.
    static std::optional<QString> reportedText(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QRectF wellRect() const { return QRectF(rect()); }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    // Without a name from its owner: the colour it shows.
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void openPanel();

    QSizeF size_;
    QString text_;
    OnChange onChange_;
};

}  // namespace vantrel
