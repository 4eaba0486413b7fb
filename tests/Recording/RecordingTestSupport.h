#pragma once
// Shared pieces of the recording pipeline's tests: waiting on the event loop
// for a real child process, the scripted stand-in for the capture program, and
// camera and microphone recorders that the test finishes by hand.
#include "Recording/CaptureDevices.h"
#include "Support/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel::test {

// Runs the event loop until `done` holds; false after `seconds` of wall time
// (a wide bound: only a broken program gets near it).
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 30) {
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Runs the event loop for a moment: lets queued work run.
inline void pumpFor(double seconds) {
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The scripted capture program: VANTREL_RECORDER names it, the script and its
// log live in a private folder.
class FakeCaptureProgram {
public:
    FakeCaptureProgram() {
        ::setenv("VANTREL_RECORDER", VANTREL_FAKE_RECORDER, 1);
        ::setenv("VANTREL_FAKE_SCRIPT", dir_.file("script").c_str(), 1);
        ::setenv("VANTREL_FAKE_LOG", dir_.file("log").c_str(), 1);
    }
    ~FakeCaptureProgram() {
        ::unsetenv("VANTREL_RECORDER");
        ::unsetenv("VANTREL_FAKE_SCRIPT");
        ::unsetenv("VANTREL_FAKE_LOG");
    }
    void script(const std::string& steps) { std::ofstream(dir_.file("script")) << steps; }
    // What the program logged: "arg …", "env …" and "cmd …" lines.
    std::vector<std::string> log() const {
        std::ifstream in(dir_.file("log"));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    void resetLog() { std::filesystem::remove(dir_.file("log")); }
    bool started() const { return !log().empty(); }
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const auto& l : log())
            if (l.rfind("cmd ", 0) == 0) out.push_back(l.substr(4));
        return out;
    }

private:
    TempDir dir_;
};

// A side recorder whose stop completes when the test says so. Like the real
// recorders, a recorder reports the end of its file only while it lives: the
// completions of one the store has let go of are dropped.
struct FakeSideRecorder {
    struct Stop {
        std::weak_ptr<const void> recorder;
        StopCompletion completion;
    };
    std::optional<std::filesystem::path> file;  // what start() was given
    std::vector<bool> pauses;
    std::vector<Stop> stops;
    std::optional<std::string> prepareError;  // a camera's
    std::optional<MicFailure> micFailure;     // a microphone's
    // Held: a microphone's prepare answers only when the test runs `answerPrepare`.
    bool holdPrepare = false;
    std::function<void()> answerPrepare;
    bool writeFile = true;
    // Completes every stop asked for so far, with the file when one was written.
    void completeStops() {
        auto pending = std::move(stops);
        stops.clear();
        for (auto& s : pending)
            if (s.recorder.lock()) s.completion(writeFile && file ? file : std::nullopt);
    }
};

class FakeCamera : public CameraTakeRecorder, public std::enable_shared_from_this<FakeCamera> {
public:
    explicit FakeCamera(std::shared_ptr<FakeSideRecorder> s) : s_(std::move(s)) {}
    void prepare(const std::optional<std::string>&, PrepareCompletion c) override { c(s_->prepareError); }
    void start(const std::filesystem::path& f, double t0) override {
        s_->file = f;
        hostT0 = t0;
        std::ofstream(f) << "webcam";
    }
    void setPaused(bool p) override { s_->pauses.push_back(p); }
    void stop(StopCompletion c) override { s_->stops.push_back({weak_from_this(), std::move(c)}); }
    std::optional<double> firstHostTime() const override { return firstHost; }
    std::optional<double> startedAt() const override { return started; }
    std::optional<double> firstHost, started, hostT0;

private:
    std::shared_ptr<FakeSideRecorder> s_;
};

class FakeMic : public MicTakeRecorder, public std::enable_shared_from_this<FakeMic> {
public:
    explicit FakeMic(std::shared_ptr<FakeSideRecorder> s) : s_(std::move(s)) {}
    void prepare(const std::optional<std::string>&, MicPrepareCompletion c) override {
        if (!s_->holdPrepare) return c(s_->micFailure);
        s_->answerPrepare = [c, failure = s_->micFailure] { c(failure); };
    }
    void start(const std::filesystem::path& f, double t0) override {
        s_->file = f;
        hostT0 = t0;
        std::ofstream(f) << "mic";
    }
    void setPaused(bool p) override { s_->pauses.push_back(p); }
    void stop(StopCompletion c) override { s_->stops.push_back({weak_from_this(), std::move(c)}); }
    std::optional<double> hostT0;

private:
    std::shared_ptr<FakeSideRecorder> s_;
};

// Devices whose lists, answers and recorders the test sets.
class FakeDevices : public CaptureDevices {
public:
    std::vector<CaptureDevice> cameraList, micList;
    CaptureAccess camAccess = CaptureAccess::authorized, micAccessValue = CaptureAccess::authorized;
    bool withCamera = false, withMic = false;
    std::shared_ptr<FakeSideRecorder> camera = std::make_shared<FakeSideRecorder>();
    std::shared_ptr<FakeSideRecorder> mic = std::make_shared<FakeSideRecorder>();
    // The last recorders made, as long as the store keeps them.
    std::weak_ptr<FakeCamera> lastCamera;
    std::weak_ptr<FakeMic> lastMic;

    std::vector<CaptureDevice> cameras() override { return cameraList; }
    std::vector<CaptureDevice> mics() override { return micList; }
    // While set, listing the microphones fails as it does when no sound server answers.
    bool micListingFails = false;
    void listMics(MicsAnswer answer) override {
        answer(micListingFails ? std::nullopt : std::optional<std::vector<CaptureDevice>>(micList));
    }
    CaptureAccess cameraAccess() override { return camAccess; }
    CaptureAccess micAccess() override { return micAccessValue; }
    void requestCameraAccess(std::function<void(bool)> a) override { a(camAccess == CaptureAccess::authorized); }
    void requestMicAccess(std::function<void(bool)> a) override { a(micAccessValue == CaptureAccess::authorized); }
    std::shared_ptr<CameraTakeRecorder> makeCameraRecorder() override {
        if (!withCamera) return nullptr;
        auto made = std::make_shared<FakeCamera>(camera);
        lastCamera = made;
        return made;
    }
    std::shared_ptr<MicTakeRecorder> makeMicRecorder() override {
        if (!withMic) return nullptr;
        auto made = std::make_shared<FakeMic>(mic);
        lastMic = made;
        return made;
    }
};

}  // namespace vantrel::test
