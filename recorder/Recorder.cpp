#include "recorder/Recorder.h"

#include "recorder/AudioCapture.h"
#include "recorder/AudioMixer.h"
#include "recorder/ColorConvert.h"
#include "recorder/CommandReader.h"
#include "recorder/ExcludeProcess.h"
#include "recorder/FrameSource.h"
#include "recorder/InputSide.h"
#include "recorder/MainQueue.h"
#include "recorder/PartJoiner.h"
#include "recorder/PartWriter.h"
#include "recorder/ProtocolWriter.h"
#include "recorder/RecorderControl.h"
#include "recorder/ShmFrameSource.h"
#include "recorder/SoundWarning.h"
#include "recorder/TakeClock.h"
#include "recorder/X11Display.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace vantrel {

namespace {

bool statsWanted() {
    const char* v = std::getenv("VANTREL_RECORDER_STATS");
    return v && std::strcmp(v, "1") == 0;
}

class Recorder;

/// One part of the take. A grab thread takes a picture for every slot of the
/// frame rate and hands it, converted, to an encoding thread through a short
/// queue, so that a slow moment of the encoder does not make the grabs late.
/// The encoding thread writes the pictures with the audio of the same stretch
/// of host time into the part file, until the part is told to close. A part
/// closed at a given moment lasts at least until then: slots the grabs did not
/// reach show the last picture.
class PartRun {
public:
    struct Outcome {
        double seconds{};
        bool started{};
        std::string failure;      // a write failure ("recording: ")
        std::string streamError;  // the picture could no longer be grabbed
    };

    PartRun(std::string path, const MovieSettings& settings, FrameSource& source, AudioMixer* mixer)
        : path_(std::move(path)), settings_(settings), source_(source), mixer_(mixer) {}

    ~PartRun() {
        close();
        if (grabber_.joinable()) grabber_.join();
        if (encoder_.joinable()) encoder_.join();
        for (AVFrame* f : pool_) av_frame_free(&f);
        for (auto& e : queue_) av_frame_free(&e.frame);
    }

    bool open(std::string& error) {
        if (!movie_.open(path_, settings_, error)) return false;
        // Half a second of pictures may wait for the encoder.
        const int depth = std::clamp(settings_.fps / 2, 3, 30);
        for (int i = 0; i < depth; ++i) {
            AVFrame* f = movie_.newVideoFrame();
            if (!f) {
                error = "out of memory";
                return false;
            }
            pool_.push_back(f);
        }
        return true;
    }

    /// `onStarted` runs on the grab thread with the host time of the part's
    /// first picture, before any picture is handed on; `onFinished` runs on the
    /// encoding thread once the part file is finished.
    void start(std::function<void(double)> onStarted, std::function<void(Outcome)> onFinished) {
        onStarted_ = std::move(onStarted);
        onFinished_ = std::move(onFinished);
        encoder_ = std::thread([this] { encode(); });
        grabber_ = std::thread([this] { grab(); });
    }

    /// Ends the part. With a host time `until` (a pause or a stop at that
    /// moment) the movie covers the part up to it, so the take time the pause
    /// announced is never beyond the part's end.
    void close(double until = 0) {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            closeAt_ = std::max(closeAt_, until);
        }
        wake_.notify_all();
    }

    const std::string& path() const { return path_; }

private:
    struct Entry {
        AVFrame* frame{};  // nullptr: show the previous picture once more
        int64_t slot{};
    };

    int64_t sampleIndex(double host) const { return int64_t(std::llround(host * MovieSettings::sampleRate)); }

    // Takes a free picture from the pool, or nullptr when the encoder is behind.
    AVFrame* freeFrame() {
        std::lock_guard lock(mutex_);
        if (pool_.empty()) return nullptr;
        AVFrame* f = pool_.back();
        pool_.pop_back();
        return f;
    }

