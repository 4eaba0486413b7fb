#pragma once
// The editor's player over the media layer: the screen file and, when the
// recording has one, the webcam file, each decoded on a thread of its own,
// and the recording's sound mixed into the preview's sound stream. While
// paused it shows exactly the frame of the playhead's source time (the webcam
// at its offset). While playing it walks the playback plan of the edit's kept
// pieces: its clock runs from Play and follows the sound stream's once the
// sound is heard (PlaybackClock), a sound heard late skipping ahead to its
// picture, and the frames shown are those that output time maps to; each
// run's sound waits for its first pictures. The live preview takes them with
// newestFrames() from any thread. The thread that starts playback is the one
// that shows it: while playing it asks for a modest realtime priority
// (RealtimePriority), so a busy computer delays the frames' display as little
// as their sound.
#include "Editor/Playback/PlaybackClock.h"
#include "Editor/Playback/PreviewComposition.h"
#include "Editor/Playback/PreviewPlayer.h"
#include "Editor/Playback/TrackDecoder.h"
#include "Model/Session.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/types.h>

namespace vantrel {

class OpenAudioFiles;
class PreviewMixer;

class MoviePlayer final : public PreviewPlayer {
public:
    // A run's sound waits until the decoders hold its first pictures, at
    // most kPreroll (seconds).
    static constexpr double kPreroll = 1.0;

    // `decodeThreads` per file: 0 lets the decoder choose.
    MoviePlayer(const Session& session, std::shared_ptr<PreviewMixer> mixer, int decodeThreads = 0);
    ~MoviePlayer() override;

    double currentTime() const override;
    void play(double from, const OutputClock& clock) override;
    void pause() override;
    void seek(double t, bool playing) override;
    void editChanged(const EditorSettings& old, const EditorSettings& now, const OutputClock& clock, double currentTime,
                     bool playing) override;

    bool isPlaying() const { return playing_.load(); }
    // The output time of the playback clock (the edit's time) while playing.
    double outputTime() const;
    // The output time of the sound being heard, once the run's sound is heard
    // (the clock follows it); none before and while paused.
    std::optional<double> soundOutputTime() const;

    PlayerFrames newestFrames() override;

    // The decoders (none when the file has no readable video).
    TrackDecoder* screen() { return screen_.get(); }
    TrackDecoder* webcam() { return webcam_.get(); }
    // The plans of the last run, when one was made.
    const std::optional<PreviewComposition::Plan>& screenPlan() const { return screenPlan_; }
    const std::optional<PreviewComposition::Plan>& webcamPlan() const { return webcamPlan_; }
    // Waits until both decoders hold what the current request shows at
    // output time `t` (paused: the stills), while playing with the frames up
    // to `ahead` seconds after it; false on time-out.
    bool waitUntilReady(double t, double seconds = 10, double ahead = 0);
    // How many runs were started (a run rebuilds the plans' decoding and the
    // recording's sound). Tests.
    uint64_t runsStarted() const { return runsStarted_; }
    // The recording's sound files, kept open from one run to the next.
    const OpenAudioFiles& soundFiles() const { return *soundFiles_; }

private:
    void startRun(double from);
    void showStills(double t);
    void holdDisplayPriority(bool playing);
    // The part of the clock from output time `o` on, as a clock of its own
    // that starts at output 0: the sound is built from it.
    static OutputClock clockFrom(const OutputClock& clock, double o);
    // The run's seconds heard so far; the mutex is held.
    std::optional<double> heardLocked() const;

    Session session_;
    std::shared_ptr<PreviewMixer> mixer_;
    std::shared_ptr<OpenAudioFiles> soundFiles_;
    EditorSettings settings_;
    std::unique_ptr<TrackDecoder> screen_, webcam_;
    double webcamOffset_ = 0;
    OutputClock clock_;
    std::optional<OutputClock> plannedFor_;
    std::optional<PreviewComposition::Plan> screenPlan_, webcamPlan_;

    std::atomic<bool> playing_{false};
    mutable std::mutex mutex_;  // guards the run's clock values below
    double pausedAt_ = 0;
    double runOut_ = 0;               // output time at which the current run began
    mutable PlaybackClock runClock_;  // the current run's time since then
    bool runBuilding_ = false;        // a run replacing a playing one is being built: the clock holds
    uint64_t programTicket_ = 0;
    double planLength_ = 0;
    uint64_t runsStarted_ = 0;
    std::atomic<bool> webcamHidden_{false};
    pid_t displayThread_ = 0;  // raised while playing  // the paused playhead lies outside the webcam file

    // Opens the sound files once, at the start; joined by the first run.
    std::jthread soundOpener_;
};

}  // namespace vantrel
