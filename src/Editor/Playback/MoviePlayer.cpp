#include "Editor/Playback/MoviePlayer.h"

#include "Audio/AudioPlan.h"
#include "Audio/OpenAudioFiles.h"
#include "Editor/Playback/PreviewMixer.h"
#include "Platform/Base/BatchThread.h"
#include "Platform/Base/VantrelError.h"
#include "Platform/Core/RealtimePriority.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

MoviePlayer::MoviePlayer(const Session& session, std::shared_ptr<PreviewMixer> mixer, int decodeThreads)
    : session_(session), mixer_(std::move(mixer)), soundFiles_(std::make_shared<OpenAudioFiles>()) {
    const auto& meta = session_.meta;
    // Opening a long recording's sound indexes all of it: done now, off the
    // interface thread, rather than when Play is first pressed.
    std::vector<std::string> sounds;
    if (const auto mic = session_.micURL()) sounds.push_back(mic->string());
    if (meta.hasAudio || !sounds.empty()) sounds.push_back((session_.directory / meta.video).string());
    soundOpener_ = std::jthread([files = soundFiles_, sounds] {
        markBatchThread();
        for (const auto& path : sounds) files->prepare(path, {AudioPlan::kSampleRate, AudioPlan::kChannels});
    });
    screen_ = TrackDecoder::open((session_.directory / meta.video).string(), decodeThreads);
    if (const auto webcam = session_.webcamURL()) webcam_ = TrackDecoder::open(webcam->string(), decodeThreads);
    webcamOffset_ = meta.webcamOffset.value_or(0);
    if (!std::isfinite(webcamOffset_)) webcamOffset_ = 0;
    showStills(0);
}

MoviePlayer::~MoviePlayer() {
    holdDisplayPriority(false);
    if (mixer_) {
        mixer_->setProgram(nullptr);
        mixer_->setBusy(false);
    }
}

std::optional<double> MoviePlayer::heardLocked() const {
    const auto start = mixer_->runStart(programTicket_);
    if (!start) return std::nullopt;
    const auto played = int64_t(mixer_->output().playedFrames());
    if (played <= *start) return std::nullopt;
    return double(played - *start) / AudioOutput::kSampleRate;
}

double MoviePlayer::outputTime() const {
    std::lock_guard lock(mutex_);
    if (!playing_ || runBuilding_) return runOut_;
    const double t = runClock_.read(mixer_->scheduler().now(), heardLocked());
    // A sound that began well after its picture (a server slow to start
    // playing) skips ahead to it rather than holding the picture back.
    if (const double skip = runClock_.takeSkip(); skip > 0)
        mixer_->skipProgram(programTicket_, uint64_t(skip * AudioOutput::kSampleRate));
    return std::min(runOut_ + t, planLength_);
}

std::optional<double> MoviePlayer::soundOutputTime() const {
    std::lock_guard lock(mutex_);
    if (!playing_ || runBuilding_) return std::nullopt;
    const auto heard = heardLocked();
    if (!heard) return std::nullopt;
    return std::min(runOut_ + *heard, planLength_);
}

double MoviePlayer::currentTime() const {
    if (!playing_) {
        std::lock_guard lock(mutex_);
        return pausedAt_;
    }
    const double o = outputTime();
    std::lock_guard lock(mutex_);
    return clock_.sourceForOutput(o);
}

OutputClock MoviePlayer::clockFrom(const OutputClock& clock, double o) {
    OutputClock part;
    part.speed = clock.speed;
    for (const auto& p : clock.pieces) {
        if (p.outStart + p.outLen <= o) continue;
        OutputClock::Piece q = p;
        if (p.outStart < o) {
            q.start = p.start + (o - p.outStart) * p.rate;
            q.outLen = p.outLen - (o - p.outStart);
            q.outStart = o;
        }
        q.outStart -= o;
        part.pieces.push_back(q);
        part.ranges.push_back({q.start, q.end});
    }
    return part;
}