    bool fill(AVFrame* f, const FrameView& frame) {
        if (!av_frame_is_writable(f)) {
            // Still shared with the encoder's last picture: take fresh memory.
            av_frame_unref(f);
            if (!movie_.allocVideoBuffer(f)) return false;
        }
        bgrxToI420Bt709(frame.data, frame.stride, f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2],
                        f->linesize[2], std::min(frame.width, settings_.width) & ~1,
                        std::min(frame.height, settings_.height) & ~1);
        return true;
    }

    void push(Entry e) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(e);
        }
        wake_.notify_all();
    }

    void grab() {
        const double interval = 1.0 / settings_.fps;
        FrameView view;
        const double partStart = hostClockNow();
        AVFrame* first = freeFrame();
        if (!source_.grab(view)) {
            endGrabbing(source_.error());
            av_frame_free(&first);
            return;
        }
        if (!first || !fill(first, view)) {
            av_frame_free(&first);
            std::lock_guard lock(mutex_);
            failure_ = "out of memory";
            grabDone_ = true;
            wake_.notify_all();
            return;
        }
        // Take time 0 of this part is the moment of its first picture; the parts
        // closed before it count on from where they ended.
        {
            std::lock_guard lock(mutex_);
            partStart_ = partStart;
            started_ = true;
        }
        if (mixer_) mixer_->discardBefore(sampleIndex(partStart));
        onStarted_(partStart);
        push(Entry{first, 0});

        std::string streamError;
        int64_t n = 1;
        for (;; ++n) {
            const double target = partStart + double(n) * interval;
            {
                std::unique_lock lock(mutex_);
                const auto wait = std::chrono::duration<double>(target - hostClockNow());
                wake_.wait_until(lock,
                                 std::chrono::steady_clock::now() +
                                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait),
                                 [this] { return closing_ || !failure_.empty(); });
                if (closing_ || !failure_.empty()) break;
            }
            // A slot whose moment has passed, or a full queue, keeps the frame
            // rate constant by showing the last picture once more.
            AVFrame* f = hostClockNow() > target + interval ? nullptr : freeFrame();
            if (f) {
                if (!source_.grab(view)) {
                    std::lock_guard lock(mutex_);
                    pool_.push_back(f);
                    streamError = source_.error();
                    break;
                }
                if (!fill(f, view)) {
                    std::lock_guard lock(mutex_);
                    pool_.push_back(f);
                    failure_ = "out of memory";
                    break;
                }
            } else {
                ++duplicated_;
            }
            push(Entry{f, n});
        }
        if (streamError.empty()) repeatUntilClosed(partStart, interval, n);
        endGrabbing(streamError);
    }

    // The slots from `next` up to the moment the part was closed (a busy
    // machine may have kept the grabs behind it) show the last picture again.
    void repeatUntilClosed(double partStart, double interval, int64_t next) {
        double until = 0;
        {
            std::lock_guard lock(mutex_);
            if (!failure_.empty()) return;
            until = closeAt_;
        }
        for (; partStart + double(next) * interval < until; ++next) {
            ++duplicated_;
            push(Entry{nullptr, next});
        }
    }

    void endGrabbing(const std::string& streamError) {
        {
            std::lock_guard lock(mutex_);
            streamError_ = streamError;
            grabDone_ = true;
        }
        wake_.notify_all();
    }

    // Hands the part's audio up to `until` (a host-clock sample index) to the movie.
    bool pumpAudio(int64_t until, std::string& error) {
        if (!mixer_ || until <= audioPos_) return true;
        audioBuffer_.clear();
        mixer_->pull(audioPos_, until, audioBuffer_);
        audioPos_ = until;
        return movie_.writeAudio(audioBuffer_.data(), int(audioBuffer_.size() / MovieSettings::channels), error);
    }

    void encode() {
        const double interval = 1.0 / settings_.fps;
        std::string error;
        bool ok = true;
        double partStart = 0;
        for (;;) {
            Entry e;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty() || grabDone_; });
                if (queue_.empty()) break;  // the grabs ended and every picture is written
                e = queue_.front();
                queue_.pop_front();
                if (e.slot == 0) {
                    partStart = partStart_;
                    // The encoder opens the track with a lead-in of its own;
                    // the part's sound starts that far into the part, so
                    // each sound plays at the take time it was heard.
                    audioPos_ = sampleIndex(partStart) + movie_.audioLeadIn();
                }
            }
            if (ok) {
                ok = e.frame ? movie_.writeVideo(e.frame, error) : movie_.repeatVideo(error);
                if (ok && mixer_) {
                    // Audio arrives a little late; a source that stays silent
                    // for over a second is not waited for.
                    int64_t until = std::max(mixer_->readyEnd(), sampleIndex(hostClockNow() - 1.0));
                    until = std::min(until, sampleIndex(partStart + double(e.slot + 1) * interval));
                    ok = pumpAudio(until, error);
                }
                if (!ok) {
                    std::lock_guard lock(mutex_);
                    failure_ = error;
                    wake_.notify_all();
                }
            }
            if (e.frame) {
                std::lock_guard lock(mutex_);
                pool_.push_back(e.frame);
            }
        }

        Outcome outcome;
        {
            std::lock_guard lock(mutex_);
            outcome.started = started_;
            outcome.failure = failure_;
            outcome.streamError = streamError_;
        }
        if (outcome.started && mixer_ && outcome.failure.empty()) {
            // The audio track ends with the last frame: wait briefly for the
            // sound of the last slots, then fill what is missing with silence.
            const int64_t end = sampleIndex(partStart + movie_.duration());
            const double deadline = hostClockNow() + 0.3;
            while (mixer_->readyEnd() < end && hostClockNow() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!pumpAudio(end, error)) outcome.failure = error;
        }
        if (outcome.started && !movie_.finish(error) && outcome.failure.empty()) outcome.failure = error;
        outcome.seconds = movie_.duration();
        if (statsWanted())
            std::fprintf(stderr, "vantrel-recorder: part frames=%lld duplicated=%lld\n",
                         (long long)movie_.videoFrames(), (long long)duplicated_.load());
        onFinished_(outcome);
    }

    std::string path_;
    MovieSettings settings_;
    FrameSource& source_;
    AudioMixer* mixer_;
    PartWriter movie_;
    std::thread grabber_;
    std::thread encoder_;
    std::function<void(double)> onStarted_;
    std::function<void(Outcome)> onFinished_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool closing_{};
    double closeAt_{};  // host time the part lasts until; 0: as far as it got
    bool grabDone_{};
    bool started_{};
    double partStart_{};
    std::string failure_;
    std::string streamError_;
    std::deque<Entry> queue_;
    std::vector<AVFrame*> pool_;
    std::atomic<int64_t> duplicated_{0};

    // Encoding thread only.
    int64_t audioPos_{};
    std::vector<float> audioBuffer_;
};

