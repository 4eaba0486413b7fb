#pragma once
// The seam between the take and the devices beside the screen: the cameras and
// microphones that can be chosen, whether the system lets us use them, and the
// recorders that write "webcam.mov" and "mic.m4a" during a take. The store
// talks to these interfaces only, so the real recorders (and fakes in tests)
// plug in without the store knowing them.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// A camera or microphone that can be chosen.
struct CaptureDevice {
    std::string id;    // stable identifier, stored as "cameraID" / "micID"
    std::string name;  // what the user sees
    bool operator==(const CaptureDevice&) const = default;
};

enum class CaptureAccess { authorized, notDetermined, denied, restricted };

// Completion of a prepare: nothing on success, else the reason in the user's words.
using PrepareCompletion = std::function<void(const std::optional<std::string>& error)>;
// Why a microphone recorder could not be prepared.
struct MicFailure {
    enum class Kind { noSoundServer, noMicrophone, busy };
    Kind kind{Kind::noMicrophone};
    std::string why;  // noSoundServer: why none answered, in the sound library's words
    // What it says on its own: "No microphone found", "The microphone is busy"
    // or "No sound server answered (why)".
    std::string message() const;
    bool operator==(const MicFailure&) const = default;
};
// Completion of a microphone's prepare: nothing on success, else why not.
using MicPrepareCompletion = std::function<void(const std::optional<MicFailure>& failure)>;
// Completion of a stop: the finished file, or nothing when none was written.
using StopCompletion = std::function<void(const std::optional<std::filesystem::path>& file)>;

// Writes the webcam beside the screen. Every completion runs on the main thread.
class CameraTakeRecorder {
public:
    virtual ~CameraTakeRecorder() = default;
    // Opens the camera (`deviceID` none: the default camera) without writing.
    virtual void prepare(const std::optional<std::string>& deviceID, PrepareCompletion completion) = 0;
    // Begins writing to `file` from the first frame taken at or after `hostT0`
    // (host-clock seconds, the screen's take time 0), so that the webcam
    // starts with the screen even when the screen's start is learnt late.
    virtual void start(const std::filesystem::path& file, double hostT0) = 0;
    virtual void setPaused(bool paused) = 0;
    // Closes the file; may be called more than once, each completion runs.
    virtual void stop(StopCompletion completion) = 0;
    // Host-clock seconds of the first written frame, when known.
    virtual std::optional<double> firstHostTime() const = 0;
    // Host-clock seconds at which writing began, when known.
    virtual std::optional<double> startedAt() const = 0;

    // Called on the main thread when the camera stops during the take; the
    // file written up to then is finished and kept.
    std::function<void(const std::string& message)> onDeviceLost;
    // Called on the main thread, before the stop completes, when the file
    // could not be finished under its name: the stop then gets the recorded
    // file itself, which reads as it is, and `why` says what went wrong.
    std::function<void(const std::string& why)> onFinishProblem;
};

// Writes the microphone beside the screen. Every completion runs on the main thread.
class MicTakeRecorder {
public:
    virtual ~MicTakeRecorder() = default;
    // Opens the microphone (`deviceID` none, or one that is not there: the
    // default one) without writing.
    virtual void prepare(const std::optional<std::string>& deviceID, MicPrepareCompletion completion) = 0;
    // Begins writing to `file`; sound from before `hostT0` (host-clock
    // seconds, the screen's take time 0) is dropped, so both files share time 0.
    virtual void start(const std::filesystem::path& file, double hostT0) = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void stop(StopCompletion completion) = 0;

    // Called on the main thread when the microphone stops during the take;
    // the file written up to then is finished and kept.
    std::function<void(const std::string& message)> onDeviceLost;
    // As the camera's: the file kept under its recording name, and why.
    std::function<void(const std::string& why)> onFinishProblem;
};

class CaptureDevices {
public:
    virtual ~CaptureDevices() = default;
    virtual std::vector<CaptureDevice> cameras() = 0;
    virtual std::vector<CaptureDevice> mics() = 0;
    // The microphones, handed to `answer` on the main thread; none when the
    // listing failed (no sound server answered in time), which says nothing
    // about which microphones there are. Listing them asks the sound server,
    // which may be slow to answer or never answer: a system's devices list
    // them off the main thread. By default, at once.
    using MicsAnswer = std::function<void(std::optional<std::vector<CaptureDevice>>)>;
    virtual void listMics(MicsAnswer answer) { answer(mics()); }
    virtual CaptureAccess cameraAccess() = 0;
    virtual CaptureAccess micAccess() = 0;
    // Ask the user; the answer comes on the main thread.
    virtual void requestCameraAccess(std::function<void(bool granted)> answer) = 0;
    virtual void requestMicAccess(std::function<void(bool granted)> answer) = 0;
    // A new recorder for one take; nothing when this build has none.
    virtual std::shared_ptr<CameraTakeRecorder> makeCameraRecorder() = 0;
    virtual std::shared_ptr<MicTakeRecorder> makeMicRecorder() = 0;
};

}  // namespace vantrel
