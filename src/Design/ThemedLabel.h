#pragma once
// A line (or a wrapping paragraph) of text in one font and one colour of the
// live theme, redrawn when the theme changes. Screen readers read its text.
#include "Design/AccessibleControl.h"
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace vantrel {

class ThemedLabel : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    using Color = std::function<QColor(const Tokens&)>;

    ThemedLabel(const QString& text, const QFont& font, Color color, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setColor(Color color);
    // Wraps onto as many lines as it needs, up to `maxWidth` points wide.
    void setWrapping(bool wrap, int maxWidth = QWIDGETSIZE_MAX);
    void setAlignment(Qt::Alignment a);
    // On one line, a text too wide is first drawn smaller (down to this share
    // of its size), then cut with an ellipsis.
    void setMinimumScale(double scale);
    // On one line, lets layouts make it as narrow as they need (down to
    // nothing) before anything beside it gives up room; the text is then cut
    // with an ellipsis.
    void setShrinkable(bool shrinkable);
    // Where a one-line text too wide is cut (the end by default; the middle
    // keeps a file name's extension).
    void setElideMode(Qt::TextElideMode mode);

    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QFont font(const QString& family, double size, QFont::Weight weight);

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QFont font_;
    Color color_;
    bool wrap_ = false;
    int maxWidth_ = QWIDGETSIZE_MAX;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
    double minimumScale_ = 1;
    bool shrinkable_ = false;
    Qt::TextElideMode elide_ = Qt::ElideRight;
};

// The small label over a group of fields ("Display", "Frame rate"): Manrope 12
// regular, muted.
ThemedLabel* fieldLabel(const QString& text);
// A field's heading ("Accent color"): Manrope 12 semibold, ink.
ThemedLabel* fieldHeading(const QString& text);

// Runs `apply` now and after every change of the shared theme, as long as
// `context` lives: for components that take fixed colours (chips, card bands).
void followTheme(QObject* context, std::function<void()> apply);

}  // namespace vantrel
