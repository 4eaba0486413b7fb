#include "Recording/MicRecorder.h"

#include "Platform/Audio/PulseRecordStream.h"
#include "Platform/Base/HostClock.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Media/MicFileWriter.h"
#include "Recording/SystemCaptureDevices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel {

namespace fs = std::filesystem;

namespace {
// About a second of sound waiting for the encoder; beyond it chunks are dropped.
constexpr size_t kMaxQueuedChunks = 50;
// While recording runs on, sound is moved back to its time only when it has
// drifted this far (smaller wobbles of the stamps are left alone).
constexpr double kDriftLimit = 0.03;
}  // namespace

std::vector<MicRecorder::Device> MicRecorder::devices() {
    return SystemCaptureDevices::listMicrophones().value_or(std::vector<Device>{});
}

MicRecorder::MicRecorder() = default;

MicRecorder::~MicRecorder() {
    queue_.async([this] { stream_.reset(); });
    queue_.drain();
}

void MicRecorder::prepare(const std::optional<std::string>& deviceID, MicPrepareCompletion completion) {
    std::weak_ptr<MicRecorder> weak = weak_from_this();
    queue_.async([this, weak, deviceID, completion = std::move(completion)] {
        PulseRecordStream::Options options;
        options.sampleRate = kSampleRate;
        options.channels = 1;
        const auto data = [this](const float* samples, size_t frames, double hostStart) {
            if (queue_.pending() > kMaxQueuedChunks) return;
            std::vector<float> chunk(samples, samples + frames);
            queue_.async([this, chunk = std::move(chunk), hostStart] { handleChunk(chunk, hostStart); });
        };
        const auto lost = [this](const std::string& reason) { queue_.async([this, reason] { deviceLost(reason); }); };
        // The chosen microphone when the server has it, else the default one.
        // The server is asked for the source itself, so a listing that failed
        // never costs the user their choice.
        PulseRecordStream::Failure failure;
        if (deviceID) {
            options.source = *deviceID;
            stream_ = PulseRecordStream::open(options, data, lost, &failure);
            options.source.clear();
        }
        if (!stream_ && (!deviceID || failure.kind == PulseRecordStream::Failure::Kind::noDevice))
            stream_ = PulseRecordStream::open(options, data, lost, &failure);
        std::optional<MicFailure> result;
        if (!stream_) {
            switch (failure.kind) {
                case PulseRecordStream::Failure::Kind::noServer:
                    result = MicFailure{MicFailure::Kind::noSoundServer, failure.detail};
                    break;
                case PulseRecordStream::Failure::Kind::noDevice:
                    result = MicFailure{MicFailure::Kind::noMicrophone, {}};
                    break;
                case PulseRecordStream::Failure::Kind::busy: result = MicFailure{MicFailure::Kind::busy, {}}; break;
            }
        }
        const int code = !result ? 0 : result->kind == MicFailure::Kind::busy ? kBusy : kNoMicrophone;
        runOnMainThread([weak, code, result, completion] {
            if (auto self = weak.lock()) self->lastErrorCode_ = code;
            if (completion) completion(result);
        });
    });
}

void MicRecorder::start(const fs::path& file, double hostT0) {
    queue_.async([this, file, hostT0] {
        std::error_code ec;
        fs::remove(file, ec);
        url_ = file;
        hostT0_ = hostT0;
        recording_ = true;
    });
}

void MicRecorder::setPaused(bool paused) {
    // The moment the pause or resume was confirmed, on the host clock: sound
    // captured before it and still on its way is placed by its own time.
    const double at = hostClockNow();
    queue_.async([this, paused, at] {
        if (!recording_) return;
        const bool open = !pauses_.empty() && !pauses_.back().end;
        if (paused && !open) pauses_.push_back({at, std::nullopt});
        if (!paused && open) pauses_.back().end = at;
    });
}

