#pragma once
// The selectable tile: drawn on (filled with the accent) or off, reacting to the
// pointer, dimmed when disabled, shrinking slightly while pressed. VOption wraps
// any label widget; VToggleButton draws a title, an optional symbol and an
// optional trailing note. The caller owns the on/off state.
#include "Design/AccessibleControl.h"
#include "Design/AnimatedValue.h"
#include "Design/Tokens.h"

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace vantrel {

struct OptionTileColors {
    QColor foreground, fill, border;
    double opacity = 1;
    bool operator==(const OptionTileColors&) const = default;
};
// The tile's colours under `t` (its `studio` picks the look).
OptionTileColors optionTileColors(const Tokens& t, bool isOn, bool hovered, bool enabled,
                                  std::optional<QColor> offFill);

// The tile behaviour and drawing shared by VOption and VToggleButton. To screen
// readers a tile is a radio button (one choice of several) unless made a check
// box (an on/off switch) with setAccessibleRole().
class VOptionTile : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    explicit VOptionTile(bool isOn, double radius, std::function<void()> action, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return isOn_; }
    void setRadius(double radius);
    // The radius the tile is given (VToggleButton picks it by look).
    virtual double radius() const { return radius_; }
    void setOffFill(std::optional<QColor> fill);
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool hovering() const { return hovering_; }

    // The corner radius drawn: `radius`, at most 8 under the Studio look.
    double drawnRadius() const;
    // The tile without the room kept for its hard shadow.
    QRectF tileRect() const;
    QMargins overhang() const { return QMargins(0, 0, 2, 2); }
    OptionTileColors colors() const;

    void setAccessibleRole(QAccessible::Role role) { role_ = role; }
    QAccessible::Role accessibleRole() const override { return role_; }
    std::optional<bool> accessibleChecked() const override { return isOn_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;
    // Draws the content inside `tile` in `foreground`.
    virtual void paintContent(QPainter&, const QRectF&, const Tokens&, const QColor&) {}
    virtual void stateChanged() {}

private:
    void paintTile(QPainter& p, const Tokens& t, const OptionTileColors& c);

    bool isOn_;
    double radius_;
    std::optional<QColor> offFill_;
    std::function<void()> action_;
    bool hovering_ = false;
    AnimatedValue on_;  // 0 off, 1 on: the shadow's appearance
    QAccessible::Role role_ = QAccessible::RadioButton;
};

class VOption : public VOptionTile {
    Q_OBJECT
public:
    VOption(bool isOn, double radius, std::function<void()> action, QWidget* label, QWidget* parent = nullptr);
    QWidget* label() const { return label_; }
    // The label's words: a QLabel's text, or what the label itself says.
    QString accessibleText() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void stateChanged() override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    QWidget* label_;
};

class VToggleButton : public VOptionTile {
    Q_OBJECT
public:
    struct Options {
        QString title;
        std::optional<QString> systemImage;
        std::optional<QString> trailing;
        bool centered = false;
        std::optional<QString> help;
    };
    VToggleButton(Options options, bool isOn, std::function<void()> action = {}, QWidget* parent = nullptr);
    void setOptions(Options options);
    const Options& options() const { return o_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The height a tile this wide needs: a title too long for one line wraps
    // onto more, the tile growing.
    int heightForWidth(int width) const override;

    double radius() const override { return studioChrome(this) ? 10 : 6; }
    QString accessibleText() const override { return o_.title; }

protected:
    void paintContent(QPainter&, const QRectF&, const Tokens&, const QColor&) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // The width the title has in a tile this wide, and whether it needs more lines there.
    double titleRoom(double tileWidth, bool studio) const;
    bool titleWraps(double room, bool studio) const;

    Options o_;
};

}  // namespace vantrel
