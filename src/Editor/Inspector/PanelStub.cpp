/*
 * Builds a plain panel holding one titled card, whose band is set through followTheme so that it
 * can track the theme; the context goes unused.
 */
#include "Editor/Inspector/PanelStub.h"

#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Design/VCard.h"

#include <QtWidgets/QVBoxLayout>

namespace vantrel {

QWidget* makePanelStub(EditorTool tool, const PanelContext&) {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const std::string_view name = label(tool);
    // The size is passed along because a string_view need not end in a null.
    auto* card = new VCard(QString::fromUtf8(name.data(), qsizetype(name.size())));
    followTheme(card, [card, tool] { card->setBand(tint(tool, Theme::shared())); });
    column->addWidget(card);
    return panel;
}

}  // namespace vantrel
