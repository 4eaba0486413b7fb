#pragma once
// A system symbol drawn at a point size in a colour of the current look (the
// tokens of wherever it is shown), centred in its frame. Pure decoration: it
// stands beside words that say the same, so screen readers pass over it.
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace vantrel {

class SymbolGlyph : public QWidget {
    Q_OBJECT
public:
    using Color = std::function<QColor(const Tokens&)>;

    // `size` is the square the symbol is fitted into (its point size); `width`
    // the frame it is centred in (0: the square). The frame is as tall as the
    // square.
    SymbolGlyph(const QString& name, double size, Color color, double width = 0, QWidget* parent = nullptr);
    // The same in a frame `frame` large (each side 0: the square's).
    SymbolGlyph(const QString& name, double size, Color color, QSizeF frame, QWidget* parent = nullptr);
    // A frame as tall as a line of text set at `size` (1.2 × size), `width`
    // wide (0: as wide as it is tall): for a symbol leading a line of words.
    static QSizeF lineFrame(double size, double width = 0);

    void setSymbol(const QString& name);
    QString symbol() const { return name_; }
    void setColor(Color color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    double size_;
    QSizeF frame_;
    Color color_;
};

}  // namespace vantrel
