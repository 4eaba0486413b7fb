#pragma once
// A small icon button for rows and cards (delete, duplicate, transcribe
// again): a symbol centred in a 22-point square. Muted at rest; under the
// pointer it turns ink on the soft accent, or the danger colour on a faint
// danger fill when it removes something; `active` fills it with the accent.
#include "Design/AccessibleControl.h"

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace vantrel {

struct Tokens;

class CardIconButton : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    struct Options {
        QString symbol;
        bool active = false;
        bool danger = false;
        QString help;  // the tooltip, and the name screen readers read
    };
    static constexpr double side = 22;

    explicit CardIconButton(Options options, std::function<void()> action = {}, QWidget* parent = nullptr);

    void setOptions(Options options);
    const Options& options() const { return o_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool hovering() const { return hovering_; }

    QColor iconColor(const Tokens& t) const;
    // None: no fill.
    std::optional<QColor> fillColor(const Tokens& t) const;
    QRectF buttonRect() const { return QRectF(rect()); }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return o_.help; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Options o_;
    std::function<void()> action_;
    bool hovering_ = false;
};

}  // namespace vantrel
