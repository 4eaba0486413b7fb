#pragma once
// What the windows around a take share: a frameless tool window above the
// others that never takes the keyboard focus from the application being
// recorded, painted see-through where a compositing manager runs and cut to
// its outline (a window shape) where none does, since a see-through window
// would then paint black. Also: which screen shows a recorded display.
#include "Model/DisplayInfo.h"

#include <QtCore/QRect>
#include <QtGui/QRegion>

#include <optional>

class QScreen;
class QWidget;

namespace vantrel::FloatingWindow {

enum class Input { normal, passThrough };

// Makes `w` a floating, never-focused tool window. With `passThrough` every
// click goes to the window beneath (an empty input shape).
void setUp(QWidget* w, Input input = Input::normal);

// Whether see-through windows are composited on this display. True off X11.
bool hasCompositor();

// Cuts `w` to `outline` when nothing composites see-through windows.
void applyOutline(QWidget* w, const QRegion& outline);

// The screen showing `display`: the one whose output name gives its
// identifier, else the one with its rectangle; failing both (or without a
// display) the primary screen, which may be none.
QScreen* screenFor(const std::optional<DisplayInfo>& display);

}  // namespace vantrel::FloatingWindow
