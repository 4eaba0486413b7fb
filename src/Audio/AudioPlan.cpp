#include "Audio/AudioPlan.h"

#include "Audio/FloatAudioFile.h"
#include "Audio/MusicSynth.h"
#include "Audio/OpenAudioFiles.h"
#include "Audio/PeakLimiter.h"
#include "Model/Uuid.h"
#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/VantrelError.h"
#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/TempoStretch.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr double kRate = AudioPlan::kSampleRate;
constexpr size_t kBlock = 8192;
// How far ahead (seconds) a recorded track's decoder walks on rather than
// seeks, and how far before its target a seek lands.
constexpr double kWalkReach = 0.5, kSeekLead = 0.1;

int64_t frameAt(double seconds) { return int64_t(std::llround(seconds * kRate)); }

}  // namespace

// One track of the mix: adds its next `n` frames, times its volume, into the
// two channel sums.
struct AudioPlan::Source {
    virtual ~Source() = default;
    virtual void addInto(float* left, float* right, size_t n, uint64_t position) = 0;
    virtual uint64_t frameCount() const = 0;
    // The next addInto starts at output frame `frame`.
    virtual void seek(uint64_t frame) = 0;
    // The gain of a recorded track from here on; other tracks keep theirs.
    virtual void setVolume(float) {}
    // Frames decoded from a recorded file so far.
    virtual uint64_t decodedFrames() const { return 0; }
};

namespace {

// A recorded track (microphone or screen sound) laid out along the output
// time line: each kept piece of source time in turn, sped-up pieces through
// the tempo filter, silence where the file has no sound.
class RecordedSource final : public AudioPlan::Source {
public:
    struct Segment {
        double start;         // source seconds
        int64_t srcFrames;    // source frames the piece covers
        int64_t availFrames;  // of those, frames the file has (the rest is silence)
        double rate;          // 1 when not stretched
        int64_t outFrames;    // frames it fills on the output time line
    };

    RecordedSource(std::unique_ptr<AudioDecoder> decoder, std::vector<Segment> segments, float volume,
                   std::weak_ptr<OpenAudioFiles> files = {}, std::string path = {})
        : decoder_(std::move(decoder)),
          segments_(std::move(segments)),
          volume_(volume),
          files_(std::move(files)),
          path_(std::move(path)) {
        for (const auto& s : segments_) total_ += uint64_t(s.outFrames);
    }
    // The open file goes back to where it came from, for the next plan.
    ~RecordedSource() override {
        if (auto files = files_.lock()) files->keep(path_, std::move(decoder_));
    }

    uint64_t frameCount() const override { return total_; }
    void setVolume(float volume) override { volume_ = volume; }
    uint64_t decodedFrames() const override { return decoded_; }

    void seek(uint64_t frame) override {
        outL_.clear();
        outR_.clear();
        outPos_ = 0;
        // The piece that holds the frame starts there; past the last one, silence.
        uint64_t pieceStart = 0;
        for (seg_ = 0; seg_ < segments_.size(); ++seg_) {
            const auto length = uint64_t(segments_[seg_].outFrames);
            if (frame < pieceStart + length) break;
            pieceStart += length;
        }
        segStarted_ = false;
        if (seg_ < segments_.size()) startSegment(segments_[seg_], int64_t(frame - pieceStart));
    }

    void addInto(float* left, float* right, size_t n, uint64_t) override {
        size_t done = 0;
        while (done < n) {
            if (outPos_ >= outL_.size()) {
                outL_.clear();
                outR_.clear();
                outPos_ = 0;
                if (!produce()) break;  // past the last piece: silence
                continue;
            }
            size_t k = std::min(n - done, outL_.size() - outPos_);
            for (size_t i = 0; i < k; ++i) {
                left[done + i] += outL_[outPos_ + i] * volume_;
                right[done + i] += outR_[outPos_ + i] * volume_;
            }
            outPos_ += k;
            done += k;
        }
    }

private:
    std::unique_ptr<AudioDecoder> decoder_;
    std::vector<Segment> segments_;
    float volume_;
    std::weak_ptr<OpenAudioFiles> files_;
    std::string path_;
    uint64_t total_ = 0;
    uint64_t decoded_ = 0;
    std::vector<float> outL_, outR_;  // output frames ready to mix
    size_t outPos_ = 0;

