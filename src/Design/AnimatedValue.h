#pragma once
// A number a component animates between states (a hover lift, a press scale, a
// shadow's opacity), repainting its widget on every frame. With animations
// switched off it jumps to its target.
#include "Design/Springs.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>

class QWidget;

namespace vantrel {

class AnimatedValue {
public:
    AnimatedValue(QWidget* owner, double initial);
    ~AnimatedValue();
    AnimatedValue(const AnimatedValue&) = delete;
    AnimatedValue& operator=(const AnimatedValue&) = delete;
    double value() const { return value_; }
    double target() const { return target_; }
    void animateTo(double target, const Motion& motion);
    void jumpTo(double target);

private:
    QWidget* owner_;
    double value_, target_;
    QPointer<QVariantAnimation> anim_;
};

}  // namespace vantrel
