#pragma once
// The push button of the whole application: optional symbol, title and key hint
// in a row. Live look: outlined and flat, it lifts up and to the left on hover
// over a hard shadow. Studio look: borderless and rounded, shrinking slightly
// while pressed.
#include "Design/AccessibleControl.h"
#include "Design/AnimatedValue.h"
#include "Design/Tokens.h"

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace vantrel {

enum class VButtonVariant { white, ink, accent, soft, rose, ghost };
enum class VButtonSize { xs, sm, md, lg };

// The live-look label font of a size: Manrope bold 13, 14, 15, 16.
QFont buttonFont(VButtonSize size);

struct VButtonColors {
    QColor foreground, background, border;
    bool operator==(const VButtonColors&) const = default;
};
// The colours of a variant under `t` (whose `studio` selects the look); `lit` is
// hovered and enabled.
VButtonColors buttonColors(VButtonVariant variant, const Tokens& t, bool lit);

struct VButtonMetrics {
    double height = 0;
    double padding = 0;  // horizontal, each side
    QSizeF iconOnlyFrame;
    double fontSize = 0;
    QFont::Weight weight = QFont::Bold;
};
VButtonMetrics buttonMetrics(VButtonSize size, bool studio);

class VBtn : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> title;
        std::optional<QString> systemImage;
        std::optional<QString> kbd;
        VButtonVariant variant = VButtonVariant::white;
        VButtonSize size = VButtonSize::sm;
        bool fullWidth = false;
        std::optional<QString> help;
    };

    explicit VBtn(Options options, std::function<void()> action = {}, QWidget* parent = nullptr);

    void setOptions(Options options);
    const Options& options() const { return o_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    bool iconOnly() const { return !o_.title && !o_.kbd; }
    bool hovering() const { return hovering_; }
    bool lifted() const;
    // The button's own rectangle at rest, without the room kept for the lift.
    // Layouts see only this rectangle; the room lies outside the layout cell.
    QRectF frameRect() const;
    QMargins overhang() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    // The title, else the help text: an icon-only button is named by what it does.
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent*) override;

private:
    void keepRoomOutsideLayout();
    void refreshState();
    void paintBody(QPainter& p, const Tokens& t);
    QSizeF contentSize(const Tokens& t) const;

    Options o_;
    std::function<void()> action_;
    bool hovering_ = false;
    AnimatedValue lift_;   // 0 at rest, 1 lifted
    AnimatedValue press_;  // 0 at rest, 1 pressed (Studio scale)
};

}  // namespace vantrel
