#pragma once
// The narrow seam between Vantrel's speech code and a speech recognition
// engine: one recogniser turns one utterance of 16 kHz mono samples into timed
// words. Everything above it (reading the audio, cutting it into utterances,
// running several recognisers side by side, caching) is the engine's caller,
// so a stronger on-device recogniser can take the place of the current one
// without touching the analysis.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {

// One word as the engine heard it: plain text (the engine's own markers and
// pronunciation variants already removed) and its times in seconds from the
// first sample of the utterance.
struct RecognizedWord {
    std::string text;
    double start = 0;
    double end = 0;
    bool operator==(const RecognizedWord&) const = default;
};

class SpeechError : public std::runtime_error {
public:
    enum class Kind {
        unavailable,  // the engine or its model cannot be loaded
        failed,       // the engine refused or failed an utterance
    };
    SpeechError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

class SpeechRecognizer {
public:
    static constexpr int sampleRate = 16000;

    virtual ~SpeechRecognizer() = default;

    // The words of one utterance of 16 kHz mono samples, in spoken order.
    // Throws SpeechError (failed). One recogniser is used by one thread at a
    // time; several recognisers may run at once.
    virtual std::vector<RecognizedWord> recognize(const int16_t* samples, size_t count) = 0;
};

// Makes a fresh recogniser, one for each worker thread. Throws SpeechError
// (unavailable) when the engine cannot run here.
using SpeechRecognizerFactory = std::function<std::unique_ptr<SpeechRecognizer>()>;

}  // namespace vantrel
