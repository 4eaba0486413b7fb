#include "Editor/Playback/PreviewMixer.h"

#include "Audio/AudioPlan.h"
#include "Editor/Playback/MusicChunks.h"

#include <algorithm>

namespace vantrel {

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
    if (program_) program_->setRecordedVolumes(micVolume, systemVolume);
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

// Runs on the output's thread. Everything it reads was prepared elsewhere;
// only the program decodes here, a block at a time.
void PreviewMixer::render(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    std::lock_guard lock(mutex_);
    const uint64_t at = mixed_.load();
    uint64_t skip = 0;
    {
        std::lock_guard startLock(startMutex_);
        if (programPending_) {
            programPending_ = false;
            programStart_ = int64_t(at);
        }
        skip = std::exchange(programSkip_, 0);
    }
    if (skip > 0) {
        // The skipped sound is read and let go, a block at a time.
        for (uint64_t left = program_ ? skip : 0; left > 0;) {
            const size_t n = size_t(std::min<uint64_t>(left, 4800));
            scratch_.assign(n * 2, 0.0f);
            const size_t got = program_->readFloat(scratch_.data(), n);
            left = got == n ? left - n : 0;
        }
        // The music began as late as the program.
        if (music_) musicFrame_ += skip;
        std::lock_guard startLock(startMutex_);
        if (programStart_) *programStart_ -= int64_t(skip);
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
