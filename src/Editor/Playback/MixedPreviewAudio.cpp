/*
 * Drives the preview's music, click sounds and effects through a shared mixer. start() records the
 * settings of a run and sets its music going, tick() then adjusts the music volume and sounds the
 * clicks for each step of the playhead, and stop() silences everything. An audition uses the same
 * music slot as a run, so starting a run ends it first.
 */
#include "Editor/Playback/MixedPreviewAudio.h"

#include "Audio/AudioMix.h"
#include "Editor/Playback/MusicChunks.h"
#include "Editor/Playback/PreviewMixer.h"

#include <cmath>

namespace vantrel {

namespace {
constexpr int kRate = AudioOutput::kSampleRate;
std::shared_ptr<const std::vector<float>> shared(std::vector<float> samples) {
    return std::make_shared<const std::vector<float>>(std::move(samples));
}
}  // namespace

// The three sounds are rendered once here and passed to the mixer as shared samples at each play.
MixedPreviewAudio::MixedPreviewAudio(std::shared_ptr<PreviewMixer> mixer)
    : mixer_(std::move(mixer)),
      click_(shared(AudioMix::clickSamples(kRate))),
      whoosh_(shared(AudioMix::whooshSamples(kRate))),
      pop_(shared(AudioMix::popSamples(kRate))) {}

MixedPreviewAudio::~MixedPreviewAudio() {
    mixer_->setMusic(nullptr, 0);
    mixer_->setBusy(false);
}

bool MixedPreviewAudio::ensureRunning() { return mixer_->ensureRunning(); }

float MixedPreviewAudio::musicVolume() const { return mixer_->musicVolume(); }

void MixedPreviewAudio::start(const EditorSettings& settings, const OutputClock& clock, double at,
                              const std::vector<double>& clicks, const std::optional<AudioLevels>& levels) {
    mixer_->setBusy(true);
    // An audition's pending stop would otherwise clear the music of this run.
    stopAudition();
    clicks_ = clicks;
    clickSounds_ = settings.clickSoundsEnabled;
    levels_ = levels;
    musicBase_ = float(settings.musicVolume);
    ducking_ = levels && settings.musicDucking;
    if (levels) {
        const auto [floor, speech] = levels->floorAndSpeech();
        // Ducking needs speech to stand more than 6 above the floor. With floor -50 and speech -30
        // it stays on, and the threshold is -50 + 20 * 0.35 = -43; with speech -45 it is off.
        ducking_ = ducking_ && speech > floor + 6;
        duckThreshold_ = floor + (speech - floor) * 0.35f;
    }
    // Cleared before the early returns, so a run without a track does not go on with older music.
    mixer_->setMusic(nullptr, 0);
    if (!ensureRunning()) return;
    if (settings.musicTrack == MusicTrack::none) return;
    const double length = clock.outputLength();
    // The music follows output time, so the source position is mapped past any cut first.
    const double o = clock.outputAtOrAfter(at);
    mixer_->setMusicVolume(musicBase_);
    // The chunks of an earlier run serve again while the track and the
    // edit's length stay the same; only the chunks near the playhead are kept.
    if (!music_ || music_->track() != settings.musicTrack || std::fabs(music_->duration() - length) >= 0.05)
        music_ = std::make_shared<MusicChunks>(settings.musicTrack, length, kRate);
    const auto frame = uint64_t(std::max(0.0, std::floor(o * kRate)));
    music_->prepare(frame);
    mixer_->setMusic(music_, frame);
}

// music_ is kept, so the next start() can reuse its chunks.
void MixedPreviewAudio::stop() {
    mixer_->setBusy(false);
    mixer_->setMusic(nullptr, 0);
    mixer_->stopVoice(PreviewMixer::Voice::click);
    mixer_->stopVoice(PreviewMixer::Voice::effect);
}

// Covers the step from a to b, in source time.
void MixedPreviewAudio::tick(double a, double b) {
    if (ducking_ && levels_ && mixer_->output().running()) {
        const float level = levels_->level(b);
        const bool speech = level > duckThreshold_;
        const float target = speech ? musicBase_ * kDuckedLevel : musicBase_;
        const float k = speech ? kEaseDown : kEaseUp;
        const float v = mixer_->musicVolume();
        // Moves a fraction k of the remaining way on each tick, so the volume glides; speech and
        // silence have separate rates.
        mixer_->setMusicVolume(v + (target - v) * k);
    }
    // A step of half a second or more is a seek or a stall: no clicks.
    if (!clickSounds_ || !(a < b) || !(b - a < 0.5) || clicks_.empty()) return;
    for (double c : clicks_) {
        // The start is left out and the end included: a click at 1.02 sounds in the step 1.00 to
        // 1.02 and not again in 1.02 to 1.04.
        if (!(a < c && c <= b)) continue;
        if (!ensureRunning()) return;
        mixer_->play(PreviewMixer::Voice::click, click_, kClickGain);
        ++clicksSounded_;
    }
}

void MixedPreviewAudio::playWhoosh() {
    if (ensureRunning()) mixer_->play(PreviewMixer::Voice::effect, whoosh_, kEffectGain);
}

void MixedPreviewAudio::playPop() {
    if (ensureRunning()) mixer_->play(PreviewMixer::Voice::effect, pop_, kEffectGain);
}

void MixedPreviewAudio::audition(MusicTrack track, double volume) {
    stopAudition();
    if (track == MusicTrack::none || !ensureRunning()) return;
    auto chunks = std::make_shared<MusicChunks>(track, kAuditionSeconds, kRate);
    chunks->prepare(0);
    mixer_->setMusicVolume(float(volume));
    mixer_->setMusic(chunks, 0);
    auditionStop_ = mixer_->scheduler().after(kAuditionStop, [this] { mixer_->setMusic(nullptr, 0); });
}

// Does nothing without an audition, so it cannot cut the music of a run.
void MixedPreviewAudio::stopAudition() {
    if (!auditionStop_) return;
    auditionStop_.reset();
    mixer_->setMusic(nullptr, 0);
}

}  // namespace vantrel
