#pragma once
// The stop protocol the camera and microphone recorders share, on the main
// thread: the first stop starts finishing, stops that come while it runs
// wait for the same end, and stops after it get the same file at once.
#include "Platform/Media/CaptureFile.h"
#include "Recording/CaptureDevices.h"
#include "Recording/SideFileFinishing.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {

class SerialQueue;

class StopLatch {
public:
    // True when the caller must start finishing now (the first stop).
    bool add(StopCompletion completion);
    // Finishing ended: every waiter gets `file`, in the order they came.
    void finish(const std::optional<std::filesystem::path>& file);

    // The whole stop of a recorder whose take lives on `queue`: the first
    // stop runs `finishTake` there (it ends the file and lets the device
    // go), and its file reaches every stop on the main thread, as long as
    // `owner` (the recorder that holds this latch) lives.
    void stop(StopCompletion completion, SerialQueue& queue, std::weak_ptr<const void> owner,
              std::function<std::optional<std::filesystem::path>()> finishTake);

private:
    enum class State { running, stopping, done };
    State state_ = State::running;
    std::optional<std::filesystem::path> result_;
    std::vector<StopCompletion> waiters_;
};

// The file a take's writer leaves: `file` once the writer finished it; else
// the recorded file itself when it reads (`audio`: as sound), with why it
// was not finished in `problem`; nothing when no file reads or there was no
// writer. The writer goes.
template <class Writer>
std::optional<std::filesystem::path> finishWriter(std::unique_ptr<Writer>& writer,
                                                  const std::optional<std::filesystem::path>& file, bool audio,
                                                  std::string* problem) {
    std::optional<std::filesystem::path> finished;
    if (writer && file) {
        if (writer->finish()) {
            finished = file;
        } else if (!writer->finishProblem().empty()) {
            finished = SideFileFinishing::keptRecording(CaptureFile::partialOf(*file), audio);
            if (finished && problem) *problem = writer->finishProblem();
        }
    } else if (writer) {
        writer->finish();
    }
    writer.reset();
    return finished;
}

}  // namespace vantrel
