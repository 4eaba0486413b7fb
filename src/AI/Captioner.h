#pragma once
// Turns the speech of a recording into timed words with the speech
// recogniser, and groups timed words into caption lines for the timeline.
//
// Recognition reads the file's sound at 16 kHz mono, cuts it into
// utterance-sized pieces at pauses and recognises the pieces on a pool of
// workers, each with its own recogniser, so an hour of audio is never held at
// once and several transcriptions can run side by side. It is synchronous and
// slow: callers run it off the main thread and hop back themselves.
#include "Model/TimedRecords.h"
#include "Platform/Speech/SpeechRecognizer.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::Captioner {

// Stage texts: "Preparing audio…", then "Listening…".
using Progress = std::function<void(const std::string&)>;

inline constexpr int errorCode = 70;
inline constexpr const char* unavailableMessage = "Speech recognition isn't available right now.";
inline constexpr const char* unreadableMessage = "Couldn't read the recording's audio.";

// How recognition runs; the defaults suit the application.
struct Engine {
    // Makes one recogniser per worker; empty means PocketSphinx with the
    // installed US English model.
    SpeechRecognizerFactory recognizers;
    int workers = 0;                       // 0: one per processor
    double maxPieceSeconds = 20;           // longest stretch handed to a recogniser at once
    std::function<void(double)> listened;  // share of the pieces recognised so far, 0 to 1
};

// The words of the media file at `url`, in spoken order, with times in
// seconds from the start of its sound, in readable form (SpokenText). Throws VantrelError (code 70) with
// unavailableMessage when no recogniser can be made and with
// unreadableMessage when the file has no readable sound; a recogniser's own
// failure (SpeechError) passes through unchanged.
std::vector<CaptionWord> transcribeWords(const std::filesystem::path& url, const Progress& progress,
                                         const Engine& engine = {});

// transcribeWords, grouped into caption lines for a recording of `duration`.
std::vector<CaptionSegment> transcribe(const std::filesystem::path& url, double duration, const Progress& progress,
                                       const Engine& engine = {});

// Caption lines of 1 to 7 words: a new line starts after a pause of more than
// 0.7 s or when the line would span more than 3.2 s. Each line lasts at least
// 0.6 s unless the recording ends first.
std::vector<CaptionSegment> group(const std::vector<CaptionWord>& words, double duration);

}  // namespace vantrel::Captioner
