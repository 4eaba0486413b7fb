#pragma once
// The machine's own cameras (V4L2 capture devices) and microphones (PulseAudio
// sources, monitors of outputs left out). Linux asks no permission for either:
// a device that cannot be opened fails when its recorder prepares. Recorders
// are made by the factories given here; without them a take records the
// screen alone (the capture program then records the microphone itself).
#include "Recording/CaptureDevices.h"

namespace vantrel {

class SystemCaptureDevices : public CaptureDevices {
public:
    using CameraFactory = std::function<std::shared_ptr<CameraTakeRecorder>()>;
    using MicFactory = std::function<std::shared_ptr<MicTakeRecorder>()>;

    SystemCaptureDevices(CameraFactory camera = {}, MicFactory mic = {})
        : cameraFactory_(std::move(camera)), micFactory_(std::move(mic)) {}

    std::vector<CaptureDevice> cameras() override;
    std::vector<CaptureDevice> mics() override;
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
    // The PulseAudio sources that are not monitors; empty without a sound
    // server (the query gives up after about a second).
    static std::vector<CaptureDevice> listMicrophones();

private:
    CameraFactory cameraFactory_;
    MicFactory micFactory_;
};

}  // namespace vantrel
