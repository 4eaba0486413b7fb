#include "EditorEngine/Backgrounds.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotSteps.h"

namespace vantrel::SnapshotHarness {

// Forty sizes of one wallpaper must not leave forty images behind: the cache
// is shared by the preview and every export for the life of the process.
void checkCacheBounds() {
    Backgrounds::cache().clear();
    for (int w = 800; w <= 1580; w += 20) Backgrounds::wallpaper(WallpaperID::meshDawn, QSizeF(w, w * 9 / 16));
    const size_t n = Backgrounds::cache().count();
    log("cache: " + std::to_string(n) + " wallpapers cached after 40 sizes");
    if (n > 12) fail("wallpaper cache grew to " + std::to_string(n) + " entries");
}

}  // namespace vantrel::SnapshotHarness