void MoviePlayer::startRun(double from) {
    ++runsStarted_;
    // A source time inside a cut (an edit made under the playing playhead)
    // goes on at the next kept time.
    const double o = clock_.outputAtOrAfter(from);
    const auto& meta = session_.meta;
    if (!plannedFor_ || !(*plannedFor_ == clock_)) {
        // The plans are made again only when the kept pieces change.
        screenPlan_ = webcamPlan_ = std::nullopt;
        if (screen_)
            screenPlan_ = PreviewComposition::build(clock_.pieces, screen_->info().startTime + screen_->info().duration,
                                                    meta.duration, 0);
        if (webcam_)
            webcamPlan_ = PreviewComposition::build(clock_.pieces, webcam_->info().startTime + webcam_->info().duration,
                                                    webcam_->info().duration, webcamOffset_);
        plannedFor_ = clock_;
    }
    if (screen_) {
        if (screenPlan_) screen_->run(*screenPlan_, o);
        else screen_->halt();
    }
    if (webcam_) {
        if (webcamPlan_) webcam_->run(*webcamPlan_, o);
        else webcam_->halt();
    }

    // The first run takes the sound files the player opened at the start
    // (waiting for that rather than opening them a second time).
    if (soundOpener_.joinable()) soundOpener_.join();
    // A run that replaces a playing one (a seek or an edit while playing)
    // first takes the old run's sound out of the mix: that hands its open
    // sound files back, so the new run goes on with them rather than opening
    // and indexing them again. The clock holds at the new run's start until
    // the new run begins.
    {
        std::lock_guard lock(mutex_);
        runOut_ = o;
        runBuilding_ = true;
        mixer_->setProgram(nullptr);
    }
    // The recording's own sound along the same plan: the microphone at its
    // volume and the screen's sound at the system volume, pitch kept where
    // the edit speeds up. The preview's own sounds (music, clicks, whooshes)
    // are the preview audio's.
    std::unique_ptr<AudioPlan> program;
    EditorSettings quiet = settings_;
    quiet.clickSoundsEnabled = false;
    quiet.transitionSounds = false;
    quiet.musicTrack = MusicTrack::none;
    quiet.loudnessNormalize = false;
    try {
        auto built = buildAudio(session_.directory / meta.video, session_.micURL(), meta, quiet, clockFrom(clock_, o),
                                soundFiles_);
        program = std::move(built.plan);
    } catch (const VantrelError&) {
        // The sound cannot be read: the edit plays without it.
    }
    // The sound starts as soon as the decoders hold the run's first pictures
    // (a decoder that must seek does so while the sound is built; from the
    // paused frame it goes on without a seek), so a run never opens with
    // pictures lagging behind what is heard. A decoder that takes longer
    // does not hold the sound back further.
    waitUntilReady(o, kPreroll);
    mixer_->setBusy(true);
    mixer_->ensureRunning();
    std::lock_guard lock(mutex_);
    runOut_ = o;
    planLength_ = clock_.outputLength();
    programTicket_ = mixer_->setProgram(std::move(program));
    runClock_.start(mixer_->scheduler().now());
    runBuilding_ = false;
}

void MoviePlayer::showStills(double t) {
    {
        std::lock_guard lock(mutex_);
        pausedAt_ = t;
    }
    if (screen_) screen_->showStill(t);
    if (webcam_) {
        const double w = t + webcamOffset_;
        const bool inside = w >= 0 && w <= webcam_->info().startTime + webcam_->info().duration;
        webcamHidden_ = !inside;
        if (inside) webcam_->showStill(w);
        else webcam_->halt();
    }
}

void MoviePlayer::holdDisplayPriority(bool playing) {
    if (playing && !displayThread_) {
        displayThread_ = RealtimePriority::currentThread();
        RealtimePriority::raise(displayThread_);
    } else if (!playing && displayThread_) {
        RealtimePriority::lower(displayThread_);
        displayThread_ = 0;
    }
}

void MoviePlayer::play(double from, const OutputClock& clock) {
    holdDisplayPriority(true);
    {
        std::lock_guard lock(mutex_);
        clock_ = clock;
    }
    webcamHidden_ = false;
    playing_ = true;
    startRun(from);
}

void MoviePlayer::pause() {
    holdDisplayPriority(false);
    if (!playing_) return;
    const double t = currentTime();
    playing_ = false;
    mixer_->setProgram(nullptr);
    mixer_->setBusy(false);
    showStills(t);
}

void MoviePlayer::seek(double t, bool playing) {
    holdDisplayPriority(playing);
    if (playing) {
        {
            std::lock_guard lock(mutex_);
            pausedAt_ = t;
        }
        webcamHidden_ = false;
        playing_ = true;
        startRun(t);
        return;
    }
    if (playing_) {
        playing_ = false;
        mixer_->setProgram(nullptr);
        mixer_->setBusy(false);
    }
    showStills(t);
}

void MoviePlayer::editChanged(const EditorSettings&, const EditorSettings& now, const OutputClock& clock,
                              double currentTime, bool playing) {
    const bool soundChanged = now.micVolume != settings_.micVolume || now.systemVolume != settings_.systemVolume;
    settings_ = now;
    bool clockChanged;
    {
        std::lock_guard lock(mutex_);
        clockChanged = !(clock == clock_);
        clock_ = clock;
    }
    // New pieces need a new run; a volume changes in the running mix (a
    // slider dragged while playing must not rebuild the run at every step);
    // anything else (a colour, a zoom marker) leaves playback as it is.
    if (!(playing && playing_)) return;
    if (clockChanged) startRun(currentTime);
    else if (soundChanged) mixer_->setProgramVolumes(now.micVolume, now.systemVolume);
}

PlayerFrames MoviePlayer::newestFrames() {
    PlayerFrames f;
    const bool playing = playing_;
    f.outputTime = outputTime();
    {
        std::lock_guard lock(mutex_);
        f.sourceTime = playing ? clock_.sourceForOutput(f.outputTime) : pausedAt_;
    }
    auto usable = [](std::optional<PlayerFrame> frame) { return frame && frame->picture ? frame : std::nullopt; };
    if (screen_) f.screen = usable(screen_->frameAt(f.outputTime));
    if (webcam_ && (playing || !webcamHidden_)) f.webcam = usable(webcam_->frameAt(f.outputTime));
    return f;
}

bool MoviePlayer::waitUntilReady(double t, double seconds, double ahead) {
    bool ok = true;
    if (screen_) ok = screen_->waitUntilReady(t, seconds, ahead) && ok;
    if (webcam_) ok = webcam_->waitUntilReady(t, seconds, ahead) && ok;
    return ok;
}

}  // namespace vantrel