    // State of the current segment.
    size_t seg_ = 0;
    bool segStarted_ = false;
    int64_t srcDone_ = 0;    // source frames of the segment handed on
    int64_t leadZeros_ = 0;  // silence before the file's first sample
    int64_t outDone_ = 0;    // output frames of the segment produced
    bool stretchFinished_ = false;
    std::unique_ptr<TempoStretch> stretch_;
    std::vector<float> srcL_, srcR_, inter_;

    // Positions the decoder where the segment's output frame `outOffset`
    // comes from: its first source frame at the start of a piece, further on
    // after a seek (a sped-up piece covers `rate` source frames per output
    // frame).
    void startSegment(const Segment& s, int64_t outOffset = 0) {
        segStarted_ = true;
        leadZeros_ = 0;
        stretchFinished_ = false;
        stretch_.reset();
        const bool stretched = std::fabs(s.rate - 1) > 0.001;
        if (stretched) stretch_ = TempoStretch::make(s.rate, AudioPlan::kSampleRate);
        const int64_t srcOffset =
            std::min(s.srcFrames, stretched ? int64_t(std::llround(double(outOffset) * s.rate)) : outOffset);
        outDone_ = outOffset;
        srcDone_ = srcOffset;
        if (s.availFrames - srcOffset <= 0 || !decoder_) return;
        const int64_t target = frameAt(s.start) + srcOffset;
        int64_t cur = frameAt(decoder_->position());
        // A cut or a seek further than the walk's reach: jump rather than
        // decode what nobody hears. A decoder an earlier plan left further on
        // goes back too; one that stands at the file's first sample, after
        // the target, stays. Inside a piece the decoder lands a little before
        // the target and walks on to it: a compressed sound's blocks overlap,
        // and the first block after a jump lacks the one before it. A piece's
        // start (a play, a cut) lands on it at once, as a play must start quickly.
        const double from = std::max(srcOffset == 0 ? s.start : double(target) / kRate, decoder_->info().startTime);
        const double lead = srcOffset == 0 ? 0.0 : kSeekLead;
        if (target > cur + frameAt(kWalkReach) || frameAt(from) < cur) {
            if (decoder_->seek(std::max(from - lead, decoder_->info().startTime))) cur = frameAt(decoder_->position());
        }
        while (cur < target) {
            inter_.resize(kBlock * 2);
            size_t got = decoder_->read(inter_.data(), size_t(std::min<int64_t>(int64_t(kBlock), target - cur)));
            decoded_ += got;
            if (got == 0) return;  // the file ends before the piece
            cur += int64_t(got);
        }
        leadZeros_ = std::min(cur - target, s.availFrames - srcOffset);
    }

    // Appends up to kBlock source frames of the segment to srcL_/srcR_.
    void pullSource(const Segment& s) {
        srcL_.clear();
        srcR_.clear();
        int64_t want = std::min<int64_t>(int64_t(kBlock), s.srcFrames - srcDone_);
        if (want <= 0) return;
        int64_t fromFile = std::clamp<int64_t>(s.availFrames - srcDone_, 0, want);
        int64_t zeros = std::min(leadZeros_, fromFile);
        srcL_.assign(size_t(zeros), 0.0f);
        srcR_.assign(size_t(zeros), 0.0f);
        leadZeros_ -= zeros;
        int64_t readWant = fromFile - zeros;
        if (readWant > 0 && decoder_) {
            inter_.resize(size_t(readWant) * 2);
            size_t got = decoder_->read(inter_.data(), size_t(readWant));
            decoded_ += got;
            for (size_t i = 0; i < got; ++i) {
                srcL_.push_back(inter_[2 * i]);
                srcR_.push_back(inter_[2 * i + 1]);
            }
        }
        // Whatever the file did not deliver, and the part past its end, is silence.
        srcL_.resize(size_t(want), 0.0f);
        srcR_.resize(size_t(want), 0.0f);
        srcDone_ += want;
    }

