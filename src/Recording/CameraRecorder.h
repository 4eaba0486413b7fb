#pragma once
// Records the webcam of a take into "webcam.mov": H.264 at 8 Mbit/s from the
// shared camera source. Frames are stamped on the host clock minus the time
// paused, from the first frame to the last, so the file stays in step with
// the screen movie; the first frame after a resume follows the last written
// one by 1/30 s. The last second of frames before the take starts is held
// back, so that the file begins at the screen's first picture even though the
// start is learnt a moment later. All capture and file state lives on the
// "vantrel.camera" queue; completions run on the main thread.
#include "Platform/Base/SerialQueue.h"
#include "Platform/Media/CameraSource.h"
#include "Recording/CaptureDevices.h"
#include "Recording/StopLatch.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class WebcamWriter;

class CameraRecorder : public CameraTakeRecorder, public std::enable_shared_from_this<CameraRecorder> {
public:
    using Device = CaptureDevice;

    // Which camera input to open for a chosen ID: that camera when it is
    // listed, else the first camera; none without cameras.
    using Resolver = std::function<std::optional<CameraSource::Input>(const std::optional<std::string>& deviceID)>;

    static constexpr int kNoCamera = 80;
    static constexpr int kBusy = 81;

    // The machine's V4L2 cameras.
    static std::vector<Device> devices();
    static Resolver systemResolver();

    explicit CameraRecorder(Resolver resolver = systemResolver());
    ~CameraRecorder() override;

    void prepare(const std::optional<std::string>& deviceID, PrepareCompletion completion) override;
    void start(const std::filesystem::path& file, double hostT0) override;
    void setPaused(bool paused) override;
    void stop(StopCompletion completion) override;
    std::optional<double> firstHostTime() const override { return firstHostTime_; }
    std::optional<double> startedAt() const override { return startedAt_; }

    // The error code of the last failed prepare (80, 81), or 0 when the
    // system's own error was passed on.
    int lastErrorCode() const { return lastErrorCode_; }

private:
    void handleFrame(const CameraFrame& frame, double host);
    void deviceLost(const std::string& reason);
    std::optional<std::filesystem::path> finishFile();
    void detach();

    // Main thread.
    StopLatch stop_;
    std::optional<double> firstHostTime_, startedAt_;
    int lastErrorCode_ = 0;

    // Queue.
    Resolver resolver_;
    std::shared_ptr<CameraSource> source_;
    int sink_ = 0;
    std::optional<std::filesystem::path> url_;
    double takeFrom_ = 0;  // host time the take started
    // Frames taken before the take was started, the last second of them.
    std::deque<std::pair<CameraFrame, double>> heldBack_;
    std::unique_ptr<WebcamWriter> writer_;
    bool recording_ = false, paused_ = false, resumed_ = false, lost_ = false;
    std::optional<std::filesystem::path> lostFile_;
    std::optional<double> firstPts_;  // host seconds the file's time 0 stands for
    std::optional<double> lastPts_;   // last written frame, host seconds minus the paused total
    double pausedTotal_ = 0;

    // Last, so that it is stopped first and no task outlives the state above.
    SerialQueue queue_{"vantrel.camera"};
};

}  // namespace vantrel
