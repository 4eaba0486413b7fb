#pragma once
// The building blocks every content panel starts from: the panel itself (a
// column of cards 16 points apart) and a card banded with its tool's soft
// colour, which comes from the live theme under the Studio look too.
#include "Editor/Store/EditorTool.h"

#include <QtCore/QString>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace vantrel {

class VCard;

// A panel widget whose layout stacks cards; `column` receives its layout.
QWidget* panelColumn(QVBoxLayout** column);

// A card titled `title`, banded with `tool`'s tint, its children `spacing` apart.
VCard* toolCard(EditorTool tool, const QString& title, double spacing);

// A horizontal row without margins, for the rows inside cards.
QHBoxLayout* plainRow(int spacing);

}  // namespace vantrel
