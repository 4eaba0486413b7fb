#pragma once
// Small text elements: the chip (a label with an optional symbol on a capsule,
// or a small rounded rectangle in the Studio look), the selectable chip button,
// and the upper-case, letter-spaced caption over groups of controls.
#include "Design/AccessibleControl.h"
#include "Design/Tokens.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace vantrel {

struct ChipStyle {
    QString text;
    std::optional<QString> systemImage;
    std::optional<QColor> fill;  // none: `well`
    bool mono = false;
    double height = 24;
    std::optional<QColor> tint;  // text colour; Studio outline colour
};

namespace Chip {
QFont font(bool mono, bool studio);
QSizeF size(const ChipStyle& s, bool studio);
void paint(QPainter& p, const Tokens& t, const QRectF& rect, const ChipStyle& s);
}  // namespace Chip

// A label to screen readers: its text (or its accessible name, for a chip whose
// text alone says too little, such as a bare count).
class VChip : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit VChip(ChipStyle style, QWidget* parent = nullptr);
    void setStyle(ChipStyle style);
    const ChipStyle& chipStyle() const { return s_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return s_.text; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ChipStyle s_;
};

// One of several choices (a radio button to screen readers), checked while selected.
class VChipButton : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    VChipButton(const QString& text, bool selected, std::function<void()> action = {}, bool mono = false,
                double height = 28, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool hovering() const { return hovering_; }
    // The chip's fill and tint for the current state.
    ChipStyle currentStyle() const;
    // The chip as drawn, centred in the widget.
    QRectF chipRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    QString accessibleText() const override { return text_; }
    std::optional<bool> accessibleChecked() const override { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString text_;
    bool selected_, mono_;
    double height_;
    std::function<void()> action_;
    bool hovering_ = false;
};

// A label to screen readers, read as written (not upper-cased).
class VLabel : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit VLabel(const QString& text, double size = 10, std::optional<QColor> color = std::nullopt,
                    QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static QFont font(double size, bool studio);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    double size_;
    std::optional<QColor> color_;
};

}  // namespace vantrel
