#pragma once
// Fonts for the components: the shipped family when FontFaces has it, else the
// system font of the same size and weight (its fixed-pitch face for "Geist Mono"),
// with "DejaVu Sans" for the symbols the family lacks.
#include <QtCore/QString>
#include <QtGui/QFont>

namespace vantrel::DesignFonts {

QFont font(const QString& family, double size, QFont::Weight weight);
inline QFont manrope(double size, QFont::Weight weight) { return font("Manrope", size, weight); }
inline QFont geistMono(double size, QFont::Weight weight) { return font("Geist Mono", size, weight); }
// The system font at a design size (symbols are sized with it).
QFont system(double size, QFont::Weight weight, bool monospaced = false);

}  // namespace vantrel::DesignFonts
