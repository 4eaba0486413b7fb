#pragma once
// The speech subsystem's recognition, called through plain functions: the
// editor's own speech interfaces share their names with the speech
// subsystem's, so the adapters reach it through this file alone.
#include "Model/Session.h"
#include "Model/TimedRecords.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::SpeechCalls {

using Progress = std::function<void(const std::string&)>;

// The recording's word timings (cached beside it). Throws VantrelError.
std::vector<CaptionWord> words(const Session& session, const Progress& progress);

// Caption lines of a media file's speech. Throws VantrelError.
std::vector<CaptionSegment> captions(const std::filesystem::path& url, double duration, const Progress& progress);

}  // namespace vantrel::SpeechCalls