    // Fills outL_/outR_ with the next frames of the output time line; false
    // when every segment is done.
    bool produce() {
        while (seg_ < segments_.size()) {
            const Segment& s = segments_[seg_];
            if (!segStarted_) startSegment(s);
            int64_t remaining = s.outFrames - outDone_;
            if (remaining <= 0) {
                ++seg_;
                segStarted_ = false;
                continue;
            }
            if (!stretch_) {
                pullSource(s);
                if (srcL_.empty()) {
                    // Source exhausted but output owed (rounding): silence.
                    outL_.assign(size_t(std::min<int64_t>(remaining, int64_t(kBlock))), 0.0f);
                    outR_.assign(outL_.size(), 0.0f);
                } else {
                    size_t k = size_t(std::min<int64_t>(remaining, int64_t(srcL_.size())));
                    outL_.assign(srcL_.begin(), srcL_.begin() + long(k));
                    outR_.assign(srcR_.begin(), srcR_.begin() + long(k));
                }
            } else {
                pullSource(s);
                if (!srcL_.empty()) {
                    stretch_->push(srcL_.data(), srcR_.data(), srcL_.size(), outL_, outR_);
                } else if (!stretchFinished_) {
                    stretch_->finish(outL_, outR_);
                    stretchFinished_ = true;
                }
                if (outL_.empty() && stretchFinished_) {
                    outL_.assign(size_t(std::min<int64_t>(remaining, int64_t(kBlock))), 0.0f);
                    outR_.assign(outL_.size(), 0.0f);
                }
                if (int64_t(outL_.size()) > remaining) {
                    outL_.resize(size_t(remaining));
                    outR_.resize(size_t(remaining));
                }
            }
            outDone_ += int64_t(outL_.size());
            if (!outL_.empty()) return true;
        }
        return false;
    }
};

// The levelled voice through the peak limiter. The limiter looks ahead, so the
// voice is read that far ahead of the other tracks and stays in step with them.
class LimitedSource final : public AudioPlan::Source {
public:
    explicit LimitedSource(std::unique_ptr<AudioPlan::Source> voice) : voice_(std::move(voice)), limiter_(kRate) {}
    void setVolume(float volume) override { voice_->setVolume(volume); }

    uint64_t frameCount() const override { return voice_->frameCount(); }
    uint64_t decodedFrames() const override { return voice_->decodedFrames(); }

    // The limiter starts afresh, looking ahead from the frame on.
    void seek(uint64_t frame) override {
        voice_->seek(frame);
        limiter_ = PeakLimiter(kRate);
        primed_ = false;
    }

    void addInto(float* left, float* right, size_t n, uint64_t position) override {
        if (!primed_) {
            primed_ = true;
            pull(limiter_.latency(), position);
        }
        pull(n, position + limiter_.latency());
        for (size_t i = 0; i < n; ++i) {
            left[i] += left_[i];
            right[i] += right_[i];
        }
    }

private:
    std::unique_ptr<AudioPlan::Source> voice_;
    PeakLimiter limiter_;
    bool primed_ = false;
    std::vector<float> left_, right_;

    void pull(size_t n, uint64_t position) {
        left_.assign(n, 0.0f);
        right_.assign(n, 0.0f);
        voice_->addInto(left_.data(), right_.data(), n, position);
        limiter_.process(left_.data(), right_.data(), n);
    }
};

// A generated track read back from its temporary file; mono files play on
// both sides at full level. Music follows its volume ramps.
class FileSource final : public AudioPlan::Source {
public:
    FileSource(std::unique_ptr<FloatAudioFileReader> reader, float volume, std::vector<AudioMix::Ramp> ramps)
        : reader_(std::move(reader)), volume_(volume), ramps_(std::move(ramps)) {}

    uint64_t frameCount() const override { return reader_->frameCount(); }

    void seek(uint64_t frame) override {
        reader_->seek(frame);
        ramp_ = 0;
    }

    void addInto(float* left, float* right, size_t n, uint64_t position) override {
        size_t got = reader_->read(chunk_, n);
        if (got == 0) return;
        const float* l = chunk_[0].data();
        const float* r = chunk_.size() > 1 ? chunk_[1].data() : l;
        for (size_t i = 0; i < got; ++i) {
            float g = gainAt(double(position + i) / kRate);
            left[i] += l[i] * g;
            right[i] += r[i] * g;
        }
    }

private:
    std::unique_ptr<FloatAudioFileReader> reader_;
    float volume_;
    std::vector<AudioMix::Ramp> ramps_;
    size_t ramp_ = 0;  // first ramp that has not ended yet
    std::vector<std::vector<float>> chunk_;

