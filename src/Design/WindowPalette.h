#pragma once
// The palette of a whole window for the parts Qt draws itself (scroll bars,
// menus, dialogs, tooltips, text selection), from a set of tokens: light
// under a light theme, dark under the dark preset and the Studio palette.
#include "Design/Tokens.h"

#include <QtGui/QPalette>

namespace vantrel {

QPalette windowPalette(const Tokens& t);

}  // namespace vantrel
