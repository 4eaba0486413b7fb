#pragma once
// Small display pieces without behaviour: a keyboard key cap, a 1-point vertical
// rule, and muted explanatory text that wraps onto as many lines as it needs.
#include "Design/AccessibleControl.h"
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

namespace vantrel {

// KeyCap and VHint are labels to screen readers; the divider is decoration.
class KeyCap : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit KeyCap(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return platformText(text_); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The label as shown on this platform: the modifier glyphs ⌘ ⌥ ⌃ ⇧ become
    // "Ctrl", "Alt", "Ctrl", "Shift" joined with "+".
    static QString platformText(const QString& text);
    static QFont font(bool studio);
    static QSizeF capSize(const QString& text, bool studio);
    // Draws the cap with its top-left corner at `origin`.
    static void paintCap(QPainter& p, const Tokens& t, QPointF origin, const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};

class VVDivider : public QWidget {
    Q_OBJECT
public:
    explicit VVDivider(double height = 20, QWidget* parent = nullptr);
    void setLength(double height);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double height_;
};

class VHint : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit VHint(const QString& text = {}, double size = 12, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return text_; }
    // The height the text needs at `width`. The size hint follows the width the
    // hint was last given, so plain box layouts grow it after one pass.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QString text_;
    double size_;
    // The wrapped height at the last width asked for (layouts ask often).
    mutable int measuredWidth_ = -1, measuredHeight_ = 0;
};

}  // namespace vantrel
