#pragma once
// A system symbol drawn at a point size in a colour of the current look (the
// tokens of wherever it is shown). Pure decoration: screen readers read the
// words beside it.
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace vantrel {

class SymbolGlyph : public QWidget {
    Q_OBJECT
public:
    using Color = std::function<QColor(const Tokens&)>;

    // `box` is the square the symbol is fitted into (its point size); `width`
    // the frame it is centred in (0: the box).
    SymbolGlyph(const QString& name, double box, Color color, double width = 0, QWidget* parent = nullptr);

    void setSymbol(const QString& name);
    QString symbol() const { return name_; }
    void setColor(Color color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    double box_, width_;
    Color color_;
};

}  // namespace vantrel
