#pragma once
// The capture program's warn and error lines as a person reads them. Its lines
// are terse and written for the log ("recording: No space left on device"); the
// home window shows a sentence that says what happened and what to do, and the
// raw line goes to the log. A line this list does not know is still shown,
// inside a sentence that says where it came from.
#include <optional>
#include <string>

namespace vantrel {

struct CaptureMessages {
    // What a warn line tells: what happened to the take and, when no sound
    // server answered, what to do about it (advice that holds only while
    // none answers).
    struct Note {
        std::string text;
        std::string soundServerAdvice;
        // The note as one text.
        std::string full() const { return soundServerAdvice.empty() ? text : text + " " + soundServerAdvice; }
        bool operator==(const Note&) const = default;
    };
    // What a take lacks because no sound server answered, and why none did.
    struct SoundServerLoss {
        std::string why;
        bool microphone = false;
        bool systemAudio = false;
        bool operator==(const SoundServerLoss&) const = default;
    };
    // The loss a warn line tells of; none for any other line.
    static std::optional<SoundServerLoss> soundServerLoss(const std::string& warnLine);
    // The take's one sentence about it, with the advice to start a server.
    static Note note(const SoundServerLoss& loss);
    // The note for a warn line. `voiceRecordedApart`: the microphone was
    // recorded by Vantrel itself beside the movie, so a movie without sound
    // is not a take without sound.
    static Note note(const std::string& warnLine, bool voiceRecordedApart);
    // The sentence for an error line (or the client's own "recorder exited
    // with code N").
    static std::string sentence(const std::string& errorLine);
};

}  // namespace vantrel
