#include "Design/DesignFonts.h"

#include "Design/Fonts/FontFaces.h"

#include <QtGui/QFontDatabase>

namespace vantrel::DesignFonts {

QFont system(double size, QFont::Weight weight, bool monospaced) {
    QFont f = QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    f.setPointSizeF(FontFaces::pointSizeFor(size));
    f.setWeight(FontFaces::resolvedWeight(weight));
    return f;
}

QFont font(const QString& family, double size, QFont::Weight weight) {
    if (auto f = FontFaces::font(family, size, weight)) return *f;
    return system(size, weight, family == "Geist Mono");
}

}  // namespace vantrel::DesignFonts
