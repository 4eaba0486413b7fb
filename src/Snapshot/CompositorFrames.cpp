// Seven finished output frames of the synthetic recording, drawn straight by
// the compositor: the automatic zoom on a click, gradient and wallpaper
// backgrounds, a dark window frame, a pattern with a white pointer, a vertical
// output that follows the pointer, a caption with the ring pointer, and a
// cropped square output.
#include "EditorEngine/FrameRenderer.h"
#include "Export/Exporter.h"
#include "Platform/Media/FrameGrabber.h"
#include "Snapshot/SnapshotCapture.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotSteps.h"
#include "Snapshot/SnapshotText.h"
#include "Timeline/AutoZoom.h"
#include "Timeline/FollowPath.h"
#include "Timeline/PointerPaths.h"
#include "Timeline/SmoothedPath.h"

#include <cmath>
#include <functional>

namespace vantrel::SnapshotHarness {

namespace {

// The edit runs on a fresh copy of the shared settings, so a shot states only what differs from
// them.
struct Shot {
    std::string name;
    double time;
    std::function<void(EditorSettings&)> edit;
};

// Five of the seven shots clear the zoom markers, so that the automatic zoom does not hide what
// they are meant to show. The first and the fifth keep them. Times are seconds in the recording.
std::vector<Shot> shots() {
    return {
        {"frame-1-default-zoomed-click", 3.55, [](EditorSettings&) {}},
        {"frame-2-sunset-padded", 1.0,
         [](EditorSettings& s) {
             s.zoomMarkers.clear();
             s.backgroundType = BackgroundType::gradient;
             s.gradientFrom = "#ff7e5f";
             s.gradientTo = "#feb47b";
             s.gradientAngle = 135;
             s.padding = 12;
         }},
        {"frame-3-aurora-macos-dark", 1.7,
         [](EditorSettings& s) {
             s.zoomMarkers.clear();
             s.backgroundType = BackgroundType::wallpaper;
             s.wallpaperId = WallpaperID::aurora;
             s.windowFrame = WindowFrame::macosDark;
             s.padding = 10;
         }},
        {"frame-4-dawn-dots-white-cursor", 3.42,
         [](EditorSettings& s) {
             s.zoomMarkers.clear();
             s.backgroundType = BackgroundType::wallpaper;
             s.wallpaperId = WallpaperID::meshDawn;
             s.backgroundPattern = PatternKind::dots;
             s.cursorColor = "#ffffff";
             s.padding = 10;
         }},
        {"frame-5-vertical-follow", 7.4,
         [](EditorSettings& s) {
             s.aspectRatio = AspectRatio::vertical;
             // This flag sends renderCompositorFrames into its follow path branch, and the
             // vertical aspect above gives that branch its target shape.
             s.cursorFollow = true;
             s.backgroundType = BackgroundType::gradient;
             s.gradientFrom = "#0f172a";
             s.gradientTo = "#4c1d95";
             s.padding = 6;
         }},
        {"frame-6-captions-coral-ring", 10.9,
         [](EditorSettings& s) {
             s.zoomMarkers.clear();
             s.backgroundType = BackgroundType::wallpaper;
             s.wallpaperId = WallpaperID::glowCoral;
             s.cursorStyle = CursorStyle::ring;
             s.padding = 8;
             // The caption runs from 10 to 12 s, so it is on screen at the shot's time of 10.9.
             s.captions = {CaptionSegment{"c1", 10.0, 12.0, "Typing the commit message", std::nullopt}};
         }},
        {"frame-7-cropped-square", 4.0,
         [](EditorSettings& s) {
             s.zoomMarkers.clear();
             // The values are fractions of the source picture: left, top, width and height. This
             // keeps half the width and six tenths of the height.
             s.crop = CropRect{0.2, 0.1, 0.5, 0.6};
             s.aspectRatio = AspectRatio::square;
             s.backgroundType = BackgroundType::gradient;
             s.gradientFrom = "#f97316";
             s.gradientTo = "#fbbf24";
             s.padding = 8;
         }},
    };
}

}  // namespace

// Markers and the smoothed pointer path depend only on the recording, so they are worked out once
// and shared. Each shot then gets its own settings and renderer. A shot that fails is reported and
// skipped, and the rest are still drawn.
void renderCompositorFrames(const Session& session) {
    using SnapshotText::format;
    const VantrelMeta& meta = session.meta;
    // Key and scroll times are optional in the recording's data; when absent they count as empty
    // lists.
    const auto markers = generateAutoZoomMarkers(
        meta.clickTimestamps, meta.clickPositions, meta.keyTimestamps.value_or(std::vector<double>{}),
        meta.scrollTimestamps.value_or(std::vector<double>{}), meta.cursorPositions, meta.duration, 1.5);
    std::string line = "auto-zoom markers: " + std::to_string(markers.size()) + " ";
    for (size_t i = 0; i < markers.size(); ++i) {
        const ZoomMarker& m = markers[i];
        // Prints start time, length, zoom amount and centre, so [2.0+1.5 ×1.80 @0.50,0.40] is a
        // marker that starts at 2 s and lasts 1.5 s.
        line += (i ? " " : "") + format("[%.1f+%.1f ×%.2f @%.2f,%.2f]", m.time, m.duration, m.amount, m.x, m.y);
    }
    log(line);
    // The frames are still drawn after this, only without a zoom.
    if (markers.empty()) fail("auto-zoom produced no markers");

    EditorSettings base;
    base.zoomMarkers = markers;
    base.cursorSmoothing = CursorPresetName::smooth;
    base.trimEnd = meta.duration;
    base.autoZoomEnabled = true;
    base.syntheticCursor = true;

    // Uses the same preset as the base settings above. Change the two together, or the path handed
    // to the renderer no longer matches its settings.
    const SmoothedPath smoothed = computeSmoothedPath(meta.cursorPositions, CursorPresetName::smooth);
    // Every frame is the exact frame shown at its time: times on a 1/600 s grid.
    auto grabber = FrameGrabber::open((session.directory / meta.video).string());

    for (const Shot& shot : shots()) {
        EditorSettings settings = base;
        shot.edit(settings);
        FrameRenderer renderer(meta, settings);
        renderer.setSmoothedPath(smoothed);
        if (settings.cursorFollow) {
            // An aspect setting without a fixed target shape gives nothing here, and the renderer
            // then gets no follow path.
            if (const auto target = outputAspect(settings.aspectRatio)) {
                const CropRect crop = renderer.userCrop();
                // Shape of the cropped picture in pixels. A 1440 by 900 source cropped to 0.5 by
                // 0.6 gives 720 / 540 = 1.33. The floor of 1 keeps an empty crop or height from
                // dividing by zero.
                const double videoAspect = (crop.width * meta.width) / std::max(crop.height * meta.height, 1.0);
                const auto [ax, ay] = followAnchor(settings);
                // The follow path is computed from the recorded pointer positions, not from the
                // smoothed path.
                renderer.setFollowPath(computeFollowPath(meta.cursorPositions, videoAspect, *target, ax, ay));
            }
        }
        std::optional<VideoFrame> frame;
        // Rounding takes off the small floating point error of a decimal time: 3.55 s becomes
        // exactly step 2130 of 600 a second.
        if (grabber) frame = grabber.value()->frameAt(std::round(shot.time * 600) / 600);
        // A video that did not open ends up here as well, so each shot then reports its own
        // missing frame.
        if (!frame || frame->image.isNull()) {
            fail("decode frame at " + SnapshotText::number(shot.time));
            continue;
        }
        const CanvasDims dims = renderer.dims(Exporter::baseSize(settings.exportResolution));
        const QImage& out = renderer.render(frame->image, nullptr, shot.time, dims);
        // The canvas size is held as floating point, so it is cut to whole pixels before it is
        // compared with the image.
        if (out.isNull() || out.width() != int(dims.canvasW) || out.height() != int(dims.canvasH)) {
            fail("render " + shot.name);
            continue;
        }
        // The renderer returns a reference, and copy() makes an image with pixels of its own to
        // hand over.
        writePNG(out.copy(), shot.name);
    }
}

}  // namespace vantrel::SnapshotHarness
