#pragma once
// The colours a view draws with: a snapshot of the live theme, or the fixed dark
// Studio palette for views inside the Studio editor. The Studio look is chosen by
// the "studioChrome" flag, inherited down the widget tree.
#include <QtGui/QColor>

class QWidget;

namespace vantrel {

struct Tokens {
    QColor ink, paper, card, cream, muted, shadow, onAccent, accent, accentDeep, accentSoft, lilac, lilacSoft, mint,
        mintSoft, rose, roseSoft, indigo, indigoSoft, amberSoft, danger, success, record;
    QColor line;   // outlines
    QColor hover;  // hovered fills
    QColor well;   // recessed fills
    bool studio = false;
    bool isDark = false;

    bool operator==(const Tokens&) const = default;

    // The current Theme::shared(); widgets repaint on Theme::changed().
    static Tokens live();
    // The fixed, blue-accented dark palette of the Studio editor.
    static const Tokens& studioPalette();

    // Colours of the Studio timeline only.
    static QColor studioSplit();
    static QColor studioPlayhead();
    static QColor studioPlayheadEcho();
    static QColor studioTrim();
};

class Theme;
Tokens tokensOf(const Theme& theme);

// The Studio look flag: a widget reads it from its nearest ancestor (or itself)
// that sets it; false when none does.
bool studioChrome(const QWidget* widget);
// Sets the flag for `widget`; the widget and its subtree get a
// studioChromeChangeEvent() and relayout and repaint in the new look.
void setStudioChrome(QWidget* widget, bool on);
// The event type sent to a subtree whose look changed.
int studioChromeChangeEvent();

// Tokens::studioPalette() under studioChrome, else Tokens::live().
Tokens tokensFor(const QWidget* widget);

// Repaints `widget` whenever the shared theme changes.
void repaintOnThemeChange(QWidget* widget);

// `c` with its opacity multiplied by `opacity`.
QColor withOpacity(QColor c, double opacity);

}  // namespace vantrel
