#pragma once
// The editor's speech interfaces over the speech subsystem: recognition runs
// on the shared thread pool and each result is handed to the completion there.
#include "Editor/Store/SpeechServices.h"

namespace vantrel {

class RecognizedWordTimings : public WordTimings {
public:
    void words(const Session& session, std::function<void(const std::string& stage)> progress,
               std::function<void(Result)> completion) override;
};

class RecognizedCaptioner : public CaptionService {
public:
    void transcribe(const std::filesystem::path& url, double duration,
                    std::function<void(const std::string& stage)> progress,
                    std::function<void(Result)> completion) override;
};

}  // namespace vantrel
