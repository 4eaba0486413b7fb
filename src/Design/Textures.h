#pragma once
// Decorative fills laid over a plain colour: a regular grid of small dots in the
// look's ink, and parallel 45-degree stripes. Neither takes clicks: they pass to
// the views beneath.
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

#include <vector>

namespace vantrel {

namespace TextureMath {
// Dot centres on a w × h canvas, row by row from the top-left, anchored at
// (spacing / 2, spacing / 2). Nothing for a spacing that is not positive.
std::vector<QPointF> dotCentres(double w, double h, double spacing);
// The x of each stripe's foot on the bottom edge; each stripe runs from (x, h)
// to (x + h, 0). Nothing for a period that is not positive.
std::vector<double> hatchStarts(double w, double h, double period);
}  // namespace TextureMath

class DotsTexture : public QWidget {
    Q_OBJECT
public:
    DotsTexture(double spacing, double opacity, double dotSize, QWidget* parent = nullptr);
    static void paintDots(QPainter& p, const QSizeF& size, const QColor& color, double spacing, double dotSize);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double spacing_, opacity_, dotSize_;
};

class HatchTexture : public QWidget {
    Q_OBJECT
public:
    HatchTexture(const QColor& color, double stripe, double period, QWidget* parent = nullptr);
    static void paintHatch(QPainter& p, const QSizeF& size, const QColor& color, double stripe, double period);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    double stripe_, period_;
};

}  // namespace vantrel
