#pragma once
// The drawn pointer's sprites: the arrow, dot and ring styles and the icons of
// the other cursor shapes (I-beam, resize arrows, hands), each drawn once per
// style, shape, size and colour into a square image with the hot spot at its
// centre, and kept in a process-wide cache of 64 images.
#include "Platform/Graphics/ImageCache.h"
#include "Model/EditorEnums.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::CursorArt {

// The seven-point arrow outline in units of the cursor height, tip at the origin,
// y downward.
QPainterPath arrowOutline(double height);

// The rim colour that stands out against a fill colour (0xRRGGBB): dark grey
// for light fills, white otherwise.
QColor contrastOutline(std::uint32_t rgb);

// The sprite for a style and cursor type ("arrow" or none for the style's own
// shape), or a null image when the cursor is under 4 pixels or its canvas 8 or
// less.
QImage sprite(CursorStyle style, const std::optional<std::string>& iconType, double heightPx, std::uint32_t rgb);

ImageCache& cache();

}  // namespace vantrel::CursorArt