    float gainAt(double t) {
        while (ramp_ < ramps_.size() && t >= ramps_[ramp_].at + ramps_[ramp_].seconds) ++ramp_;
        if (ramp_ < ramps_.size() && t >= ramps_[ramp_].at) {
            const auto& r = ramps_[ramp_];
            double f = r.seconds > 0 ? (t - r.at) / r.seconds : 1.0;
            return float(r.from + (r.to - r.from) * f);
        }
        // Before a ramp starts the volume is where the previous one ended.
        return ramp_ == 0 ? volume_ : ramps_[ramp_ - 1].to;
    }
};

std::filesystem::path newTemporaryTrack(const char* prefix) {
    return std::filesystem::temp_directory_path() / (std::string(prefix) + newUuidString() + ".caf");
}

// Removes the temporary tracks when the build ends, however it ends. The plan
// keeps them open, so they stay readable until the mix is done.
struct TemporaryFiles {
    std::vector<std::filesystem::path> paths;
    ~TemporaryFiles() {
        for (const auto& p : paths) {
            std::error_code ec;
            std::filesystem::remove(p, ec);
        }
    }
};

// Opens the sound of a file, through `files` when given.
MediaResult<std::unique_ptr<AudioDecoder>> openSound(const std::filesystem::path& p, OpenAudioFiles* files) {
    const AudioFormat format{AudioPlan::kSampleRate, 2};
    return files ? files->open(p.string(), format) : AudioDecoder::open(p.string(), format);
}

bool hasAudioTrack(const std::filesystem::path& p, OpenAudioFiles* files) {
    auto opened = openSound(p, files);
    if (!opened) return false;
    if (files) files->keep(p.string(), std::move(opened.value()));
    return true;
}

[[noreturn]] void audioUnreadable(const std::string& why) {
    throw VantrelError(17, "Could not prepare the audio (" + why + ")");
}

}  // namespace

AudioPlan::AudioPlan() = default;
AudioPlan::~AudioPlan() = default;

void AudioPlan::setRecordedVolumes(double micVolume, double systemVolume) {
    for (size_t i = 0; i < tracks_.size(); ++i) {
        auto& track = tracks_[i];
        if (track.kind == TrackKind::voice)
            track.volume = (voiceTakesMicVolume_ ? float(micVolume) : 1.0f) * voiceLevelling_;
        else if (track.kind == TrackKind::recording) track.volume = float(systemVolume);
        else continue;
        sources_[i]->setVolume(track.volume);
    }
}

size_t AudioPlan::readFloat(float* out, size_t maxFrames) {
    size_t n = size_t(std::min<uint64_t>(maxFrames, frames_ - position_));
    if (n == 0) return 0;
    left_.assign(n, 0.0f);
    right_.assign(n, 0.0f);
    for (auto& s : sources_) s->addInto(left_.data(), right_.data(), n, position_);
    // Tracks that add up past full scale are clipped here, so the encoder is
    // never handed a sample it would wrap or distort on its own.
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = std::clamp(left_[i], -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(right_[i], -1.0f, 1.0f);
    }
    position_ += n;
    return n;
}

void AudioPlan::seek(uint64_t frame) {
    position_ = std::min(frame, frames_);
    for (auto& s : sources_) s->seek(position_);
}

uint64_t AudioPlan::decodedFrames() const {
    uint64_t decoded = 0;
    for (const auto& s : sources_) decoded += s->decodedFrames();
    return decoded;
}

size_t AudioPlan::read(int16_t* out, size_t maxFrames) {
    scratchL_.resize(std::min<size_t>(maxFrames, kBlock) * 2);
    size_t total = 0;
    while (total < maxFrames) {
        size_t n = readFloat(scratchL_.data(), std::min<size_t>(maxFrames - total, kBlock));
        if (n == 0) break;
        for (size_t i = 0; i < 2 * n; ++i) out[2 * total + i] = int16_t(std::lrint(scratchL_[i] * 32767.0f));
        total += n;
    }
    return total;
}