/// The take: chooses the display, runs one PartRun per part, pauses by closing
/// the current part and resumes into a new part file, and at the stop joins the
/// parts into the output movie. Its state lives on the main queue.
class Recorder final : public RecorderControl {
public:
    Recorder(const RecordOptions& options, ProtocolWriter& writer, MainQueue& queue)
        : options_(options), writer_(writer), queue_(queue) {}

    void start();

    void markZoom() override {
        queue_.post([this] {
            if (clock_.accepting()) writer_.zoom(clock_.now());
        });
    }
    void setPaused(bool paused) override {
        queue_.post([this, paused] { paused ? pause() : resume(); });
    }
    void togglePaused() override {
        queue_.post([this] { clock_.paused() ? resume() : pause(); });
    }
    void stopRecording() override {
        queue_.post([this] { stop(); });
    }

private:
    void fail(const std::string& line, int status) {
        if (input_) input_->releaseHotKeys();
        writer_.error(line);
        queue_.quit(status);
    }
    void onCaptureStarted();
    void pause();
    void resume();
    void stop();
    void partStarted(double partStart);
    void partFinished(PartRun::Outcome outcome);
    void finishTake();
    void report(double duration);
    bool startPart(const std::string& path, std::string& error);

    RecordOptions options_;
    ProtocolWriter& writer_;
    MainQueue& queue_;
    TakeClock clock_;
    TakeCounters counters_;
    std::unique_ptr<FrameSource> source_;
    std::unique_ptr<AudioMixer> mixer_;
    AudioCapture audio_;
    MovieSettings settings_;
    std::string xDisplay_;
    pid_t excludePid_{};
    bool excludePidSet_{};
    std::unique_ptr<InputSide> input_;

