#pragma once
// The whole edit of one recording: every choice the editor offers, from the
// background and window frame to the webcam bubble, zoom markers, cursor, trim,
// cuts, speed, captions, overlays, music, audio levels and export options.
// A plain value, stored in the recording folder as "project.json".
#include "Model/EditorEnums.h"
#include "Model/OverlayItem.h"
#include "Model/TimedRecords.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct EditorSettings {
    std::string backgroundColor{"#f1f5f9"};
    BackgroundType backgroundType{BackgroundType::solid};
    double gradientAngle{135};  // degrees
    std::string gradientFrom{"#f1f5f9"};
    std::string gradientTo{"#e2e8f0"};
    WallpaperID wallpaperId{WallpaperID::meshDawn};
    double padding{0};        // percent of half the frame area's long side
    double borderRadius{12};  // thousandths of the canvas width
    bool webcamEnabled{true};
    WebcamCorner webcamPosition{WebcamCorner::bottomLeft};
    double webcamSize{20};  // bubble diameter, percent of the video width
    WebcamShape webcamShape{WebcamShape::circle};
    // A custom bubble centre (fractions of the video rectangle); used only
    // when both are present, else the corner.
    std::optional<double> webcamX;
    std::optional<double> webcamY;
    std::vector<ZoomMarker> zoomMarkers;
    double zoomAmount{2};
    CursorPresetName cursorSmoothing{CursorPresetName::snappy};
    ExportResolution exportResolution{ExportResolution::p1080};
    ExportFormat exportFormat{ExportFormat::mp4};
    AspectRatio aspectRatio{AspectRatio::auto_};
    bool cursorFollow{false};
    CursorAnchorPreset cursorAnchor{CursorAnchorPreset::center};
    double cursorAnchorX{0.5};
    double cursorAnchorY{0.5};
    bool watermarkEnabled{true};
    std::vector<CaptionSegment> captions;
    double trimStart{0};
    double trimEnd{0};  // an absolute source time; 0 means untrimmed
    bool autoZoomEnabled{false};
    bool syntheticCursor{false};
    double cursorScale{1};
    CursorStyle cursorStyle{CursorStyle::arrow};
    std::string cursorColor{"#0a0a0a"};
    double cursorPlayfulness{65};  // 0..100
    bool clickSoundsEnabled{false};
    std::optional<CropRect> crop;  // absent = the full frame
    PatternKind backgroundPattern{PatternKind::none};
    double backgroundPatternOpacity{0.5};
    WindowFrame windowFrame{WindowFrame::none};
    double playbackSpeed{1};  // read from a file, anything not above zero counts as 1
    MusicTrack musicTrack{MusicTrack::none};
    double musicVolume{0.28};
    std::vector<double> cutPoints;
    std::vector<TimeRange> removedRanges;
    CaptionLook captionLook{CaptionLook::pill};
    std::optional<std::string> captionHighlight;  // absent = the look's own colour
    std::vector<OverlayItem> overlays;
    OverlayStyle overlayStyle;
    std::vector<SpeedRange> speedRanges;
    bool musicDucking{true};
    bool loudnessNormalize{true};
    bool transitionSounds{false};
    double micVolume{1};
    double systemVolume{0.6};

    bool operator==(const EditorSettings&) const = default;

    // Reads settings from a JSON object, key by key: a missing or null key
    // keeps its default, and so does an unreadable one (noted in `repairs`
    // when given). In a list only the elements that do not read are dropped.
    // Throws DecodeError only when the document is not a JSON object.
    static EditorSettings fromJson(const Json& j, std::vector<std::string>* repairs = nullptr);

    // The project file of a recording folder.
    static constexpr const char* fileName = "project.json";
    // Where a project file that could not be read as it stood is kept.
    static constexpr const char* keptAsideName = "project.json.bak";

    struct Loaded;
    // Reads "project.json" from a recording folder. A missing file gives the
    // defaults. A file that had to be repaired, or could not be read at all
    // (broken JSON, not an object), is first copied to "project.json.bak" so
    // that the next save cannot lose what the user made.
    static Loaded load(const std::filesystem::path& folder);

    // Writes "project.json" into the folder atomically, keys sorted, compact.
    // Returns false (with the reason in `error` when given) when the value
    // cannot be encoded (a number that is not finite) or the file cannot be
    // written; the previous file then stays as it was.
    bool save(const std::filesystem::path& folder, std::string* error = nullptr) const;
};

struct EditorSettings::Loaded {
    enum class Status {
        missing,     // no project file: the defaults
        loaded,      // read as it stood
        repaired,    // some keys or elements were unreadable and took defaults
        unreadable,  // not JSON or not an object: the defaults
    };
    EditorSettings settings;
    Status status{Status::missing};
    std::vector<std::string> problems;  // what was unreadable, for diagnostics
    bool keptAside{false};              // the original was copied to "project.json.bak"
};

void to_json(Json& j, const EditorSettings& s);
void from_json(const Json& j, EditorSettings& s);

}  // namespace vantrel
