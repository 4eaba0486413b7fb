#pragma once
// Every application window takes its look from the theme: the paper colour
// behind it and a light or dark palette for the parts Qt draws itself (menus,
// dialogs, scroll bars). The dark palette goes with the Vezar Dark preset.
class QWidget;

namespace vantrel {

class Theme;

namespace WindowStyle {

void apply(QWidget* window);
// The application's own palette (menus, message boxes, file dialogs).
void applyToApplication();
// Moves a window to the middle of the primary screen.
void centerOnScreen(QWidget* window);
// Whether windows draw dark under the current theme.
bool isDark(const Theme& theme);

}  // namespace WindowStyle
}  // namespace vantrel
