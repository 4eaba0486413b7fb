/*
 * Forwards recognition requests to AIEditor and Captioner, translating a SpeechError into a
 * VantrelError on the way out. Calls run synchronously on the caller's thread.
 */
#include "Editor/SpeechCalls.h"

#include "AI/AIEditor.h"
#include "AI/Captioner.h"
#include "Platform/Base/VantrelError.h"
#include "Platform/Speech/SpeechRecognizer.h"

namespace vantrel::SpeechCalls {

namespace {

// A recogniser's own failure reaches the editor as a speech error.
template <class F>
auto speech(F&& f) {
    // Only SpeechError is translated; other exceptions, a VantrelError among them, pass through
    // with their own type and code.
    try {
        return f();
    } catch (const SpeechError& e) {
        throw VantrelError(Captioner::errorCode, e.what());
    }
}

}  // namespace

std::vector<CaptionWord> words(const Session& session, const Progress& progress) {
    return speech([&] { return AIEditor::words(session, progress); });
}

std::vector<CaptionSegment> captions(const std::filesystem::path& url, double duration, const Progress& progress) {
    return speech([&] { return Captioner::transcribe(url, duration, progress); });
}

}  // namespace vantrel::SpeechCalls
