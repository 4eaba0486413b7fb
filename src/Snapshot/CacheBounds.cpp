#include "EditorEngine/Backgrounds.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotSteps.h"

namespace vantrel::SnapshotHarness {

void checkCacheBounds(ImageCache& cache, const std::function<void(QSizeF)>& draw, size_t expected) {
    cache.clear();
    for (int w = 800; w <= 1580; w += 20) draw(QSizeF(w, w * 9 / 16));
    const size_t n = cache.count();
    log("cache: " + std::to_string(n) + " wallpapers cached after 40 sizes");
    // More would grow without end; fewer would draw every frame anew.
    if (n != expected)
        fail("wallpaper cache holds " + std::to_string(n) + " entries after 40 sizes (want " +
             std::to_string(expected) + ")");
}

// Forty sizes of one wallpaper must not leave forty images behind: the cache
// is shared by the preview and every export for the life of the process. Its
// twelve places, emptied to six whenever a new image finds them full, hold
// twelve again after the fortieth.
void checkCacheBounds() {
    checkCacheBounds(
        Backgrounds::cache(), [](QSizeF size) { Backgrounds::wallpaper(WallpaperID::meshDawn, size); }, 12);
}

}  // namespace vantrel::SnapshotHarness
