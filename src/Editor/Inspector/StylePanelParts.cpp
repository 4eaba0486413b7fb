/*
 * Supplies the style panels with labels, grids and whole-number texts. Labels and grids are
 * returned without a parent, so the caller must place them in a layout or widget.
 */
#include "Editor/Inspector/StylePanelParts.h"

#include "Platform/Base/NumberFormat.h"

#include <QtWidgets/QLabel>

#include <cmath>

namespace vantrel {

QLabel* optionText(const QString& text, const QFont& font, const QMargins& margins) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(margins);
    return label;
}

ThemedLabel* mutedText(const QString& text, double size, QFont::Weight weight) {
    return new ThemedLabel(text, ThemedLabel::font(QStringLiteral("Manrope"), size, weight),
                           [](const Tokens& t) { return t.muted; });
}

QGridLayout* equalGrid(int columns, int spacing, int rowSpacing) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(spacing);
    grid->setVerticalSpacing(rowSpacing);
    for (int c = 0; c < columns; ++c) {
        grid->setColumnStretch(c, 1);
        // Reserves some width even for a column that holds no item.
        grid->setColumnMinimumWidth(c, 10);
    }
    return grid;
}

// Truncating first makes the rounding drop the fraction: 2.9 becomes 2 and not 3, and -2.9 becomes
// -2.
long long wholePart(double value) { return roundedWhole(std::trunc(value)); }

QString wholeText(double value) { return QString::number(wholePart(value)); }

}  // namespace vantrel