    std::vector<std::string> segments_;
    std::unique_ptr<PartRun> part_;  // the part being recorded or closed
    bool recording_{};               // a part records or a resumed part starts
    bool closingSegment_{};
    bool resumeAfterClose_{};
    bool stopping_{};
    bool finishing_{};
    uint64_t outW_{}, outH_{};
};

void Recorder::start() {
    X11Connection x;
    if (!x.ok()) {
        if (x.failure() == X11Connection::Failure::refused) {
            // The display exists but does not let this program in.
            writer_.error("NEEDS_SCREEN_PERMISSION");
            queue_.postAfter(1.5, [this] { queue_.quit(ExitStatus::screenPermission); });
            return;
        }
        if (std::getenv("VANTREL_RECORDER_DEBUG"))
            std::fprintf(stderr, "vantrel-recorder: %s\n", x.errorText().c_str());
        fail("no displays / screen recording permission", ExitStatus::captureError);
        return;
    }
    xDisplay_ = x.displayName();
    const auto monitors = x.monitors();
    if (monitors.empty()) {
        fail("no displays / screen recording permission", ExitStatus::captureError);
        return;
    }
    MonitorInfo chosen = monitors.front();
    for (const auto& m : monitors)
        if (m.displayID == options_.displayID) {
            chosen = m;
            break;
        }

    // H.264 in 4:2:0 needs even sizes; an odd last row or column is left out.
    CaptureArea area;
    area.xDisplay = xDisplay_;
    area.x = chosen.x;
    area.y = chosen.y;
    area.width = chosen.width & ~1;
    area.height = chosen.height & ~1;
    {
        // A value that is no process id is ignored as if unset: it neither
        // hides windows nor arms the pause hot key.
        const ExcludeProcess exclude = readExcludeProcess(std::getenv("VANTREL_EXCLUDE_PID"));
        if (!exclude.warning.empty()) writer_.warn(exclude.warning);
        excludePidSet_ = exclude.set;
        excludePid_ = exclude.pid;
    }
    area.excludePid = excludePid_;
    area.excludePidSet = excludePidSet_;
    outW_ = uint64_t(area.width);
    outH_ = uint64_t(area.height);
    if (area.width < 2 || area.height < 2) {
        fail("no displays / screen recording permission", ExitStatus::captureError);
        return;
    }

    if (excludePidSet_) source_ = makeExclusionFrameSource(area);
    if (!source_) {
        auto shm = std::make_unique<ShmFrameSource>(area, options_.showsCursor);
        if (!shm->ok()) {
            fail("startCapture: " + shm->error(), ExitStatus::captureError);
            return;
        }
        source_ = std::move(shm);
    }

    bool haveAudio = false;
    if (options_.sysAudio || options_.mic) {
        mixer_ = std::make_unique<AudioMixer>(2, MovieSettings::sampleRate, MovieSettings::channels);
        const auto result = audio_.start(*mixer_, options_.sysAudio, options_.mic);
        if (const std::string warning = soundWarning(options_.sysAudio, options_.mic, result); !warning.empty())
            writer_.warn(warning);
        options_.mic = options_.mic && result.microphone;
        options_.sysAudio = options_.sysAudio && result.systemAudio;
        haveAudio = result.systemAudio || result.microphone;
        if (!haveAudio) mixer_.reset();
    }

    settings_.width = area.width;
    settings_.height = area.height;
    settings_.fps = options_.fps;
    settings_.audio = haveAudio;
    if (const char* preset = std::getenv("VANTREL_RECORDER_PRESET")) settings_.preset = preset;

    std::string error;
    segments_ = {options_.outPath};
    if (!startPart(options_.outPath, error)) {
        segments_.clear();
        fail("addRecordingOutput: " + error, ExitStatus::captureError);
        return;
    }
    queue_.post([this] { onCaptureStarted(); });
}