std::vector<MicRecorder::Run> MicRecorder::place(double hostStart, size_t frames, double hostT0,
                                                 const std::vector<Pause>& pauses, int rate) {
    std::vector<Run> runs;
    auto indexAt = [&](double host) {  // first sample at or after `host`
        const double i = std::ceil((host - hostStart) * rate - 1e-6);
        return size_t(std::clamp(i, 0.0, double(frames)));
    };
    size_t i = indexAt(hostT0);
    while (i < frames) {
        const double h = hostStart + double(i) / rate;
        double pausedBefore = 0;
        double nextBoundary = std::numeric_limits<double>::infinity();
        std::optional<double> skipTo;
        for (const Pause& p : pauses) {
            const double end = p.end.value_or(std::numeric_limits<double>::infinity());
            if (end <= h) {
                pausedBefore += end - std::max(p.begin, hostT0);
            } else if (p.begin <= h) {
                skipTo = end;  // inside this pause
                break;
            } else {
                nextBoundary = std::min(nextBoundary, p.begin);
            }
        }
        if (skipTo) {
            if (std::isinf(*skipTo)) break;
            i = std::max(i + 1, indexAt(*skipTo));
            continue;
        }
        const size_t j = std::isinf(nextBoundary) ? frames : std::max(i + 1, indexAt(nextBoundary));
        runs.push_back({i, j - i, std::llround((h - hostT0 - std::max(0.0, pausedBefore)) * rate)});
        i = j;
    }
    return runs;
}

void MicRecorder::handleChunk(const std::vector<float>& samples, double hostStart) {
    if (!recording_ || !url_ || lost_) return;
    for (const Run& run : place(hostStart, samples.size(), hostT0_, pauses_)) {
        if (!writer_) {
            writer_ = MicFileWriter::create(*url_);
            if (!writer_) return;  // the next chunk tries again
        }
        const int64_t behind = run.place - writer_->position();
        // A seam: the file's start, or the first sound after a pause ended.
        const size_t closed =
            size_t(std::count_if(pauses_.begin(), pauses_.end(), [](const Pause& p) { return p.end; }));
        const bool seam = writer_->position() == 0 || closed != closedPausesSeen_;
        closedPausesSeen_ = closed;
        size_t first = run.first, count = run.count;
        if (seam || std::abs(double(behind)) > kDriftLimit * kSampleRate) {
            // Silence up to this sound's time, or the overlap cut off.
            if (behind > 0) writer_->writeSilence(size_t(behind));
            if (behind < 0) {
                const size_t cut = std::min(count, size_t(-behind));
                first += cut;
                count -= cut;
            }
        }
        if (count) writer_->write(samples.data() + first, count);
    }
}

std::optional<fs::path> MicRecorder::finishFile() {
    recording_ = false;
    if (lostFile_) return lostFile_;
    std::string problem;
    auto file = finishWriter(writer_, url_, true, &problem);
    if (!problem.empty()) {
        // Posted before the stop's own news, so the store has it first.
        std::weak_ptr<MicRecorder> weak = weak_from_this();
        runOnMainThread([weak, problem] {
            auto self = weak.lock();
            if (self && self->onFinishProblem) self->onFinishProblem(problem);
        });
    }
    return file;
}

void MicRecorder::deviceLost(const std::string& reason) {
    if (lost_) return;
    const bool wasRecording = recording_;
    if (writer_) lostFile_ = finishFile();
    lost_ = true;
    stream_.reset();
    if (!wasRecording) return;
    std::weak_ptr<MicRecorder> weak = weak_from_this();
    runOnMainThread([weak, reason] {
        auto self = weak.lock();
        if (self && self->onDeviceLost)
            self->onDeviceLost("The microphone stopped during the take (" + reason + ") — its recording ends there.");
    });
}

void MicRecorder::stop(StopCompletion completion) {
    stop_.stop(std::move(completion), queue_, weak_from_this(), [this] {
        const auto file = finishFile();
        stream_.reset();
        return file;
    });
}

}  // namespace vantrel
