#pragma once
// The speech work the editor starts but does not do itself: the recording's
// word timings (for the transcript) and fresh captions (for automatic
// captioning). The speech subsystem implements both; the editor only calls
// them and takes their results back on the main thread.
//
// Callbacks may come from any thread.
#include "Model/Session.h"
#include "Model/TimedRecords.h"
#include "Platform/Base/VantrelError.h"

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {

// The recording's words: the cached "transcript.json" when it holds words,
// else recognised afresh (and cached).
class WordTimings {
public:
    using Result = std::variant<std::vector<CaptionWord>, VantrelError>;
    virtual ~WordTimings() = default;
    virtual void words(const Session& session, std::function<void(const std::string& stage)> progress,
                       std::function<void(Result)> completion) = 0;
};

// Speech of a media file grouped into caption lines, times clipped to `duration`.
class CaptionService {
public:
    using Result = std::variant<std::vector<CaptionSegment>, VantrelError>;
    virtual ~CaptionService() = default;
    virtual void transcribe(const std::filesystem::path& url, double duration,
                            std::function<void(const std::string& stage)> progress,
                            std::function<void(Result)> completion) = 0;
};

}  // namespace vantrel
