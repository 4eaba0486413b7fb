#pragma once
// The recording's metadata document "vantrel.meta.json": the only record of
// what happened during a take besides the media files — the video's size and
// length and every pointer sample, click, key press, scroll and zoom mark with
// its time (seconds on the joined screen video's timeline).
#include "Model/CursorSample.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct VantrelMeta {
    int version{1};                   // readers do not check it
    std::string video{"screen.mp4"};  // file name of the screen video inside the folder
    double duration{};                // seconds
    int width{};                      // pixels of the captured video
    int height{};
    std::string displaySurface{"monitor"};
    bool cliCursorBaked{false};  // the capture program drew the pointer into the video
    bool hasAudio{false};        // system audio or the microphone was on for the take
    std::vector<CursorSample> cursorPositions;
    std::vector<double> clickTimestamps;
    std::vector<ClickPoint> clickPositions;  // element i belongs to clickTimestamps[i]
    std::vector<double> zoomTimestamps;
    std::optional<std::vector<double>> keyTimestamps;
    std::optional<std::vector<double>> scrollTimestamps;
    std::optional<std::string> webcam;  // "webcam.mov" when the camera delivered a file
    // Webcam clip time = screen source time + webcamOffset; a missing value is 0.
    std::optional<double> webcamOffset;
    std::optional<std::string> mic;  // "mic.m4a" when the microphone delivered a file

    bool operator==(const VantrelMeta&) const = default;

    static constexpr const char* fileName = "vantrel.meta.json";

    // Strict reading: a required key that is missing, null, of the wrong type
    // or not finite makes the document unreadable (DecodeError), and so does an
    // optional key of the wrong type. File names must be plain names inside
    // the recording folder: a required one that is not makes the document
    // unreadable, an optional one reads as absent.
    static VantrelMeta fromJson(const Json& j);

    // Reads and decodes the folder's document; nothing when it cannot be read
    // or decoded (the reason in `error` when given).
    static std::optional<VantrelMeta> read(const std::filesystem::path& folder, std::string* error = nullptr);

    // Writes the document into the folder, compact, atomically. Returns false
    // with the reason in `error` when the value cannot be encoded (a number
    // that is not finite) or the file cannot be written.
    bool save(const std::filesystem::path& folder, std::string* error = nullptr) const;
};

// True for a name that stays inside its folder: not empty, not "." or "..",
// and without a path separator.
bool isPlainFileName(std::string_view name);

// The usual name of a webcam or microphone file that the document names by
// the hidden name it is recorded under (".webcam.mov.partial" → "webcam.mov"),
// as it does while finishing that file failed; nothing for any other name.
std::optional<std::string> finishedSideFileName(std::string_view named);

void to_json(Json& j, const VantrelMeta& m);
void from_json(const Json& j, VantrelMeta& m);

}  // namespace vantrel
