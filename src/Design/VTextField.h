#pragma once
// Single-line text entry in a rounded, outlined box that lifts (live look) or
// lights its outline (Studio look) while it has keyboard focus. It reports each
// edit, focus changes and Return to its owner, and changes neither the text nor
// the focus on its own.
#include "Design/AnimatedValue.h"
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;

namespace vantrel {

class VTextField : public QWidget {
    Q_OBJECT
public:
    VTextField(const QString& placeholder, const QString& text, bool mono = false, double height = 30,
               QWidget* parent = nullptr);

    QString text() const;
    // Set by the owner (the other half of the two-way binding).
    void setText(const QString& text);
    void setOnTextChange(std::function<void(const QString&)> f) { onTextChange_ = std::move(f); }
    void setOnFocusChange(std::function<void(bool)> f) { onFocusChange_ = std::move(f); }
    void setOnCommit(std::function<void()> f) { onCommit_ = std::move(f); }

    bool focused() const { return focused_; }
    QLineEdit* lineEdit() const { return edit_; }
    // The box without the room kept for the focus shadow.
    QRectF boxRect() const;
    static QFont font(bool mono);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void setFocused(bool f);
    void focusLeft(Qt::FocusReason reason);
    void restyle();

    QLineEdit* edit_;
    bool mono_;
    double height_;
    bool focused_ = false;
    std::function<void(const QString&)> onTextChange_;
    std::function<void(bool)> onFocusChange_;
    std::function<void()> onCommit_;
    AnimatedValue lift_;
};

}  // namespace vantrel
