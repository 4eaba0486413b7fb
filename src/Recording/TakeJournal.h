#pragma once
// The running record of a take, kept in the take's folder while the take is
// being recorded, so that a crash of Vantrel or of the capture program loses
// nothing that was already recorded. It holds the take's own facts (the
// movie's name, the processes that record it, how the webcam lines up) and
// every line the capture program wrote, one JSON object per line, each written
// out as it comes. It is removed once the metadata document is written: a
// folder that still holds one is a take that was cut short.
//
// The capture program's lines are kept as they came and read back by the same
// reader that read them the first time; the journal's own records carry the
// key "journal" and no "t", so that reader passes over them.
#include "Platform/Base/ProcessIdentity.h"
#include "Recorder/RecorderEvent.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TakeJournal {
public:
    static constexpr const char* fileName = "vantrel.journal.jsonl";

    // One try at joining a paused take's parts into its movie, and what it
    // came to.
    struct JoinAttempt {
        int parts{};         // the take's parts, its movie counted as the first
        int joined{};        // how many of them were in the movie after it
        std::string reason;  // why the rest could not be joined, in the joiner's words
        // The parts and the capture program as the try left them (names,
        // sizes, times of change): a later try is worth it once they change.
        std::string files;
        bool operator==(const JoinAttempt&) const = default;
    };

    // What a journal tells. A line that does not read costs that line only.
    struct Contents {
        std::string video{"screen.mp4"};          // the screen movie's file name, a plain name
        std::optional<ProcessIdentity> app;       // the Vantrel that recorded the take
        std::optional<ProcessIdentity> recorder;  // its capture program
        RecorderResult collected;                 // the take's data, from every line that reads
        std::optional<double> hostT0;             // take time 0 on the host clock, from "started"
        std::optional<double> captureStartedAt;   // host clock when Vantrel saw the start
        std::optional<double> webcamFirstHostTime;
        std::optional<double> webcamStartedAt;
        std::optional<int> parts;        // how many parts a paused take had when they were first joined
        std::vector<JoinAttempt> joins;  // every try at joining them, in order
        bool operator==(const Contents&) const = default;
    };

    // Starts the journal of a take in `folder`: its first record names the
    // movie and this process, and is written atomically. Nothing (with the
    // reason in `error`) when the file cannot be made.
    static std::unique_ptr<TakeJournal> create(const std::filesystem::path& folder, const std::string& video,
                                               std::string* error = nullptr);
    ~TakeJournal();
    TakeJournal(const TakeJournal&) = delete;
    TakeJournal& operator=(const TakeJournal&) = delete;

    // Appends one line (given without its line feed) and hands it to the
    // system at once, so a crash of this process loses none of it.
    void append(std::string_view line);
    // The take's capture program, once it runs.
    void noteRecorder(const ProcessIdentity& recorder);
    // How the webcam lines up with the screen, once its first frame is written.
    void noteWebcam(std::optional<double> firstHostTime, std::optional<double> startedAt,
                    std::optional<double> captureStartedAt);
    // Notes, in the journal of the take in `folder`, how many parts the take
    // had before any was joined, so that later tries tell the same count.
    // False when the journal cannot be written.
    static bool noteParts(const std::filesystem::path& folder, int parts);
    // Notes a try at joining, in the journal of the take in `folder`. False
    // when the journal cannot be written.
    static bool noteJoin(const std::filesystem::path& folder, const JoinAttempt& attempt);
    // The take is concluded: the journal is closed and its file removed.
    void remove();

    const std::filesystem::path& file() const { return file_; }

    // Reads a journal's bytes.
    static Contents parse(std::string_view bytes);
    // Reads the journal in `folder` a piece at a time; nothing (with the
    // reason) when there is none or it is not a regular file.
    static std::optional<Contents> read(const std::filesystem::path& folder, std::string* error = nullptr);

private:
    TakeJournal() = default;

    std::filesystem::path file_;
    int fd_ = -1;
    bool torn_ = false;  // a write stopped inside a line
};

}  // namespace vantrel
