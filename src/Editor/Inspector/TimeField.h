#pragma once
// A small numeric field for a time in seconds ("12.50"). While it has the
// keyboard focus it shows the text being typed (its draft); otherwise the
// value it is given, with two decimals. Return and leaving the field commit
// the draft when the whole text reads as a number (a point as the decimal
// separator; a sign, an exponent, "nan" and "inf" read too), and drop it
// when it does not. Up and Down nudge by half a second from the draft (or
// the value) and commit at once. Escape puts the value back in the draft.
// A context menu or another window only borrows the focus: that is no
// leaving. The owner decides what a committed number changes; the field
// never corrects its draft while focused.
#include <QtWidgets/QLineEdit>

#include <functional>

namespace vantrel {

class TimeField : public QLineEdit {
    Q_OBJECT
public:
    using Commit = std::function<void(double)>;
    static constexpr double nudgeStep = 0.5;

    TimeField(double value, Commit commit, QWidget* parent = nullptr);

    // The value shown while the field is not being edited.
    void setValue(double value);
    double value() const { return value_; }
    bool editing() const { return editing_; }
    // "%.2f" of a value.
    static QString format(double value);

    QSize sizeHint() const override { return {62, 23}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    void commitDraft();
    void nudge(double delta);
    void restyle();

    double value_;
    Commit commit_;
    bool editing_ = false;
};

}  // namespace vantrel
