/*
 * Runs one reusable animation that writes each step into value_ and repaints the owner, which must
 * outlive this object.
 */
#include "Design/AnimatedValue.h"

#include <QtWidgets/QWidget>

namespace vantrel {

AnimatedValue::AnimatedValue(QWidget* owner, double initial) : owner_(owner), value_(initial), target_(initial) {}

// The animation is also a child of the owner, so the owner may have deleted it already; the
// QPointer is then null and nothing is deleted twice.
AnimatedValue::~AnimatedValue() { delete anim_.data(); }

void AnimatedValue::jumpTo(double target) {
    if (anim_) anim_->stop();
    target_ = value_ = target;
    owner_->update();
}

void AnimatedValue::animateTo(double target, const Motion& motion) {
    if (target == target_ && (!anim_ || anim_->state() != QAbstractAnimation::Running)) {
        if (value_ != target) jumpTo(target);
        return;
    }
    // Already on the way there; restarting would stretch the movement out.
    if (target == target_) return;
    if (!Springs::animationsEnabled() || motion.durationMs <= 0) {
        jumpTo(target);
        return;
    }
    target_ = target;
    if (!anim_) {
        anim_ = new QVariantAnimation(owner_);
        QObject::connect(anim_, &QVariantAnimation::valueChanged, owner_, [this](const QVariant& v) {
            value_ = v.toDouble();
            owner_->update();
        });
    }
    anim_->stop();
    // Starting from the current value means a change of target midway causes no jump.
    anim_->setStartValue(value_);
    anim_->setEndValue(target);
    anim_->setDuration(motion.durationMs);
    anim_->setEasingCurve(motion.curve);
    anim_->start();
}

}  // namespace vantrel
