#pragma once
// The full-width action of an inspector card ("Get the transcript", "Run AI
// edit"): an optional symbol and a title centred in a 42-point-high rounded
// button. `soft` gives it the soft accent at rest; `active` fills it with the
// accent, sets its text on the accent and shows the hard shadow. Disabled, it
// is drawn at half opacity and neither highlights nor reacts.
#include "Design/AccessibleControl.h"

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace vantrel {

struct Tokens;

class InspectorAction : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    struct Options {
        QString title;
        std::optional<QString> systemImage;
        bool active = false;
        bool bold = false;
        bool soft = false;
    };
    static constexpr double height = 42;

    explicit InspectorAction(Options options, std::function<void()> action = {}, QWidget* parent = nullptr);

    // Changes what the action shows; its accessible name follows the title.
    void setOptions(Options options);
    const Options& options() const { return o_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool hovering() const { return hovering_; }

    // Fill and text colour for the current state under `t`.
    QColor fillColor(const Tokens& t) const;
    QColor foregroundColor(const Tokens& t) const;
    // The rounded button, without the room kept for its shadow.
    QRectF buttonRect() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return o_.title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Options o_;
    std::function<void()> action_;
    bool hovering_ = false;
};

}  // namespace vantrel
