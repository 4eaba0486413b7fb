#pragma once
// One named system symbol in a colour of the live theme, centred in its box.
// It stands beside words that say the same, so screen readers pass over it.
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace vantrel {

class SymbolView : public QWidget {
    Q_OBJECT
public:
    using Color = std::function<QColor(const Tokens&)>;
    // `size` is the symbol's height in points; the box is `box` wide (0: as wide as the symbol).
    SymbolView(const QString& name, double size, Color color, double box = 0, QWidget* parent = nullptr);
    void setSymbol(const QString& name);
    QString symbol() const { return name_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    double size_, box_;
    Color color_;
};

}  // namespace vantrel
