#pragma once
// The hint at the top of the stage that says what the next click does while a
// modal tool is on: a capsule in ink while cropping, in the accent in the zoom
// modes. A new hint fades in sliding down from the stage's top edge while the
// old one leaves the same way; clicks pass through to the canvas.
//
// The classic look is a bold filled capsule with a hard shadow in the live
// theme; the Studio look a quieter one in the fixed dark palette: accent text
// on the card colour, or white on translucent black while cropping, each with
// a faint border and no shadow.
//
// The widget spans from the top of the stage area to below the pill, so the
// slide stays inside it and a change repaints only this strip.
#include "Design/AccessibleControl.h"
#include "Design/AnimatedValue.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace vantrel {

class StageHintPill : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    // Room above the pill, padding around its text, its shadow's offset.
    static constexpr double kTop = 24, kPadX = 16, kPadY = 6, kShadow = 2;
    static constexpr int kDurationMs = 150;

    enum class Look { classic, studio };

    explicit StageHintPill(Look look = Look::classic, QWidget* parent = nullptr);

    // The hint, and whether it is the crop mode's (ink) or a zoom mode's (accent).
    void setHint(std::optional<QString> text, bool crop);
    const std::optional<QString>& text() const { return current_.text; }
    // The pill's own size for `text` (without the room above or the shadow).
    static QSizeF pillSize(const QString& text, Look look = Look::classic);
    // The hard shadow's offset in this look.
    double shadow() const { return look_ == Look::classic ? kShadow : 0; }
    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return current_.text.value_or(QString()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Shown {
        std::optional<QString> text;
        bool crop = false;
    };
    void paintPill(QPainter& p, const Shown& shown, double progress);

    Look look_;
    Shown current_, leaving_;
    AnimatedValue in_, out_;
};

}  // namespace vantrel
