// The look of the edit: crop mode, the webcam bubble's place, saved looks,
// backgrounds and the music track.
#include "Editor/Store/EditorStore.h"

#include "Editor/Playback/PreviewAudio.h"
#include "EditorEngine/FrameRenderer.h"
#include "EditorEngine/SettingsCanvas.h"
#include "Platform/Core/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

// ---- crop -------------------------------------------------------------------------------

void EditorStore::startCrop() {
    setAddingZoom(false);
    setAimingIndex(std::nullopt);
    setTool(EditorTool::frame);
    // Begins with the crop in force, or with a centred rectangle that leaves 5% free on each side.
    // Its values are fractions of the whole frame, and the edit itself does not change until
    // applyCrop.
    setCropRect(settings_.crop.value_or(CropRect{0.05, 0.05, 0.9, 0.9}));
    setCropping(true);
}

void EditorStore::applyCrop() {
    // A rectangle narrower or lower than 2% of the frame is dropped: crop mode still ends, but the
    // edit keeps the crop it had.
    if (cropRect_.width >= 0.02 && cropRect_.height >= 0.02) {
        const CropRect rect = cropRect_;
        edit([&](EditorSettings& s) { s.crop = rect; });
    }
    setCropping(false);
}

void EditorStore::resetCrop() {
    edit([](EditorSettings& s) { s.crop.reset(); });
}

void EditorStore::setCropLock(CropAspectLock lock) {
    // The lock is stored before the switch, so choosing `free` is recorded too, although it leaves
    // the rectangle as it is.
    assign(cropLock_, lock, &EditorStore::cropLockChanged);
    const double source = sourceAspect(session_.meta.width, session_.meta.height);
    double aspect = 0;
    switch (lock) {
        case CropAspectLock::free: return;
        case CropAspectLock::original: aspect = source; break;
        case CropAspectLock::wide: aspect = 16.0 / 9; break;
        case CropAspectLock::square: aspect = 1; break;
        case CropAspectLock::vertical: aspect = 0.5625; break;
        case CropAspectLock::classic: aspect = 4.0 / 3; break;
    }
    // The rectangle's sides are fractions of the source, so the wanted aspect is divided by the
    // source's own. A square on a 16:9 source needs 1 / 1.778 = 0.5625: the width fraction must be
    // 0.5625 of the height fraction.
    setCropRect(fit(cropRect_, aspect / source));
}

double EditorStore::sourceAspect(int width, int height) {
    // Sizes of zero or below count as 1, so the result is above zero and can be divided by.
    return (width < 1 ? 1.0 : double(width)) / (height < 2 ? 1.0 : double(height));
}

// Gives the rectangle the ratio w / h = r by shortening whichever side is too long, about the same
// centre where there is room. With r = 0.5625, a 0.9 by 0.9 rectangle becomes 0.50625 by 0.9.
CropRect EditorStore::fit(const CropRect& rect, double r) {
    auto shape = [r](double w, double h) { return w / h > r ? std::pair{h * r, h} : std::pair{w, w / r}; };
    auto [w1, h1] = shape(rect.width, rect.height);
    // Clamping a side can upset the ratio, so the shape is taken a second time. The ratio wins
    // over the minimum: with r = 0.5625, sides of 0.05625 by 0.1 are clamped to 0.08 by 0.1 and
    // then come back to 0.05625 by 0.1.
    auto [w, h] = shape(std::clamp(w1, 0.08, 1.0), std::clamp(h1, 0.08, 1.0));
    const double cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
    // The old centre is kept unless the rectangle would leave the frame, and then it slides back
    // in: a centre at 0.95 with a width of 0.5 asks for x = 0.7 and gets 0.5.
    return CropRect{std::max(0.0, std::min(cx - w / 2, 1 - w)), std::max(0.0, std::min(cy - h / 2, 1 - h)), w, h};
}

// ---- webcam -----------------------------------------------------------------------------

CanvasGeometry::Point EditorStore::webcamCornerCenter(const EditorSettings& s, WebcamCorner corner) const {
    // Canvas geometry alone: no renderer, no copy of the recording's pointer
    // samples, so the webcam panel can ask for every corner on each step of
    // its Size slider.
    const CanvasDims d = SettingsCanvas::dims(s, double(session_.meta.width), double(session_.meta.height), 1920);
    return SettingsCanvas::cornerCenter(s, d, corner);
}

// Stores the corner and also its centre as explicit coordinates, which take precedence over the
// corner in isWebcamPresetActive.
void EditorStore::setWebcamPreset(WebcamCorner corner) {
    const auto centre = webcamCornerCenter(settings_, corner);
    edit([&](EditorSettings& s) {
        s.webcamPosition = corner;
        s.webcamX = centre.x;
        s.webcamY = centre.y;
    });
}

