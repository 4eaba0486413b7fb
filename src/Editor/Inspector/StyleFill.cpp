/*
 * Reads stored colour texts through RGB, using the fallback when parsing yields nothing, and fills
 * boxes with the brush that backgroundGradient makes for that same box.
 */
#include "Editor/Inspector/StyleFill.h"

#include "Design/ColorText.h"
#include "EditorEngine/BackgroundGradient.h"
#include "Model/RGB.h"

#include <QtGui/QPainter>

namespace vantrel {

QColor storedColor(std::string_view text, unsigned fallback) {
    const auto rgb = RGB::fromHex(text);
    return rgbColor(rgb ? rgb->value : fallback);
}

void fillGradient(QPainter& p, const QRectF& box, const QColor& from, const QColor& to, double angle) {
    p.fillRect(box, backgroundGradient(box, from, to, angle));
}

}  // namespace vantrel
