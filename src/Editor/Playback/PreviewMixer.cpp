#include "Editor/Playback/PreviewMixer.h"

#include "Audio/AudioPlan.h"
#include "Editor/Playback/MusicChunks.h"

#include <algorithm>
#include <ctime>

namespace vantrel {

namespace {

// Processor time the calling thread has used, in seconds.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The mixer's lock as the output's thread holds it, timed by the work done
// under it: the longest hold so far is kept.
class TimedLock {
public:
    TimedLock(std::mutex& mutex, std::atomic<double>& longest)
        : lock_(mutex), longest_(longest), since_(threadSeconds()) {}
    ~TimedLock() {
        const double held = threadSeconds() - since_;
        double longest = longest_.load();
        while (held > longest && !longest_.compare_exchange_weak(longest, held)) {}
    }
    TimedLock(const TimedLock&) = delete;
    TimedLock& operator=(const TimedLock&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
    std::atomic<double>& longest_;
    double since_;
};

}  // namespace

PreviewMixer::PreviewMixer(Scheduler& scheduler, std::unique_ptr<AudioOutput> output)
    : scheduler_(scheduler), output_(std::move(output)) {
    mixed_ = output_->renderedFrames();
}

PreviewMixer::~PreviewMixer() {
    idleStop_.reset();
    output_->stop();
}

bool PreviewMixer::ensureRunning() {
    if (!output_->running()) {
        mixed_ = output_->renderedFrames();
        output_->start([this](float* out, size_t frames) { render(out, frames); });
    }
    scheduleIdleStop();
    return output_->running();
}

void PreviewMixer::scheduleIdleStop() {
    idleStop_ = scheduler_.after(kIdleStop, [this] {
        if (busy_) scheduleIdleStop();
        else output_->stop();
    });
}

uint64_t PreviewMixer::setProgram(std::unique_ptr<AudioPlan> program) {
    std::unique_ptr<AudioPlan> old;
    std::lock_guard lock(mutex_);
    old = std::exchange(program_, std::move(program));
    programPending_ = true;
    programVolumes_.reset();
    std::lock_guard startLock(startMutex_);
    programStart_.reset();
    programSkip_ = 0;
    return ++programTicket_;
}

std::optional<int64_t> PreviewMixer::runStart(uint64_t ticket) const {
    std::lock_guard lock(startMutex_);
    if (ticket != programTicket_) return std::nullopt;
    return programStart_;
}

void PreviewMixer::skipProgram(uint64_t ticket, uint64_t frames) {
    std::lock_guard lock(startMutex_);
    if (ticket != programTicket_ || !programStart_ || programSkip_ > 0) return;
    programSkip_ = frames;
}

void PreviewMixer::setProgramVolumes(double micVolume, double systemVolume) {
    std::lock_guard lock(mutex_);
    programVolumes_ = {micVolume, systemVolume};
}

std::optional<PreviewMixer::SkipMade> PreviewMixer::lastSkip() const {
    std::lock_guard lock(startMutex_);
    return lastSkip_;
}

void PreviewMixer::setMusic(std::shared_ptr<MusicChunks> music, uint64_t fromFrame) {
    std::lock_guard lock(mutex_);
    music_ = std::move(music);
    musicFrame_ = fromFrame;
}

bool PreviewMixer::musicPlaying() const {
    std::lock_guard lock(mutex_);
    return bool(music_);
}

void PreviewMixer::play(Voice voice, std::shared_ptr<const std::vector<float>> samples, float gain) {
    if (!samples || samples->empty()) return;
    std::lock_guard lock(mutex_);
    shots_.push_back({voice, std::move(samples), gain});
}

void PreviewMixer::stopVoice(Voice voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(shots_, [&](const Shot& s) { return s.voice == voice; });
}

// Runs on the output's thread before a block is mixed. A skip asked for is
// made by seeking the program's files, which takes a moment however far it
// goes: the program is out of the mix meanwhile, so the main thread, which
// may replace it (a seek, a pause) or change the music, never waits for it.
void PreviewMixer::skipAhead() {
    uint64_t ticket = 0, frames = 0;
    std::unique_ptr<AudioPlan> program;
    {
        TimedLock lock(mutex_, longestHold_);
        std::lock_guard startLock(startMutex_);
        if (programSkip_ == 0) return;
        frames = std::exchange(programSkip_, 0);
        ticket = programTicket_;
        program = std::move(program_);
    }
    uint64_t decoded = 0;
    if (program) {
        const uint64_t before = program->decodedFrames();
        program->seek(program->position() + frames);
        decoded = program->decodedFrames() - before;
    }
    TimedLock lock(mutex_, longestHold_);
    std::lock_guard startLock(startMutex_);
    // A program that replaced this one meanwhile plays from its own start;
    // this one is let go once the lock is free.
    if (ticket != programTicket_) return;
    program_ = std::move(program);
    // The music began as late as the program.
    if (music_) musicFrame_ += frames;
    if (programStart_) *programStart_ -= int64_t(frames);
    lastSkip_ = SkipMade{frames, decoded};
}

// Runs on the output's thread. Everything it reads was prepared elsewhere;
// only the program decodes here, a block at a time.
void PreviewMixer::render(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    skipAhead();
    TimedLock lock(mutex_, longestHold_);
    const uint64_t at = mixed_.load();
    {
        std::lock_guard startLock(startMutex_);
        if (programPending_) {
            programPending_ = false;
            programStart_ = int64_t(at);
        }
    }
    if (program_ && programVolumes_) {
        program_->setRecordedVolumes(programVolumes_->first, programVolumes_->second);
        programVolumes_.reset();
    }
    if (program_) {
        scratch_.assign(frames * 2, 0.0f);
        const size_t got = program_->readFloat(scratch_.data(), frames);
        for (size_t i = 0; i < got * 2; ++i) out[i] += scratch_[i];
    }
    if (music_) {
        musicL_.assign(frames, 0.0f);
        musicR_.assign(frames, 0.0f);
        music_->read(musicFrame_, musicL_.data(), musicR_.data(), frames);
        musicFrame_ += frames;
        const float v = musicVolume_.load();
        for (size_t i = 0; i < frames; ++i) {
            out[2 * i] += musicL_[i] * v;
            out[2 * i + 1] += musicR_[i] * v;
        }
    }
    for (auto& shot : shots_) {
        const auto& s = *shot.samples;
        const size_t n = std::min(frames, s.size() - shot.position);
        for (size_t i = 0; i < n; ++i) {
            const float v = s[shot.position + i] * shot.gain;
            out[2 * i] += v;
            out[2 * i + 1] += v;
        }
        shot.position += n;
    }
    std::erase_if(shots_, [](const Shot& s) { return s.position >= s.samples->size(); });
    mixed_ = at + frames;
}

}  // namespace vantrel
