#pragma once
// Makes the font files shipped with Vantrel ("Manrope", "Geist Mono") usable
// by this process. Called once while the application starts, before any window
// is shown; snapshot mode calls it at its own start.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace vantrel::FontLoader {

// Registers every .ttf and .otf file (extension compared without case) found
// directly in, in this order:
//   1. <folder of the executable>/Resources/Fonts, or the build tree's
//      bin/Resources/Fonts when the program runs from elsewhere (tests);
//   2. the folder named by VANTREL_FONTS_DIR, when that variable is set.
// A folder that cannot be listed is skipped; a file the font database refuses
// (unreadable, not a font, or already registered) is skipped. Nothing is reported.
void registerBundledFonts();

// Registers the fonts of one folder the same way; used by registerBundledFonts.
void registerFontsIn(const QString& folder);

// File names (with extension) of every font registered so far, in order.
QStringList registered();

// The folder the shipped fonts are looked for in (first step above).
QString bundledFontsFolder();

}  // namespace vantrel::FontLoader