std::vector<AudioMix::Ramp> duckingRamps(const AudioLevels& levels, float vol, const OutputClock& clock) {
    std::vector<AudioMix::Ramp> ramps;
    auto [floor, speech] = levels.floorAndSpeech();
    double total = clock.outputLength();
    if (!(speech > floor + 6.0f) || clock.pieces.empty() || !(total > 0)) return ramps;
    float threshold = floor + 0.35f * (speech - floor);
    float ducked = 0.28f * vol;
    bool isDucked = false;
    double lastSpeech = -1;
    auto lastEnd = [&] { return ramps.empty() ? 0.0 : ramps.back().at + ramps.back().seconds; };
    // Counted steps rather than repeated addition, so a long edit does not drift.
    for (int64_t k = 0;; ++k) {
        double t = double(k) * 0.05;
        if (!(t < total)) break;
        float level = levels.level(clock.sourceForOutput(t));
        if (level > threshold) {
            if (!isDucked) {
                ramps.push_back({std::max(t, lastEnd()), 0.12, vol, ducked});
                isDucked = true;
            }
            lastSpeech = t;
        } else if (isDucked && t - lastSpeech >= 0.35) {
            ramps.push_back({std::max(t, lastEnd()), 0.45, ducked, vol});
            isDucked = false;
        }
    }
    return ramps;
}

