#pragma once
// The design system's slider: a horizontal track with a round thumb dragged (or
// clicked, or moved with the arrow keys) to set a number in a closed range,
// optionally snapped to a step counted from the lower bound. VSliderRow puts a
// caption and a formatted value above one.
#include "Design/AccessibleControl.h"
#include "Design/AnimatedValue.h"
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace vantrel {

namespace SliderMath {
// Thumb diameter: 18 in the live look, 14 in the Studio look.
inline double thumbDiameter(bool studio) { return studio ? 14 : 18; }
// The value fraction 0…1 of `value` (clamped; not-a-number counts as 0).
double fraction(double value, double lower, double upper);
// The value a pointer at `x` (0 at the slider's leading edge) sets on a slider
// `width` wide: the thumb centre follows the pointer, then the step snaps
// (halves away from zero, counted from `lower`) and the result is clamped.
double valueAt(double x, double width, double thumb, double lower, double upper, std::optional<double> step);
// Snaps and clamps `v` as a drag does.
double snap(double v, double lower, double upper, std::optional<double> step);
}  // namespace SliderMath

// To screen readers a slider with its value, range and step; its value text is
// what the caller formats (a slider row passes its own).
class VSlider : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    VSlider(double value, double lower, double upper, std::optional<double> step = std::nullopt,
            QWidget* parent = nullptr);
    // A drag still going ends here, so its owner closes what it opened.
    ~VSlider() override;

    double value() const { return value_; }
    // Set by the owner; the slider never changes it on its own except by user input.
    void setValue(double value);
    void setRange(double lower, double upper);
    void setStep(std::optional<double> step) { step_ = step; }
    double lower() const { return lower_; }
    double upper() const { return upper_; }

    // Told every value the user sets (every drag change, every key press).
    void setOnChange(std::function<void(double)> f) { onChange_ = std::move(f); }
    // Told true when a drag (or key press) starts and false when it ends.
    void setOnEditingChanged(std::function<void(bool)> f) { onEditingChanged_ = std::move(f); }

    bool dragging() const { return dragging_; }
    bool hovering() const { return hovering_; }
    // The 22-point-high area the slider lays out in; the rest is room for the
    // thumb's growth and shadow.
    QRectF frameRect() const;
    // The thumb's leading-edge offset from the frame's leading edge.
    double thumbOffset() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setValueText(const QString& text) { valueText_ = text; }
    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    std::optional<Range> accessibleRange() const override;
    // A value set by a screen reader is one whole edit, snapped like a drag.
    void setAccessibleValue(double v) override;
    QString accessibleValueText() const override { return valueText_; }

signals:
    void valueEdited(double value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void hideEvent(QHideEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void write(double v);
    // Ends the drag, if any, wherever its release went.
    void endDrag();
    void dragTo(double xInWidget);
    void setDragging(bool d);

    double value_, lower_, upper_;
    std::optional<double> step_;
    std::function<void(double)> onChange_;
    std::function<void(bool)> onEditingChanged_;
    bool dragging_ = false, hovering_ = false;
    AnimatedValue grow_;  // 0 rest, 1 hovered or dragging
    QString valueText_;
};

class VSliderRow : public QWidget {
    Q_OBJECT
public:
    VSliderRow(const QString& label, const QString& valueText, double value, double lower, double upper,
               std::optional<double> step = std::nullopt, QWidget* parent = nullptr);
    VSlider* slider() const { return slider_; }
    void setValueText(const QString& text);
    QString valueText() const { return valueText_; }

private:
    QString label_, valueText_;
    VSlider* slider_;
    QWidget* header_;
};

}  // namespace vantrel
