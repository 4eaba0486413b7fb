#pragma once
// A small fixed-size picture beside words that say the same thing: silent for
// screen readers, drawn antialiased in the look of the window it sits in, and
// drawn again whenever the look changes.
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

class QPainter;

namespace vantrel {

class Ornament : public QWidget {
public:
    explicit Ornament(QSize size, QWidget* parent = nullptr);

protected:
    // Draws the picture into rect().
    virtual void paint(QPainter& p, const Tokens& t) = 0;

private:
    void paintEvent(QPaintEvent*) final;
};

}  // namespace vantrel
