#pragma once
// The procedural images behind and above the recorded video: the built-in
// wallpapers, the patterns laid over any background, and the window bar drawn
// above the video. Each is drawn once into a premultiplied ARGB32 image (top-left
// origin) and kept in one shared cache of twelve images, so a compositor asking
// for the same background every frame gets the same image back. A null image
// means "nothing": the caller leaves that layer out.
#include "Platform/Graphics/ImageCache.h"
#include "Model/EditorEnums.h"
#include "Model/RGB.h"

#include <QImage>
#include <QSizeF>

namespace vantrel::Backgrounds {

QImage wallpaper(WallpaperID id, QSizeF size);
// The pattern's marks on a transparent ground, inked dark on a light base and
// light on a dark one.
QImage pattern(PatternKind kind, double opacity, RGB base, QSizeF size);
// A title bar with three coloured circles; the top corners are curved.
QImage windowBar(double width, double height, bool dark, double topRadius);

// The colour the patterns lie on for each wallpaper.
RGB wallpaperBase(WallpaperID id);

ImageCache& cache();

}  // namespace vantrel::Backgrounds
