#pragma once
// Records the microphone of a take into "mic.m4a" (AAC, 48 kHz, one channel,
// 128 kbit/s) from a sound-server source. The file's time 0 is the screen
// capture's start on the host clock: earlier sound is dropped, and a late
// first sample is preceded by silence. Every sample is placed at its host
// time minus the time paused before it, so the file stays in step with the
// screen movie across pauses. All state lives on the "vantrel.mic" queue;
// completions run on the main thread.
#include "Platform/Base/SerialQueue.h"
#include "Recording/CaptureDevices.h"
#include "Recording/StopLatch.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class MicFileWriter;
class PulseRecordStream;

class MicRecorder : public MicTakeRecorder, public std::enable_shared_from_this<MicRecorder> {
public:
    using Device = CaptureDevice;

    static constexpr int kNoMicrophone = 90;
    static constexpr int kBusy = 91;
    static constexpr int kSampleRate = 48000;

    static std::vector<Device> devices();

    MicRecorder();
    ~MicRecorder() override;

    void prepare(const std::optional<std::string>& deviceID, MicPrepareCompletion completion) override;
    void start(const std::filesystem::path& file, double hostT0) override;
    void setPaused(bool paused) override;
    void stop(StopCompletion completion) override;

    // The error code of the last failed prepare: 91 busy, else 90 (no
    // microphone, or no sound server to find one).
    int lastErrorCode() const { return lastErrorCode_; }

    // Where the samples of one chunk go: runs of samples with their places in
    // the file (in samples from time 0), given the file's start and the
    // pauses as [begin, end) host-time intervals (an open pause has end none).
    struct Pause {
        double begin{};
        std::optional<double> end;
    };
    struct Run {
        size_t first{}, count{};
        int64_t place{};
        bool operator==(const Run&) const = default;
    };
    static std::vector<Run> place(double hostStart, size_t frames, double hostT0, const std::vector<Pause>& pauses,
                                  int rate = kSampleRate);

private:
    void handleChunk(const std::vector<float>& samples, double hostStart);
    void deviceLost(const std::string& reason);
    std::optional<std::filesystem::path> finishFile();

    // Main thread.
    StopLatch stop_;
    int lastErrorCode_ = 0;

    // Queue.
    std::unique_ptr<PulseRecordStream> stream_;
    std::optional<std::filesystem::path> url_;
    double hostT0_ = 0;
    std::unique_ptr<MicFileWriter> writer_;
    bool recording_ = false, lost_ = false;
    std::vector<Pause> pauses_;
    size_t closedPausesSeen_ = 0;
    std::optional<std::filesystem::path> lostFile_;

    SerialQueue queue_{"vantrel.mic"};
};

}  // namespace vantrel
