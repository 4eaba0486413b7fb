/*
 * Runs recognition as jobs on Qt's global thread pool and hands each completion either the result
 * or an error. The work goes through SpeechCalls, and attempt sits between it and the completion
 * so that a thrown exception becomes a returned value.
 */
#include "Editor/SpeechAdapters.h"

#include "Editor/SpeechCalls.h"

#include <QtCore/QThreadPool>

namespace vantrel {

namespace {

constexpr int kSpeechErrorCode = 70;

template <class T, class F>
std::variant<T, VantrelError> attempt(F&& f) {
    try {
        return f();
    } catch (const VantrelError& e) {
        return e;
    } catch (const std::exception& e) {
        // Only the message survives from other exceptions; the code is replaced by
        // kSpeechErrorCode.
        return VantrelError(kSpeechErrorCode, e.what());
    }
}

}  // namespace

void RecognizedWordTimings::words(const Session& session, std::function<void(const std::string&)> progress,
                                  std::function<void(Result)> completion) {
    QThreadPool::globalInstance()->start([session, progress, completion] {
        completion(attempt<std::vector<CaptionWord>>([&] { return SpeechCalls::words(session, progress); }));
    });
}

void RecognizedCaptioner::transcribe(const std::filesystem::path& url, double duration,
                                     std::function<void(const std::string&)> progress,
                                     std::function<void(Result)> completion) {
    // The path and both callbacks are copied into the job, since the caller's references may be
    // gone when it starts.
    QThreadPool::globalInstance()->start([url, duration, progress, completion] {
        completion(
            attempt<std::vector<CaptionSegment>>([&] { return SpeechCalls::captions(url, duration, progress); }));
    });
}

}  // namespace vantrel
