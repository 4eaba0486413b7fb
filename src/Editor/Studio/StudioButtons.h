#pragma once
// The small painted buttons of the Studio layout. Each is a keyboard stop
// with a focus ring, tells screen readers its name and, where it has one, its
// chosen state, tracks the pointer for its hover look and runs its action on
// a click, Space or Return. They draw with the fixed Studio palette.
#include "Design/AccessibleControl.h"
#include "Design/AnimatedValue.h"
#include "Editor/Studio/StudioTab.h"

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace vantrel {

struct Tokens;

class StudioButton : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    StudioButton(QString name, std::function<void()> action, QWidget* parent = nullptr);
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool hovering() const { return hovering_; }
    // A chosen state for screen readers (the button is then one of a group).
    void setChosen(std::optional<bool> chosen);
    std::optional<bool> chosen() const { return chosen_; }

    QAccessible::Role accessibleRole() const override;
    QString accessibleText() const override { return text(); }
    std::optional<bool> accessibleChecked() const override { return chosen_; }

protected:
    // The rounded shape that takes clicks and carries the focus ring.
    virtual QPainterPath shape() const;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;

private:
    std::function<void()> action_;
    bool hovering_ = false;
    std::optional<bool> chosen_;
};

// The square icon button of the toolbar: 32 × 32, accent when active, the
// hover fill when lit, 30 % when disabled.
class StudioToolButton : public StudioButton {
    Q_OBJECT
public:
    StudioToolButton(QString symbol, QString help, std::function<void()> action, QWidget* parent = nullptr);
    void setActive(bool active);
    bool active() const { return active_; }
    QString symbol() const { return symbol_; }
    QSize sizeHint() const override { return {32, 32}; }
    QColor foreground(const Tokens& t) const;
    std::optional<QColor> fill(const Tokens& t) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    bool active_ = false;
};

// A 1-point vertical rule in the line colour.
class StudioDivider : public QWidget {
    Q_OBJECT
public:
    explicit StudioDivider(double height, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, int(height_)}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double height_;
};

// The round play and pause button of the timeline.
class PlayButton : public StudioButton {
    Q_OBJECT
public:
    PlayButton(std::function<void()> action, QWidget* parent = nullptr);
    void setPlaying(bool playing);
    bool playing() const { return playing_; }
    // Why pressing it plays nothing (every clip deleted), told as its help in
    // place of "Play (Space)"; empty when it plays.
    void setNothingToPlay(const QString& reason);
    QSize sizeHint() const override { return {40, 40}; }
    // How far the hover look is drawn, 0 to 1: it eases in and out over
    // 0.12 s (at once with animations off).
    double hoverAmount() const { return hover_.value(); }
    // The circle's opacity and the label's scale that amount gives.
    double circleOpacity() const;
    double hoverScale() const;

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void followHelp();

    bool playing_ = false;
    QString nothingToPlay_;
    AnimatedValue hover_;
};

// One choice of a speed group: 34 × 24, its label in accent when chosen.
class SpeedSegment : public StudioButton {
    Q_OBJECT
public:
    SpeedSegment(QString label, std::function<void()> action, QWidget* parent = nullptr);
    void setSelected(bool selected) { setChosen(selected); }
    bool selected() const { return chosen().value_or(false); }
    QSize sizeHint() const override { return {34, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// One tab of the properties column: its symbol and title, the card fill when chosen.
class StudioTabButton : public StudioButton {
    Q_OBJECT
public:
    StudioTabButton(StudioTab tab, std::function<void()> action, QWidget* parent = nullptr);
    StudioTab tab() const { return tab_; }
    void setSelected(bool selected) { setChosen(selected); }
    bool selected() const { return chosen().value_or(false); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StudioTab tab_;
};

}  // namespace vantrel
