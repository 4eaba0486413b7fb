/*
 * Builds the widgets and rows a content panel is assembled from, each handed back without a
 * parent, so the caller has to place it somewhere that takes it over.
 */
#include "Editor/Inspector/ToolCard.h"

#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Design/VCard.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

QWidget* panelColumn(QVBoxLayout** column) {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (column) *column = layout;
    return panel;
}

VCard* toolCard(EditorTool tool, const QString& title, double spacing) {
    auto* card = new VCard(title, std::nullopt, spacing);
    // The tint is looked up inside the callback rather than captured, so each run takes the colour
    // of the theme at that moment.
    followTheme(card, [card, tool] { card->setBand(tint(tool, Theme::shared())); });
    return card;
}

QHBoxLayout* plainRow(int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

}  // namespace vantrel