struct AudioBuilder {
    static AudioBuild build(const std::filesystem::path& videoURL, const std::optional<std::filesystem::path>& micURL,
                            const VantrelMeta& meta, const EditorSettings& settings, const OutputClock& clock,
                            const std::shared_ptr<OpenAudioFiles>& files) {
        AudioBuild result;
        std::unique_ptr<AudioPlan> plan(new AudioPlan());
        TemporaryFiles temporaries;
        const double total = clock.outputLength();

        // Loudness, only when levelling or ducking needs it.
        std::optional<AudioLevels> levels;
        bool wantsMusic = settings.musicTrack != MusicTrack::none;
        if (meta.hasAudio && (settings.loudnessNormalize || (wantsMusic && settings.musicDucking)))
            levels = AudioLevels::measure(micURL ? *micURL : videoURL);

        // Recorded sources: the voice first, then the screen's own sound.
        struct Recorded {
            std::filesystem::path url;
            bool voice;
        };
        std::vector<Recorded> recorded;
        if (micURL && hasAudioTrack(*micURL, files.get())) {
            recorded.push_back({*micURL, true});
            if (hasAudioTrack(videoURL, files.get())) recorded.push_back({videoURL, false});
        } else if (meta.hasAudio && hasAudioTrack(videoURL, files.get())) {
            recorded.push_back({videoURL, true});
        }
        for (const auto& r : recorded) {
            auto opened = openSound(r.url, files.get());
            if (!opened) audioUnreadable(opened.error().message);
            auto decoder = std::move(opened.value());
            double trackEnd = decoder->info().startTime + decoder->info().duration;
            std::vector<RecordedSource::Segment> segments;
            double insertAt = 0;
            for (const auto& p : clock.pieces) {
                double dur = p.end - p.start;
                if (!(dur > 0.001)) continue;
                double avail = std::min(trackEnd, p.end);
                bool scaled = std::fabs(p.rate - 1) > 0.001;
                double len = scaled ? p.outLen : dur;
                RecordedSource::Segment s;
                s.start = p.start;
                s.srcFrames = frameAt(p.end) - frameAt(p.start);
                s.availFrames = avail - p.start > 0.001 ? std::min(s.srcFrames, frameAt(avail) - frameAt(p.start)) : 0;
                s.rate = scaled ? dur / p.outLen : 1.0;
                s.outFrames = frameAt(insertAt + len) - frameAt(insertAt);
                insertAt += len;
                segments.push_back(s);
            }
            float volume = 1.0f;
            const bool levelled = r.voice && settings.loudnessNormalize && levels;
            if (r.voice) {
                // A named microphone file sets the voice's volume, also when the
                // screen's sound stands in for a microphone file without sound.
                plan->voiceTakesMicVolume_ = micURL.has_value();
                if (levelled) plan->voiceLevelling_ = AudioMix::loudnessGain(*levels, -15.0f);
                volume = (plan->voiceTakesMicVolume_ ? float(settings.micVolume) : 1.0f) * plan->voiceLevelling_;
            } else {
                volume = float(settings.systemVolume);
            }
            plan->tracks_.push_back(
                {r.voice ? AudioPlan::TrackKind::voice : AudioPlan::TrackKind::recording, volume, {}});
            std::unique_ptr<AudioPlan::Source> source = std::make_unique<RecordedSource>(
                std::move(decoder), std::move(segments), volume, files, r.url.string());
            if (levelled) source = std::make_unique<LimitedSource>(std::move(source));
            plan->sources_.push_back(std::move(source));
        }

        auto addFile = [&](const std::filesystem::path& path, AudioPlan::TrackKind kind, float volume,
                           std::vector<AudioMix::Ramp> ramps, int errorCode) {
            std::unique_ptr<FloatAudioFileReader> reader;
            try {
                reader = std::make_unique<FloatAudioFileReader>(path);
            } catch (const FileWriteError& e) {
                throw VantrelError(errorCode, std::string("A generated audio track could not be read: ") + e.what());
            }
            plan->tracks_.push_back({kind, volume, ramps});
            plan->sources_.push_back(std::make_unique<FileSource>(std::move(reader), volume, std::move(ramps)));
        };

        // Clicks, at their output times; clicks inside a cut are dropped.
        if (settings.clickSoundsEnabled && !meta.clickTimestamps.empty()) {
            std::vector<double> times;
            for (double t : meta.clickTimestamps)
                if (auto out = clock.outputForSource(t)) times.push_back(*out);
            if (!times.empty()) {
                std::filesystem::path path;
                try {
                    path = newTemporaryTrack("vantrel-clicks-");
                } catch (const std::filesystem::filesystem_error& e) {
                    throw VantrelError(AudioMix::kClickTrackError,
                                       std::string("The click track could not be written: ") + e.what());
                }
                temporaries.paths.push_back(path);
                AudioMix::writeClickTrack(path, total, times, kRate);
                addFile(path, AudioPlan::TrackKind::clicks, 1.0f, {}, AudioMix::kClickTrackError);
            }
        }

        if (settings.transitionSounds) {
            auto events = AudioMix::transitionEvents(clock, settings.overlays, kRate);
            if (!events.empty()) {
                std::filesystem::path path;
                try {
                    path = newTemporaryTrack("vantrel-sfx-");
                } catch (const std::filesystem::filesystem_error& e) {
                    throw VantrelError(AudioMix::kEventTrackError,
                                       std::string("The transition-sound track could not be written: ") + e.what());
                }
                temporaries.paths.push_back(path);
                AudioMix::writeEventTrack(path, total, events, kRate);
                addFile(path, AudioPlan::TrackKind::transitions, 1.0f, {}, AudioMix::kEventTrackError);
            }
        }

        if (wantsMusic) {
            // Music that cannot be had leaves the export without music, but says so.
            try {
                auto path = newTemporaryTrack("vantrel-music-");
                temporaries.paths.push_back(path);
                MusicSynth::writeTrack(settings.musicTrack, path, total, kRate);
                float vol = float(settings.musicVolume);
                std::vector<AudioMix::Ramp> ramps;
                if (settings.musicDucking && levels) ramps = duckingRamps(*levels, vol, clock);
                addFile(path, AudioPlan::TrackKind::music, vol, std::move(ramps), AudioMix::kEventTrackError);
            } catch (const std::exception& e) {
                result.warnings.push_back("The music \"" + std::string(name(settings.musicTrack)) +
                                          "\" could not be used, so the export has no music: " + e.what());
            }
        }

        if (plan->sources_.empty()) return result;
        for (const auto& s : plan->sources_) plan->frames_ = std::max(plan->frames_, s->frameCount());
        result.plan = std::move(plan);
        return result;
    }
};

AudioBuild buildAudio(const std::filesystem::path& videoURL, const std::optional<std::filesystem::path>& micURL,
                      const VantrelMeta& meta, const EditorSettings& settings, const OutputClock& clock,
                      const std::shared_ptr<OpenAudioFiles>& files) {
    return AudioBuilder::build(videoURL, micURL, meta, settings, clock, files);
}

}  // namespace vantrel
