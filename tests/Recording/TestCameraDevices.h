#pragma once
// The machine's devices, with a generated test picture as its one camera
// (these machines have none) and the sound server's default microphone.
#include "Platform/Media/CameraSource.h"
#include "Recording/CameraRecorder.h"
#include "Recording/MicRecorder.h"
#include "Recording/SystemCaptureDevices.h"

namespace vantrel::test {

class TestCameraDevices : public SystemCaptureDevices {
public:
    TestCameraDevices()
        : SystemCaptureDevices(
              [] {
                  return std::make_shared<CameraRecorder>([](const std::optional<std::string>&) {
                      return CameraSource::lavfi("testsrc2=s=640x360:r=30,realtime");
                  });
              },
              [] { return std::make_shared<MicRecorder>(); }) {}
    std::vector<CaptureDevice> cameras() override { return {{"test-picture", "Test picture"}}; }
};

}  // namespace vantrel::test