bool Recorder::startPart(const std::string& path, std::string& error) {
    auto run = std::make_unique<PartRun>(path, settings_, *source_, mixer_.get());
    if (!run->open(error)) {
        run.reset();
        ::unlink(path.c_str());
        return false;
    }
    part_ = std::move(run);
    recording_ = true;
    part_->start([this](double partStart) { partStarted(partStart); },
                 [this](PartRun::Outcome outcome) { queue_.post([this, outcome] { partFinished(outcome); }); });
    return true;
}

// On the part's grab thread. Take time 0 of this part is the moment of its
// first picture; the parts closed before it count on from where they ended.
void Recorder::partStarted(double partStart) {
    clock_.setT0(partStart - clock_.closedSeconds());
    if (!clock_.paused()) {
        writer_.started(clock_.t0());
        return;
    }
    const double resumedAt = clock_.closedSeconds();
    clock_.setPaused(false);
    writer_.resume(resumedAt);
    // The pointer may have moved while paused: where it is now holds from here.
    // (A resume is only asked for after the input side is installed.)
    if (input_) input_->markPointer(resumedAt);
}

void Recorder::onCaptureStarted() {
    writer_.ready();
    TakeContext context{writer_, clock_, counters_, *this, queue_, options_, xDisplay_, excludePid_, excludePidSet_};
    input_ = installInputSide(context);
    // Commands are read on their own thread and handed to the main queue in order.
    std::thread([this] {
        readCommands(STDIN_FILENO, [this](Command c) {
            switch (c) {
                case Command::zoom: markZoom(); break;
                case Command::pause: setPaused(true); break;
                case Command::resume: setPaused(false); break;
                case Command::stop: stopRecording(); break;
                case Command::none: break;
            }
        });
    }).detach();
}

void Recorder::pause() {
    if (!clock_.started() || stopping_) return;
    if (clock_.paused()) {
        resumeAfterClose_ = false;  // a pause while the paused part still closes cancels a waiting resume
        return;
    }
    if (!recording_) return;
    const double at = hostClockNow();
    clock_.setPaused(true);
    // The part lasts until the moment announced, so the resume's take time,
    // which counts the closed parts, is never before it.
    part_->close(at);
    closingSegment_ = true;
    recording_ = false;
    const double pausedAt = clock_.takeTime(at);
    // Where the pointer is at the pause holds until it, whenever it last moved.
    if (input_) input_->markPointer(pausedAt);
    writer_.pause(pausedAt);
}

void Recorder::resume() {
    if (!clock_.started() || stopping_ || !clock_.paused() || recording_) return;
    if (closingSegment_) {
        resumeAfterClose_ = true;
        return;
    }
    const std::string path = options_.outPath + ".part" + std::to_string(segments_.size()) + ".mp4";
    ::unlink(path.c_str());
    std::string error;
    part_.reset();
    if (!startPart(path, error)) {
        writer_.warn("resume: " + (error.empty() ? std::string("unknown") : error));
        return;
    }
    segments_.push_back(path);
}

void Recorder::stop() {
    if (stopping_) return;
    stopping_ = true;
    clock_.setStopping();
    // Finishing the movie can take a while; the keys are the user's again now.
    if (input_) input_->releaseHotKeys();
    writer_.stopping();
    queue_.postAfter(120, [this] {
        std::fputs("recorder: finalize did not complete within 120s; forcing exit\n", stderr);
        fail("finalize timed out", ExitStatus::finalizeTimeout);
    });
    if (recording_) {
        recording_ = false;
        closingSegment_ = true;
        // Events were taken up to now: the movie reaches this far too.
        part_->close(hostClockNow());
    } else if (!closingSegment_) {
        finishTake();
    }
}

