#include "Recording/CameraRecorder.h"

#include "Platform/Base/HostClock.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Media/WebcamWriter.h"
#include "Recording/SystemCaptureDevices.h"

#include <algorithm>

namespace vantrel {

namespace fs = std::filesystem;

namespace {
constexpr const char* kNoCameraText = "No camera found";
constexpr const char* kBusyText = "The camera is busy";
// Frames waiting for the encoder beyond this are dropped, never queued up.
constexpr size_t kMaxQueuedFrames = 3;
constexpr double kResumeSpacing = 1.0 / 30;
// How far back frames are held before the take starts: beyond the moment the
// screen's start takes to reach us on a busy machine.
constexpr double kHeldBackSeconds = 1.0;
}  // namespace

std::vector<CameraRecorder::Device> CameraRecorder::devices() { return SystemCaptureDevices::listCameras(); }

CameraRecorder::Resolver CameraRecorder::systemResolver() {
    return [](const std::optional<std::string>& id) -> std::optional<CameraSource::Input> {
        const auto cameras = devices();
        if (cameras.empty()) return std::nullopt;
        auto chosen = std::find_if(cameras.begin(), cameras.end(), [&](const Device& d) { return id && d.id == *id; });
        return CameraSource::v4l2(chosen != cameras.end() ? chosen->id : cameras.front().id);
    };
}

CameraRecorder::CameraRecorder(Resolver resolver) : resolver_(std::move(resolver)) {}

CameraRecorder::~CameraRecorder() {
    queue_.async([this] { detach(); });
    queue_.drain();
}

void CameraRecorder::detach() {
    if (source_ && sink_) source_->removeSink(sink_);
    sink_ = 0;
    source_.reset();
    heldBack_.clear();
}

void CameraRecorder::prepare(const std::optional<std::string>& deviceID, PrepareCompletion completion) {
    std::weak_ptr<CameraRecorder> weak = weak_from_this();
    queue_.async([this, weak, deviceID, completion = std::move(completion)] {
        int code = 0;
        std::optional<std::string> error;
        const auto input = resolver_(deviceID);
        CameraSource::Failure failure;
        if (!input) {
            code = kNoCamera;
            error = kNoCameraText;
        } else if (!(source_ = CameraSource::acquire(*input, &failure))) {
            switch (failure.kind) {
                case CameraSource::Failure::Kind::notFound: code = kNoCamera, error = kNoCameraText; break;
                case CameraSource::Failure::Kind::busy: code = kBusy, error = kBusyText; break;
                case CameraSource::Failure::Kind::other: error = failure.message; break;
            }
        } else {
            // The camera runs from now on; frames are dropped until the take starts.
            sink_ = source_->addSink(
                [this](const CameraFrame& frame, double host) {
                    if (queue_.pending() > kMaxQueuedFrames) return;
                    queue_.async([this, frame, host] { handleFrame(frame, host); });
                },
                [this](const std::string& reason) { queue_.async([this, reason] { deviceLost(reason); }); });
        }
        runOnMainThread([weak, code, error, completion] {
            if (auto self = weak.lock()) self->lastErrorCode_ = error ? code : 0;
            if (completion) completion(error);
        });
    });
}

void CameraRecorder::start(const fs::path& file, double hostT0) {
    queue_.async([this, file, hostT0] {
        std::error_code ec;
        fs::remove(file, ec);  // a failure shows when the file is made
        url_ = file;
        // Frames taken before the screen's first picture are not the take's;
        // those taken since, held back until now, are.
        takeFrom_ = hostT0;
        recording_ = true;
        auto held = std::move(heldBack_);
        heldBack_.clear();
        for (const auto& [frame, host] : held) handleFrame(frame, host);
    });
}

void CameraRecorder::setPaused(bool paused) {
    queue_.async([this, paused] {
        if (!recording_) return;
        if (paused_ && !paused) resumed_ = true;
        paused_ = paused;
    });
}

void CameraRecorder::handleFrame(const CameraFrame& frame, double host) {
    if (!url_ && !lost_) {
        heldBack_.emplace_back(frame, host);
        while (heldBack_.front().second < host - kHeldBackSeconds) heldBack_.pop_front();
        return;
    }
    if (!recording_ || paused_ || !url_ || lost_ || host < takeFrom_) return;
    if (!writer_) {
        writer_ = WebcamWriter::create(*url_, frame.width(), frame.height());
        if (!writer_) return;  // the next frame tries again
        firstPts_ = host;
        const double now = hostClockNow();
        std::weak_ptr<CameraRecorder> weak = weak_from_this();
        runOnMainThread([weak, host, now] {
            if (auto self = weak.lock()) self->firstHostTime_ = host, self->startedAt_ = now;
        });
    }
    if (resumed_) {
        // The pause is cut out: this frame follows the last written one.
        if (lastPts_) pausedTotal_ += ((host - pausedTotal_) - *lastPts_) - kResumeSpacing;
        resumed_ = false;
    }
    const double out = host - pausedTotal_;
    if (writer_->write(frame, out - *firstPts_)) lastPts_ = out;
}

std::optional<fs::path> CameraRecorder::finishFile() {
    recording_ = false;
    if (lostFile_) return lostFile_;
    std::string problem;
    auto file = finishWriter(writer_, url_, false, &problem);
    if (!problem.empty()) {
        // Posted before the stop's own news, so the store has it first.
        std::weak_ptr<CameraRecorder> weak = weak_from_this();
        runOnMainThread([weak, problem] {
            auto self = weak.lock();
            if (self && self->onFinishProblem) self->onFinishProblem(problem);
        });
    }
    return file;
}

void CameraRecorder::deviceLost(const std::string& reason) {
    if (lost_) return;
    lost_ = true;
    const bool wasRecording = recording_ && writer_;
    // What was written so far becomes a finished file at once.
    if (writer_) lostFile_ = finishFile();
    detach();
    if (!wasRecording && !recording_) return;
    std::weak_ptr<CameraRecorder> weak = weak_from_this();
    runOnMainThread([weak, reason] {
        auto self = weak.lock();
        if (self && self->onDeviceLost)
            self->onDeviceLost("The camera stopped during the take (" + reason + ") — the webcam ends there.");
    });
}

void CameraRecorder::stop(StopCompletion completion) {
    stop_.stop(std::move(completion), queue_, weak_from_this(), [this] {
        const auto file = finishFile();
        detach();  // the camera stops unless the preview still shows it
        return file;
    });
}

}  // namespace vantrel
