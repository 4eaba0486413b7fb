#pragma once
// The machine's own cameras (V4L2 capture devices) and microphones (PulseAudio
// sources, monitors of outputs left out). Linux asks no permission for either:
// a device that cannot be opened fails when its recorder prepares. Recorders
// are made by the factories given here; without them a take records the
// screen alone (the capture program then records the microphone itself).
#include "Recording/CaptureDevices.h"

#include <memory>

namespace vantrel {

class SystemCaptureDevices : public CaptureDevices {
public:
    using CameraFactory = std::function<std::shared_ptr<CameraTakeRecorder>()>;
    using MicFactory = std::function<std::shared_ptr<MicTakeRecorder>()>;

    SystemCaptureDevices(CameraFactory camera = {}, MicFactory mic = {})
        : cameraFactory_(std::move(camera)), micFactory_(std::move(mic)) {}

    std::vector<CaptureDevice> cameras() override;
    std::vector<CaptureDevice> mics() override;
    // Lists them on a thread of its own, one listing at a time: a call while
    // one runs gets the answer of the next.
    void listMics(MicsAnswer answer) override;
    CaptureAccess cameraAccess() override { return CaptureAccess::authorized; }
    CaptureAccess micAccess() override { return CaptureAccess::authorized; }
    void requestCameraAccess(std::function<void(bool)> answer) override { answer(true); }
    void requestMicAccess(std::function<void(bool)> answer) override { answer(true); }
    std::shared_ptr<CameraTakeRecorder> makeCameraRecorder() override {
        return cameraFactory_ ? cameraFactory_() : nullptr;
    }
    std::shared_ptr<MicTakeRecorder> makeMicRecorder() override { return micFactory_ ? micFactory_() : nullptr; }

    // The V4L2 video capture devices under `devDir` ("/dev"), by device number.
    static std::vector<CaptureDevice> listCameras(const std::string& devDir = "/dev");
    // The PulseAudio sources that are not monitors; none when no sound server
    // answered (the query gives up after `seconds`, or when `stopped` says
    // so). Blocking: the store lists them through listMics.
    static constexpr double micListingLimit = 3;
    static std::optional<std::vector<CaptureDevice>> listMicrophones(const std::function<bool()>& stopped = {},
                                                                     double seconds = micListingLimit);

private:
    struct MicListing;

    CameraFactory cameraFactory_;
    MicFactory micFactory_;
    // Main thread: the listing under way, if one is.
    std::shared_ptr<MicListing> micListing_;
};

}  // namespace vantrel
