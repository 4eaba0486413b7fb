/*
 * Runs speech recognition off the calling thread and turns its outcome into a value. Each method
 * queues one job on Qt's global pool; the job calls AIEditor or Captioner through attempt, which
 * converts exceptions to an error, and passes the result to the completion on that same pool
 * thread.
 */
#include "Editor/Services/SpeechAdapters.h"

#include "AI/AIEditor.h"
#include "AI/Captioner.h"
#include "Platform/Base/Quitting.h"

#include <QtCore/QThreadPool>

namespace vantrel {

namespace {

// Runs one recognition; a recogniser's own failure, or any other, reaches the
// editor as a speech error.
template <class T, class F>
std::variant<T, VantrelError> attempt(F&& f) {
    try {
        return f();
    } catch (const VantrelError& e) {
        // Keeps its own code, whereas the handler below keeps only the text and sets
        // Captioner::errorCode.
        return e;
    } catch (const std::exception& e) {
        return VantrelError(Captioner::errorCode, e.what());
    }
}

}  // namespace

void RecognizedWordTimings::words(const Session& session, std::function<void(const std::string&)> progress,
                                  std::function<void(Result)> completion) {
    // Everything is captured by copy because the job outlives this call and its reference
    // parameters.
    QThreadPool::globalInstance()->start([session, progress, completion] {
        auto result = attempt<std::vector<CaptionWord>>([&] { return AIEditor::words(session, progress); });
        // At quit nobody is left to hear it.
        if (!Quitting::requested()) completion(std::move(result));
    });
}

void RecognizedCaptioner::transcribe(const std::filesystem::path& url, double duration,
                                     std::function<void(const std::string&)> progress,
                                     std::function<void(Result)> completion) {
    QThreadPool::globalInstance()->start([url, duration, progress, completion] {
        auto result =
            attempt<std::vector<CaptionSegment>>([&] { return Captioner::transcribe(url, duration, progress); });
        // Quitting is checked once recognition has returned, so it suppresses the report, not the
        // work.
        if (!Quitting::requested()) completion(std::move(result));
    });
}

}  // namespace vantrel