// Compares where the bubble stands, not which corner is stored: one dragged onto a corner counts
// as that preset, and one dragged away from its corner no longer does. Each axis may differ by
// less than 0.004.
bool EditorStore::isWebcamPresetActive(WebcamCorner corner) const {
    const auto target = webcamCornerCenter(settings_, corner);
    const auto& s = settings_;
    std::optional<CanvasGeometry::Point> own;
    // Needed only when a coordinate is missing from the edit, and worked out at most once even
    // when both are.
    auto ownCentre = [&] {
        if (!own) own = webcamCornerCenter(s, s.webcamPosition);
        return *own;
    };
    const double x = s.webcamX ? *s.webcamX : ownCentre().x;
    const double y = s.webcamY ? *s.webcamY : ownCentre().y;
    return std::abs(x - target.x) < 0.004 && std::abs(y - target.y) < 0.004;
}

void EditorStore::moveWebcam(double x, double y) {
    // A NaN would pass through std::clamp unchanged, and ProjectEncoder refuses to encode an edit
    // that holds a number that is not finite.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    editLive([&](EditorSettings& s) {
        s.webcamX = std::clamp(x, 0.0, 1.0);
        s.webcamY = std::clamp(y, 0.0, 1.0);
    });
}

// ---- looks ------------------------------------------------------------------------------

namespace {

SettingsStore& storeOf(SettingsStore* given) { return given ? *given : SettingsStore::shared(); }

// Trims both ends only, so spaces inside a name stay. Text made of nothing else becomes empty,
// which saveLook takes as no name and ignores.
void trimSpacesAndTabs(std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return text.clear();
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void EditorStore::saveLook(const std::string& name) {
    std::string trimmed = name;
    trimSpacesAndTabs(trimmed);
    if (trimmed.empty()) return;
    StyleLook look(trimmed, settings_);
    auto looks = looks_;
    looks.push_back(look);
    assign(looks_, std::move(looks), &EditorStore::looksChanged);
    StyleLook::saveAll({look}, storeOf(services_.settingsStore));
}

void EditorStore::applyLook(const StyleLook& look) {
    edit([&](EditorSettings& s) { look.applyTo(s); });
}

void EditorStore::deleteLook(const StyleLook& look) {
    const std::string id = look.id;  // `look` may be one of the list's own elements
    auto looks = looks_;
    std::erase_if(looks, [&](const StyleLook& l) { return l.id == id; });
    assign(looks_, std::move(looks), &EditorStore::looksChanged);
    StyleLook::remove(id, storeOf(services_.settingsStore));
}

// ---- backgrounds ------------------------------------------------------------------------

namespace {

// A background shows only around the video: with no margin at all it gets one.
void ensurePadding(EditorSettings& s, double padding) {
    // The test is for exactly zero, so a padding of 1 stays 1 and is not raised to the given
    // value.
    if (s.padding == 0) s.padding = padding;
}

}  // namespace

void EditorStore::applyBackgroundPreset(const BackgroundPreset& preset) {
    // The solid colour and the gradient are both filled in whatever the preset's type, so no
    // colour of the previous background is left in these fields.
    edit([&](EditorSettings& s) {
        s.backgroundType = preset.type;
        s.backgroundColor = preset.from;
        s.gradientFrom = preset.from;
        s.gradientTo = preset.to;
        s.gradientAngle = preset.angle;
        ensurePadding(s, 8);
    });
}

void EditorStore::applyWallpaper(WallpaperID id) {
    edit([&](EditorSettings& s) {
        s.backgroundType = BackgroundType::wallpaper;
        s.wallpaperId = id;
        ensurePadding(s, 10);
    });
}

void EditorStore::setCustomColor(const std::string& hex) {
    edit([&](EditorSettings& s) {
        s.backgroundType = BackgroundType::solid;
        // With all three equal, a later setGradientEnd that gives one end finds this colour at the
        // other.
        s.backgroundColor = s.gradientFrom = s.gradientTo = hex;
        ensurePadding(s, 8);
    });
}

// An end that is not given keeps its colour, but the background turns into a gradient either way.
// The start colour is also written to the solid colour, so the two stay in step.
void EditorStore::setGradientEnd(std::optional<std::string> from, std::optional<std::string> to) {
    edit([&](EditorSettings& s) {
        s.backgroundType = BackgroundType::gradient;
        if (from) s.gradientFrom = s.backgroundColor = *from;
        if (to) s.gradientTo = *to;
        ensurePadding(s, 8);
    });
}

// ---- music ------------------------------------------------------------------------------

void EditorStore::pickMusic(MusicTrack track) {
    // While playing, the new track (or none) plays from the playhead with the
    // edit (the change reaction restarts the preview's sounds); while paused
    // a track is auditioned.
    const bool changed = track != settings_.musicTrack;
    edit([track](EditorSettings& s) { s.musicTrack = track; });
    if (isPlaying_) {
        // Picking the same track again leaves the edit as it was, so there is no change to react
        // to and the sound is started here instead.
        if (!changed) startAudio(currentTime_);
    } else if (track == MusicTrack::none) {
        previewAudio_->stopAudition();
    } else {
        previewAudio_->audition(track, settings_.musicVolume);
    }
}

}  // namespace vantrel
