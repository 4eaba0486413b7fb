#include "Design/DesignFonts.h"

#include "Design/Fonts/FontFaces.h"

namespace vantrel::DesignFonts {

QFont system(double size, QFont::Weight weight, bool monospaced) {
    return FontFaces::systemFont(size, weight, monospaced);
}

QFont font(const QString& family, double size, QFont::Weight weight) {
    QFont f = FontFaces::fontOrSystem(family, size, weight);
    // The shipped families lack a few symbols the views show (✂ ♪ ⌫ and
    // some arrows); DejaVu Sans has them all, so it comes right after the
    // family instead of whatever the system would pick.
    f.setFamilies({f.family(), QStringLiteral("DejaVu Sans")});
    return f;
}

}  // namespace vantrel::DesignFonts
