#pragma once
// A recording made from nothing, for snapshot mode to render and check
// without capturing anything: 12 seconds of a mock web dashboard with a
// speech-like sound track, a matching webcam movie of a drawn presenter, and
// the metadata document with a scripted pointer path, five clicks, a burst of
// key presses and three scrolls. The clicks land on things that react on
// screen at the same moments (a sidebar row, a button pressed twice, a table
// row, a text field that fills while keys are typed).
//
// Everything here is a pure function of time except `make`, which writes the
// folder; `make` blocks its thread and may run on any thread.
#include "Model/Session.h"
#include "Model/VantrelMeta.h"
#include "Platform/Media/MediaError.h"

#include <QtGui/QImage>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel::SyntheticRecording {

struct Click {
    double t, x, y;  // seconds; 0..1 from the top left
};
inline constexpr std::array<Click, 5> clicks{{
    {1.6, 0.13, 0.30},   // second row of the sidebar
    {3.4, 0.80, 0.16},   // the dark button at the top right
    {4.0, 0.80, 0.16},   // the same button again
    {7.2, 0.46, 0.55},   // the table, whose fourth row becomes selected
    {10.1, 0.62, 0.84},  // the text field at the bottom
}};

inline constexpr double duration = 12.0;
inline constexpr int screenWidth = 1440, screenHeight = 900;
inline constexpr int webcamWidth = 480, webcamHeight = 360;
inline constexpr int fps = 30;
inline constexpr int frameCount = 360;
inline constexpr int sampleRate = 44100;
inline constexpr int64_t sampleCount = 529200;
inline constexpr int chunkSamples = 1024;
inline constexpr const char* folderName = "20261012-094100";

// Writes "screen.mov" (with its sound), "webcam.mov" and "vantrel.meta.json"
// into `folder` (made when missing; earlier movies are replaced) and returns
// the recording, dated one hour before the call. Throws VantrelError in the
// domain "Vantrel" (80-83 webcam movie, 90-98 screen movie) or the file
// system's error; files already written stay. Finishing the screen movie
// may take 30 s (code 94 past that).
Session make(const std::filesystem::path& folder);

// The metadata document.
VantrelMeta makeMeta();

// One screen frame (1440 x 900) or webcam frame (480 x 360) at `t` seconds,
// painted over the whole of `into`, which must have that size.
void drawScreen(QImage& into, double t);
void drawWebcam(QImage& into, double t);

// The sound track: sample `index` (16-bit PCM) at 44.1 kHz, and the sizes of
// the pieces it is written in (1024 samples each, the last one shorter).
int16_t sample(int64_t index);
std::vector<int> chunkSizes();

namespace detail {
// Runs `finish` on a thread of its own and gives back its error, or nothing;
// when it has not returned within `limit` seconds, throws VantrelError 94
// ("finishWriting timed out (status 1)") and leaves it running.
std::optional<MediaError> finishWithin(std::function<std::optional<MediaError>()> finish, double limit);
}  // namespace detail

}  // namespace vantrel::SyntheticRecording
