/*
 * Reads a recording folder's edit settings from JSON and writes them back. load() fetches the
 * file's bytes, parses them and lets fromJson() fill a default-constructed object, gathering a
 * note for what had to be repaired. Those notes decide the status, and unless the load was
 * flawless the original bytes are copied aside. save() takes the opposite way through to_json(),
 * whose keys must match the ones fromJson() reads.
 */
#include "Model/EditorSettings.h"

#include "Model/JsonFile.h"
#include "Model/LenientRead.h"
#include "Platform/Base/AtomicFile.h"

#include <cmath>
#include <system_error>

namespace vantrel {

namespace {

// Adapter handed to readEach(), so that OverlayItem::fromJson() gets the repairs list and can
// report problems inside a single overlay.
OverlayItem readOverlay(const Json& j, std::vector<std::string>* repairs) { return OverlayItem::fromJson(j, repairs); }

}  // namespace

// Starts from the defaults and reads the fields over them one by one. A document that is not an
// object is refused with a DecodeError, since there would be no fields to look up.
EditorSettings EditorSettings::fromJson(const Json& j, std::vector<std::string>* repairs) {
    if (!j.is_object()) throw DecodeError("the project is not a JSON object");
    EditorSettings s;
    LenientRead::Reader r(j, repairs);
    r.read("backgroundColor", s.backgroundColor);
    r.read("backgroundType", s.backgroundType);
    r.read("gradientAngle", s.gradientAngle);
    r.read("gradientFrom", s.gradientFrom);
    r.read("gradientTo", s.gradientTo);
    r.read("wallpaperId", s.wallpaperId);
    r.read("padding", s.padding);
    r.read("borderRadius", s.borderRadius);
    r.read("webcamEnabled", s.webcamEnabled);
    r.read("webcamPosition", s.webcamPosition);
    r.read("webcamSize", s.webcamSize);
    r.read("webcamShape", s.webcamShape);
    r.read("webcamX", s.webcamX);
    r.read("webcamY", s.webcamY);
    r.readEach("zoomMarkers", s.zoomMarkers);
    r.read("zoomAmount", s.zoomAmount);
    r.read("cursorSmoothing", s.cursorSmoothing);
    r.read("exportResolution", s.exportResolution);
    r.read("exportFormat", s.exportFormat);
    r.read("aspectRatio", s.aspectRatio);
    r.read("cursorFollow", s.cursorFollow);
    r.read("cursorAnchor", s.cursorAnchor);
    r.read("cursorAnchorX", s.cursorAnchorX);
    r.read("cursorAnchorY", s.cursorAnchorY);
    r.read("watermarkEnabled", s.watermarkEnabled);
    r.readEach("captions", s.captions);
    r.read("trimStart", s.trimStart);
    r.read("trimEnd", s.trimEnd);
    r.read("autoZoomEnabled", s.autoZoomEnabled);
    r.read("syntheticCursor", s.syntheticCursor);
    r.read("cursorScale", s.cursorScale);
    r.read("cursorStyle", s.cursorStyle);
    r.read("cursorColor", s.cursorColor);
    r.read("cursorPlayfulness", s.cursorPlayfulness);
    r.read("clickSoundsEnabled", s.clickSoundsEnabled);
    r.read("crop", s.crop);
    r.read("backgroundPattern", s.backgroundPattern);
    r.read("backgroundPatternOpacity", s.backgroundPatternOpacity);
    r.read("windowFrame", s.windowFrame);
    // The range test applies only when read() reports success. Writing it as !(speed > 0) instead
    // of speed <= 0 also catches NaN. A stored 0 or -2 becomes 1, and the note makes load() report
    // the project as repaired.
    if (r.read("playbackSpeed", s.playbackSpeed) && !(s.playbackSpeed > 0)) {
        // A speed of zero or below would stretch the output without end.
        r.note("playbackSpeed", "not above zero");
        s.playbackSpeed = 1;
    }
    r.read("musicTrack", s.musicTrack);
    r.read("musicVolume", s.musicVolume);
    r.readEach("cutPoints", s.cutPoints);
    r.readEach("removedRanges", s.removedRanges);
    r.read("captionLook", s.captionLook);
    r.read("captionHighlight", s.captionHighlight);
    r.readEach("overlays", s.overlays, &readOverlay);
    // Handled outside the reader because OverlayStyle::fromJson() takes the repairs list itself. A
    // missing or null style keeps the default without a note; a value of another kind, such as a
    // text, keeps the default and is noted.
    if (auto it = j.find("overlayStyle"); it != j.end() && !it->is_null()) {
        if (it->is_object()) s.overlayStyle = OverlayStyle::fromJson(*it, repairs);
        else r.note("overlayStyle", "not an object");
    }
    r.readEach("speedRanges", s.speedRanges);
    r.read("musicDucking", s.musicDucking);
    r.read("loudnessNormalize", s.loudnessNormalize);
    r.read("transitionSounds", s.transitionSounds);
    r.read("micVolume", s.micVolume);
    r.read("systemVolume", s.systemVolume);
    return s;
}

// Lets the JSON library convert settings directly. No repairs list is passed, so callers who need
// to know what was repaired must use fromJson().
void from_json(const Json& j, EditorSettings& s) { s = EditorSettings::fromJson(j); }

// Replaces whatever j held. Fields with a default are written even when unchanged, while the
// optional ones (webcamX, webcamY, crop, captionHighlight) get a key only when set. A new setting
// needs a line both here and in fromJson(), or it is lost between save and load.
void to_json(Json& j, const EditorSettings& s) {
    j = Json::object();
    j["backgroundColor"] = s.backgroundColor;
    j["backgroundType"] = s.backgroundType;
    j["gradientAngle"] = s.gradientAngle;
    j["gradientFrom"] = s.gradientFrom;
    j["gradientTo"] = s.gradientTo;
    j["wallpaperId"] = s.wallpaperId;
    j["padding"] = s.padding;
    j["borderRadius"] = s.borderRadius;
    j["webcamEnabled"] = s.webcamEnabled;
    j["webcamPosition"] = s.webcamPosition;
    j["webcamSize"] = s.webcamSize;
    j["webcamShape"] = s.webcamShape;
    if (s.webcamX) j["webcamX"] = *s.webcamX;
    if (s.webcamY) j["webcamY"] = *s.webcamY;
    j["zoomMarkers"] = s.zoomMarkers;
    j["zoomAmount"] = s.zoomAmount;
    j["cursorSmoothing"] = s.cursorSmoothing;
    j["exportResolution"] = s.exportResolution;
    j["exportFormat"] = s.exportFormat;
    j["aspectRatio"] = s.aspectRatio;
    j["cursorFollow"] = s.cursorFollow;
    j["cursorAnchor"] = s.cursorAnchor;
    j["cursorAnchorX"] = s.cursorAnchorX;
    j["cursorAnchorY"] = s.cursorAnchorY;
    j["watermarkEnabled"] = s.watermarkEnabled;
    j["captions"] = s.captions;
    j["trimStart"] = s.trimStart;
    j["trimEnd"] = s.trimEnd;
    j["autoZoomEnabled"] = s.autoZoomEnabled;
    j["syntheticCursor"] = s.syntheticCursor;
    j["cursorScale"] = s.cursorScale;
    j["cursorStyle"] = s.cursorStyle;
    j["cursorColor"] = s.cursorColor;
    j["cursorPlayfulness"] = s.cursorPlayfulness;
    j["clickSoundsEnabled"] = s.clickSoundsEnabled;
    if (s.crop) j["crop"] = *s.crop;
    j["backgroundPattern"] = s.backgroundPattern;
    j["backgroundPatternOpacity"] = s.backgroundPatternOpacity;
    j["windowFrame"] = s.windowFrame;
    j["playbackSpeed"] = s.playbackSpeed;
    j["musicTrack"] = s.musicTrack;
    j["musicVolume"] = s.musicVolume;
    j["cutPoints"] = s.cutPoints;
    j["removedRanges"] = s.removedRanges;
    j["captionLook"] = s.captionLook;
    if (s.captionHighlight) j["captionHighlight"] = *s.captionHighlight;
    j["overlays"] = s.overlays;
    j["overlayStyle"] = s.overlayStyle;
    j["speedRanges"] = s.speedRanges;
    j["musicDucking"] = s.musicDucking;
    j["loudnessNormalize"] = s.loudnessNormalize;
    j["transitionSounds"] = s.transitionSounds;
    j["micVolume"] = s.micVolume;
    j["systemVolume"] = s.systemVolume;
}

// The result can be used whatever the status: a missing or unreadable project yields the default
// settings, a repaired one the fields that could be read.
EditorSettings::Loaded EditorSettings::load(const std::filesystem::path& folder) {
    Loaded out;
    const auto file = folder / fileName;
    std::error_code ec;
    // The error_code form does not throw; if the file's state cannot be determined it returns
    // false and the project counts as missing.
    if (!std::filesystem::exists(file, ec)) return out;  // status missing, defaults

    std::string bytes;
    if (!readWholeFile(file, bytes)) {
        // Present but unreadable (no permission): nothing to keep aside, and a
        // save would most likely fail the same way.
        out.status = Loaded::Status::unreadable;
        out.problems.push_back("cannot read " + file.string());
        return out;
    }

    Json doc = JsonRead::parseDocument(bytes);
    // Testing for an object here keeps fromJson() from throwing its DecodeError out of load().
    if (doc.is_discarded() || !doc.is_object()) {
        out.status = Loaded::Status::unreadable;
        out.problems.push_back(doc.is_discarded() ? "the project file is not valid JSON"
                                                  : "the project file is not a JSON object");
    } else {
        out.settings = fromJson(doc, &out.problems);
        // The status must be settled before the keep-aside step below, which may add a problem
        // that has nothing to do with the file's contents.
        out.status = out.problems.empty() ? Loaded::Status::loaded : Loaded::Status::repaired;
    }

    // Only files whose bytes were read get this far. The raw bytes are kept, not the repaired
    // settings, so what was dropped in reading can still be recovered after a later save() writes
    // the project file anew.
    if (out.status != Loaded::Status::loaded) {
        std::string error;
        out.keptAside = tryWriteFileAtomically(folder / keptAsideName, bytes, &error);
        // A failed copy is reported but changes neither the status nor the settings.
        if (!out.keptAside) out.problems.push_back("could not keep the original aside: " + error);
    }
    return out;
}

// Json(*this) goes through to_json() above. JSON has no form for NaN or infinity, which is the
// case the message passed here describes.
bool EditorSettings::save(const std::filesystem::path& folder, std::string* error) const {
    return JsonFile::save(folder / fileName, Json(*this), "the edit holds a number that is not finite", error);
}

}  // namespace vantrel
