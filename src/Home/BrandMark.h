#pragma once
// Vantrel's mark: an accent rounded square with an ink ring and dot, on a hard
// shadow. Any size; the home window's top bar uses 30 points.
#include <QtWidgets/QWidget>

namespace vantrel {

class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(double size, QWidget* parent = nullptr);
    double markSize() const { return size_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws the mark with its square's top-left corner at `origin`.
    static void paint(QPainter& p, QPointF origin, double size, const struct Tokens& t);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double size_;
};

}  // namespace vantrel
