#pragma once
// How a control that paints itself tells screen readers what it is.
//
// Qt describes its own widgets to the accessibility bus; a widget that draws
// its button, tile or slider with QPainter is only a blank rectangle to it. Such
// a control also derives from AccessibleControl and answers a few questions —
// its role, its name, whether it is checked, what Press does, its parts (the
// segments of a segmented control) and its value (a slider) — and the factory
// installed by Accessible::install() turns the answers into the interface the
// bus reads.
//
// The same factory leaves decorative widgets (a symbol beside a text, the brand
// mark, the focus ring) out of the tree, and makes every top-level window a
// frame named by its title.
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QAccessible>

#include <optional>

class QWidget;

namespace vantrel {

class AccessibleControl {
public:
    // One part of a control that has several (a segment), exposed as a child.
    struct Part {
        QAccessible::Role role = QAccessible::RadioButton;
        QString name;
        std::optional<bool> checked;
        QRectF rect;  // in the control's coordinates
    };
    // The value of a control that sets a number.
    struct Range {
        double value = 0, minimum = 0, maximum = 0, step = 0;
    };

    AccessibleControl();
    virtual ~AccessibleControl() = default;

    virtual QAccessible::Role accessibleRole() const = 0;
    // The name when the widget has no accessibleName(): the words it shows, or
    // its help text. Never the identifier of the symbol it draws.
    virtual QString accessibleText() const { return {}; }
    // Checked or not, for a control with an on/off or chosen state.
    virtual std::optional<bool> accessibleChecked() const { return std::nullopt; }
    // Whether Press does anything, and what (by default: a button's click).
    virtual bool accessiblePressable() const;
    virtual void accessiblePress();
    // Parts, exposed as children before any child widget.
    virtual int accessiblePartCount() const { return 0; }
    virtual Part accessiblePart(int) const { return {}; }
    virtual void pressAccessiblePart(int) {}
    // The value, for a control that sets a number.
    virtual std::optional<Range> accessibleRange() const { return std::nullopt; }
    virtual void setAccessibleValue(double) {}
    // The value as the user reads it ("50 %"); empty: the number.
    virtual QString accessibleValueText() const { return {}; }
};

namespace Accessible {

// Installs the factory (once; a QApplication must exist). Every AccessibleControl
// installs it when made; the program also does at start, before any window.
void install();

// A decorative widget (and what it holds) is left out of the tree.
void setDecorative(QWidget* widget, bool decorative = true);
bool isDecorative(const QWidget* widget);

// Tell screen readers about a change they cannot see in the widget itself.
void checkedChanged(QWidget* control);
void partCheckedChanged(QWidget* control, int part);
void valueChanged(QWidget* control, double value);
void nameChanged(QWidget* control);

// "1 recording", "2 recordings", "0 recordings".
QString countText(qint64 n, const QString& one, const QString& many);

}  // namespace Accessible

}  // namespace vantrel
