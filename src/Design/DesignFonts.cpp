#include "Design/DesignFonts.h"

#include "Design/Fonts/FontFaces.h"

namespace vantrel::DesignFonts {

QFont system(double size, QFont::Weight weight, bool monospaced) {
    return FontFaces::systemFont(size, weight, monospaced);
}

QFont font(const QString& family, double size, QFont::Weight weight) {
    return FontFaces::fontOrSystem(family, size, weight);
}

}  // namespace vantrel::DesignFonts
