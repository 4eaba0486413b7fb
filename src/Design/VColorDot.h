#pragma once
// Clickable samples for picking a look: a 24-point colour disc, and a rounded
// tile showing any preview (a colour, a gradient, an image, or a painter of the
// caller's). Both grow a little under the pointer and ring the selected sample.
// To screen readers each is a radio button, checked while selected.
#include "Design/AccessibleControl.h"
#include "Design/AnimatedValue.h"
#include "Design/Tokens.h"

#include <QtGui/QBrush>
#include <QtWidgets/QAbstractButton>

#include <functional>

namespace vantrel {

class VColorDot : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    VColorDot(const QColor& color, bool selected, std::function<void()> action = {}, QWidget* parent = nullptr);
    void setColor(const QColor& c);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool hovering() const { return hovering_; }
    // 1.1 while hovered and not selected, else 1 (the end state of the animation).
    double targetScale() const;
    // The 24-point dot inside the room kept for its ring.
    QRectF dotRect() const;
    QSize sizeHint() const override { return {30, 30}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    // Without an accessible name, the colour's code ("#FF7A1A").
    QString accessibleText() const override;
    std::optional<bool> accessibleChecked() const override { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QColor color_;
    bool selected_;
    std::function<void()> action_;
    bool hovering_ = false;
    AnimatedValue scale_;
};

class VSwatchTile : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    VSwatchTile(const QString& name, bool selected, double height, Painter fill, std::function<void()> action = {},
                QWidget* parent = nullptr);
    // A tile whose preview is a brush (a colour, a gradient in 0…1 bounding mode, a texture).
    static Painter brushFill(const QBrush& brush);
    // A tile whose preview is an image, filling the tile.
    static Painter imageFill(const QImage& image);

    void setSelected(bool selected);
    bool selected() const { return selected_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool hovering() const { return hovering_; }
    double targetScale() const { return selected_ || hovering_ ? 1.05 : 1.0; }
    double cornerRadius() const { return studioChrome(this) ? 8 : 6; }
    // The tile itself, centred in the room kept for its rings and growth.
    QRectF tileRect() const;
    // Room kept on each side of a tile `extent` wide (or high): the selection
    // ring reaches 3 points out and the tile grows by 5 % of its size, so the
    // room grows with the tile.
    static double roomAround(double extent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    QString accessibleText() const override { return name_; }
    std::optional<bool> accessibleChecked() const override { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString name_;
    bool selected_;
    double height_;
    Painter fill_;
    std::function<void()> action_;
    bool hovering_ = false;
    AnimatedValue scale_, caption_;
};

}  // namespace vantrel