void Recorder::partFinished(PartRun::Outcome outcome) {
    const bool resumedPart = segments_.size() > 1 && part_ && part_->path() == segments_.back();
    closingSegment_ = false;
    recording_ = false;
    part_.reset();
    const std::string why = outcome.streamError.empty() ? outcome.failure : outcome.streamError;

    if (!outcome.started) {
        if (!resumedPart) {
            fail("startCapture: " + why, ExitStatus::captureError);
            return;
        }
        // A resumed part that never started holds nothing: it is dropped and
        // the take stays paused; a stop still finishes the take.
        ::unlink(segments_.back().c_str());
        segments_.pop_back();
        writer_.warn("resume: " + (why.empty() ? std::string("unknown") : why));
        if (stopping_) finishTake();
        return;
    }
    if (!outcome.failure.empty()) {
        fail("recording: " + outcome.failure, ExitStatus::captureError);
        return;
    }
    clock_.setClosedSeconds(clock_.closedSeconds() + outcome.seconds);
    if (!outcome.streamError.empty() && !stopping_ && !clock_.paused()) {
        // The picture can no longer be grabbed: the take ends with what it has.
        writer_.warn("stream stopped: " + outcome.streamError);
        stop();
        return;
    }
    if (stopping_) {
        finishTake();
    } else if (resumeAfterClose_) {
        resumeAfterClose_ = false;
        resume();
    }
}

void Recorder::finishTake() {
    if (finishing_) return;
    finishing_ = true;
    audio_.stop();
    if (segments_.size() < 2) {
        report(clock_.closedSeconds());
        return;
    }
    // Joining copies packets and can take a while for a long take: it runs off
    // the main queue so that the watchdog stays armed.
    const auto parts = segments_;
    const std::string outPath = options_.outPath;
    std::thread([this, parts, outPath] {
        JoinResult result = joinParts(parts, outPath);
        queue_.post([this, result = std::move(result), outPath] {
            for (const auto& w : result.warnings) writer_.warn(w);
            if (result.ok) {
                report(result.duration);
                return;
            }
            if (result.firstPartLost) {
                fail("join: " + result.error + "; the movie before the first pause could not be restored",
                     ExitStatus::captureError);
                return;
            }
            writer_.warn("Couldn't join the paused parts (" + result.error +
                         "). Kept the part before the first pause; the rest is beside it.");
            report(movieDuration(outPath));
        });
    }).detach();
}

void Recorder::report(double duration) {
    writer_.stopped(duration, outW_, outH_, counters_.moves.load(), counters_.clicks.load(), counters_.keys.load());
    queue_.quit(ExitStatus::stopped);
}

}  // namespace

int runRecorder(const RecordOptions& options) {
    // Ctrl+C in a terminal finishes the movie like "stop"; it is taken by one
    // thread, so it is blocked in every other thread started from here on.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    // Standard error is for this program's own diagnostics.
    av_log_set_level(std::getenv("VANTREL_RECORDER_DEBUG") ? AV_LOG_INFO : AV_LOG_QUIET);
    // No single allocation of FFmpeg's beyond 512 MB: far above a 4K frame,
    // far below what a broken stream could ask for.
    av_max_alloc(size_t(512) << 20);

    MainQueue& queue = MainQueue::shared();
    auto* recorder = new Recorder(options, ProtocolWriter::shared(), queue);  // lives until the process exits
    std::thread([set, recorder] {
        int sig = 0;
        while (sigwait(&set, &sig) == 0)
            if (sig == SIGINT) recorder->stopRecording();
    }).detach();
    queue.post([recorder] { recorder->start(); });
    return queue.run();
}

}  // namespace vantrel
