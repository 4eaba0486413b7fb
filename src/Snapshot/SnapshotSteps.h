#pragma once
// The steps of a snapshot run, in the order the run calls them. Each records
// its own failures (SnapshotHarness::fail) and returns normally; none ends the
// run. Main thread only.
#include "Model/Session.h"
#include "Platform/Graphics/ImageCache.h"

#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <cstddef>
#include <filesystem>
#include <functional>

namespace vantrel::SnapshotHarness {

// Two more library folders beside the synthetic recording, holding links to
// its movies and a copy of its metadata, so the library lists three
// recordings; then the shared library list is reloaded.
void addLibraryCopies(const Session& session, const std::filesystem::path& library);

// Opens the editor's live view on the recording, plays it while resizing its
// window and fails when resident memory grows by more than 900 MB.
void checkLiveEditorMemory(const Session& session);

// Timeline, output clock, audio, music, blending and canvas engines against
// the values they must produce for fixed inputs.
void checkEngine();

// Seven finished output frames of the recording, each with one edit, as PNGs.
void renderCompositorFrames(const Session& session);

// The application's windows in many states, as PNGs.
void renderWindows(const Session& session);

// The recording exported to MP4 and GIF and measured, and the editor's
// playback plan of the same edit checked against the output clock.
void runExports(const Session& session);

// A live take through the capture program named by VANTREL_RECORDER.
void runRecording();

// The wallpaper cache stays bounded after 40 sizes.
void checkCacheBounds();
// The same with any cache that `draw` fills, one image per size it is
// given: it must end with exactly `expected` images.
void checkCacheBounds(ImageCache& cache, const std::function<void(QSizeF)>& draw, size_t expected);

// The red byte (0-255) of `image` scaled down to one pixel; -1 when it
// cannot be drawn.
int firstPixelRed(const QImage& image);

}  // namespace vantrel::SnapshotHarness
