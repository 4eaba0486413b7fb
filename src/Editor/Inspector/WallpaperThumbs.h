#pragma once
// Small pictures of the built-in wallpapers for the background panel's tiles,
// drawn by the compositor's own wallpaper drawing (so a tile matches the
// exported video) at 160 × 88 pixels, once per run each, and kept for every
// editor window. Main thread only; a wallpaper that cannot be drawn is not
// kept, so the next request tries again.
#include "Model/EditorEnums.h"

#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <functional>

namespace vantrel::WallpaperThumbs {

inline constexpr QSizeF size{160, 88};

// The thumbnail of `id`, or a null image when it cannot be drawn.
QImage image(WallpaperID id);

// Draws the thumbnails not kept yet on a worker thread and keeps them when
// they arrive, so the first wallpaper grid finds them ready.
void prepare();

// For tests: the drawing function used (null: the compositor's), and
// forgetting every kept thumbnail.
using Drawer = std::function<QImage(WallpaperID, QSizeF)>;
void setDrawer(Drawer drawer);
void forget();

}  // namespace vantrel::WallpaperThumbs
