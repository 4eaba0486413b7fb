/*
 * Turns terse lines from the capture program into sentences for a person by testing them against
 * fixed phrases, prefixes and whole-line patterns. Warn lines go through the two-argument note,
 * which asks soundServerLoss first and passes a match to the other overload; error lines go
 * through sentence. In both, the first test that matches decides the wording, so the order of the
 * tests is part of the behaviour. A line that matches nothing still yields text built from the
 * line itself. No state is kept between calls apart from the compiled patterns.
 */
#include "Recorder/CaptureMessages.h"

#include <cctype>
#include <regex>

namespace vantrel {

namespace {

// The capture program's line for a take that records system audio but not the
// microphone; its advice is for another system than this one.
constexpr const char* kMicrophoneLine = "microphone not granted yet";

constexpr const char* kStartSoundServer = "Start your sound server (PulseAudio or PipeWire), then record again.";

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at every position and
// the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The cause in an error line, with the line's own prefix taken off.
std::string after(const std::string& line, const std::string& prefix) { return line.substr(prefix.size()); }

// Ends a sentence whose last words came from the capture program.
std::string ended(std::string text) {
    // Empty text stays empty, and a cause that already ends its sentence gets no second mark:
    // "Device busy." is left alone, "Device busy" gains a full stop.
    if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
    return text;
}

}  // namespace

std::optional<CaptureMessages::SoundServerLoss> CaptureMessages::soundServerLoss(const std::string& line) {
    // The whole line must match. The first group is greedy, so a reason with its own parentheses
    // survives: "(refused (111))" gives "refused (111)".
    static const std::regex noServer("no sound server answered \\((.*)\\) — recording without (.*)");
    std::smatch m;
    if (!std::regex_match(line, m, noServer)) return std::nullopt;
    const std::string lost = m[2];
    return SoundServerLoss{m[1], contains(lost, "microphone"), contains(lost, "system audio")};
}

CaptureMessages::Note CaptureMessages::note(const SoundServerLoss& loss) {
    // A loss that names neither source leaves both flags false and is worded as "sound".
    const char* lost = loss.microphone && loss.systemAudio ? "the microphone and system audio"
                       : loss.microphone                   ? "the microphone"
                       : loss.systemAudio                  ? "system audio"
                                                           : "sound";
    return {"No sound server answered (" + loss.why + "), so this take was recorded without " + lost + ".",
            kStartSoundServer};
}

CaptureMessages::Note CaptureMessages::note(const std::string& line, bool voiceRecordedApart) {
    // Only the start is compared, so whatever advice follows it in the line is dropped.
    if (line.starts_with(kMicrophoneLine))
        return {
            "The microphone couldn't be opened, so this take has system audio but not your voice. Check the "
            "input device in your sound settings.",
            {}};

    if (const auto loss = soundServerLoss(line)) return note(*loss);
    static const std::regex unavailable("(.*) unavailable \\((.*)\\) — recording (.*)");
    std::smatch m;
    // For example, "system audio unavailable (no monitor) — recording the microphone only" becomes
    // "System audio couldn't be recorded (no monitor), so this take has your voice only."
    if (std::regex_match(line, m, unavailable)) {
        const std::string what = m[1], why = m[2], rest = m[3];
        std::string text;
        if (what == "system audio") text = "System audio couldn't be recorded (" + why + ")";
        else if (what == "microphone") text = "The microphone couldn't be opened (" + why + ")";
        else text = "Neither the microphone nor system audio could be recorded (" + why + ")";
        // Decided before the flag is looked at, because this line itself says that the voice was
        // kept.
        if (rest == "the microphone only") return {text + ", so this take has your voice only.", {}};
        if (voiceRecordedApart) return {text + ".", {}};
        return {text + ", so this take has no sound. Check your sound settings.", {}};
    }
    // The input side's lines read as the log's "input: what — consequence";
    // a user reads them as one sentence.
    static const std::regex input("input: (.*) — (.*)");
    if (std::regex_match(line, m, input)) {
        std::string text = m[1].str() + ": " + m[2].str();
        // The text holds at least the ": " added above, so index 0 exists. The cast matters
        // because toupper is undefined for negative values, which a UTF-8 byte can be in a signed
        // char.
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        return {ended(text), {}};
    }
    // The other warnings are the capture program's own; its advice names the application.
    return {replaceAll(line, "your terminal", "Vantrel"), {}};
}

std::string CaptureMessages::sentence(const std::string& line) {
    // System causes are looked for anywhere in the line and before the prefixes, so "recording: No
    // space left on device" gets the advice about the disk and not the general write failure
    // below.
    if (contains(line, "No space left on device") || contains(line, "Disk quota exceeded"))
        return "The disk is full, so the recording stopped. Free some space, then record again.";
    if (contains(line, "File too large"))
        return "The recording grew larger than this disk lets one file be, so it stopped.";
    if (contains(line, "Read-only file system"))
        return "The recordings folder can't be written to (its disk is read-only), so the recording stopped.";
    if (line == "finalize timed out")
        return "The capture program took too long to finish the movie, so Vantrel stopped waiting for it.";
    if (line == "no displays / screen recording permission")
        return "Vantrel found no display to record. Check that the X display is running, then record again.";
    // The prefix has to be checked before calling after, which cuts by length without comparing.
    if (line.starts_with("join: ")) {
        std::string why = after(line, "join: ");
        // Keeps the cause up to the first "; "; without one, find returns npos and the whole text
        // stays.
        why = why.substr(0, why.find("; "));
        return "The paused parts couldn't be joined (" + why +
               "), and the part before the first pause couldn't be put back. The later parts stay in the "
               "recording's folder.";
    }
    if (line.starts_with("startCapture: ")) {
        const std::string why = after(line, "startCapture: ");
        return why.empty() ? "The screen capture couldn't start." : ended("The screen capture couldn't start: " + why);
    }
    if (line.starts_with("addRecordingOutput: "))
        return ended("The movie file couldn't be created: " + after(line, "addRecordingOutput: "));
    if (line.starts_with("recording: "))
        return "Writing the recording failed (" + after(line, "recording: ") + "), so it stopped.";
    // RecorderProcess::processEnded writes this line when the program left no error message of its
    // own.
    static const std::regex exited("recorder exited with code (-?[0-9]+)");
    std::smatch m;
    if (std::regex_match(line, m, exited))
        return "The capture program stopped unexpectedly (exit status " + m[1].str() + ").";
    return ended("The capture program failed: " + line);
}

}  // namespace vantrel
