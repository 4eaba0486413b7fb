#pragma once
// Small pieces the style panels (background, frame, zoom, cursor, webcam)
// build from: option labels, muted captions, grids of equal columns, and the
// whole numbers they show.
#include "Design/ThemedLabel.h"

#include <QtCore/QMargins>
#include <QtGui/QFont>
#include <QtWidgets/QGridLayout>

class QLabel;

namespace vantrel {

// The label of an option tile: `text` in `font`, centred, padded by `margins`;
// the tile colours it.
QLabel* optionText(const QString& text, const QFont& font, const QMargins& margins);

// A caption in the muted colour ("Colors", "Wallpapers").
ThemedLabel* mutedText(const QString& text, double size, QFont::Weight weight);

// A grid of `columns` equal columns, `spacing` apart across and `rowSpacing` down.
QGridLayout* equalGrid(int columns, int spacing, int rowSpacing);

// Whole numbers as the panels show them, for any stored value (an edited
// project file may hold anything): the fraction dropped, not-a-number as 0,
// values beyond the range of a whole number at its ends.
long long wholePart(double value);
QString wholeText(double value);

}  // namespace vantrel
