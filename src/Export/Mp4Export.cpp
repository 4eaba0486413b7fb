// The MP4 path of an export: decode, compose in parallel, encode in order.
#include "Audio/AudioPlan.h"
#include "Export/Bt709.h"
#include "Export/ExportError.h"
#include "Export/Exporter.h"
#include "Platform/Base/Processors.h"
#include "Platform/Media/FrameCursor.h"
#include "Platform/Media/Mp4Encoder.h"
#include "Platform/Media/VideoSource.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Frames closer than this in output time to the previous written frame are
// dropped: a sped-up edit is written at no more than 80 frames per second.
constexpr double kMinFrameGap = 0.0125;
// Decoding starts this long before the edit's first kept moment and ends this
// long after its last one.
constexpr double kSpanMargin = 0.1;

struct Job {
    int64_t index = 0;
    VideoSource::Picture frame;
    QImage webcam;
    double t = 0;       // source time
    double outT = 0;    // output time
    double outDur = 0;  // how long it shows in output time
};

struct Composed {
    PlanarFrame frame;
    double outT = 0;
    double outDur = 0;
};

// The state the three stages share, behind one lock: a few hundred hand-overs
// a second do not need more.
struct Stages {
    std::mutex m;
    std::condition_variable cv;
    std::deque<Job> jobs;
    std::map<int64_t, Composed> composed;
    int inFlight = 0;  // picked by the decoder, not yet taken by the encoder
    int maxInFlight = 8;
    int64_t jobCount = 0;
    bool decodeDone = false;
    bool stop = false;
    std::optional<VantrelError> error;

    void fail(VantrelError e) {
        std::lock_guard lk(m);
        if (!error) error = std::move(e);
        stop = true;
        cv.notify_all();
    }
};

// Where the edit shows each source time, through the clock's pieces.
VideoSource::OutputMap outputMap(const OutputClock& clock) {
    return [&clock](double t) -> std::optional<VideoSource::Placement> {
        const OutputClock::Piece* piece = clock.pieceHolding(t);
        if (!piece) return std::nullopt;
        return VideoSource::Placement{(t - piece->start) / piece->rate + piece->outStart, piece->rate, piece->start,
                                      piece->outStart};
    };
}

// Memory and threads, chosen by measurement on the export benchmark (1080p60
// and 4K exports of a 1080p screen recording): the stages share the
// processors, so no stage gets more threads than it keeps busy, and frames
// held by threads are what the export's memory is made of.
//
// A screen recording decodes at hundreds of frames a second per thread; each
// decoding thread holds a set of frames of its own.
constexpr int kDecodeThreads = 2;
// Threads that compose frames at once: half the processors this process may
// use (the encoder takes the rest), one to four, and no more than keep about
// 256 MB of canvases (each holds three): two at 4K.
int composerCount(const CanvasDims& d) {
    const double canvasBytes = std::max(d.canvasW * d.canvasH * 4, 1.0);
    const int byMemory = std::max(2, int(256e6 / (3 * canvasBytes)));
    return std::clamp(usableProcessors() / 2, 1, std::min(4, byMemory));
}
// The encoder's threads: one per processor (its own choice, 1.5 per
// processor, holds a third more frames at no gain while composing shares the
// processors), at least 3 and at most 8; above 1440p at most 6, where each
// holds about 70 MB.
int encoderThreads(const CanvasDims& d) {
    const int most = d.canvasW * d.canvasH > 2560.0 * 1440 ? 6 : 8;
    return std::clamp(usableProcessors(), 3, most);
}

class Mp4Writer {
public:
    Mp4Writer(Exporter& ex, const fs::path& destination, const Exporter::Progress& progress)
        : ex_(ex), destination_(destination), progress_(progress) {}

    void write() {
        const CanvasDims dims = ex_.mp4Dims();
        const int W = int(dims.canvasW), H = int(dims.canvasH);

        // The screen video, decoded over the edited span only.
        auto opened = VideoSource::open(ex_.videoURL.string(), kDecodeThreads);
        if (!opened) {
            if (opened.error().kind == MediaError::Kind::noVideo) throw exportError(ExportError::noVideoTrack);
            throw exportError(ExportError::unreadableRecording);
        }
        reader_ = std::move(opened.value());
        double spanEnd = std::numeric_limits<double>::infinity();
        if (!ex_.clock.ranges.empty()) {
            const double from = std::max(0.0, ex_.clock.ranges.front().start - kSpanMargin);
            spanEnd = ex_.clock.ranges.back().end + kSpanMargin;
            if (from > 0 && !reader_->seek(from)) throw exportError(ExportError::unreadableRecording);
        }
        frames_.emplace(*reader_, outputMap(ex_.clock), spanEnd, kMinFrameGap);
        if (ex_.settings.webcamEnabled && ex_.webcamURL)
            webcam_ = FrameCursor::open(ex_.webcamURL->string(), std::min(ex_.settings.webcamSize / 100 * dims.videoW,
                                                                          std::min(dims.canvasW, dims.canvasH)));

        AudioBuild audio = buildAudio(ex_.videoURL, ex_.micURL, ex_.meta, ex_.settings, ex_.clock);
        ex_.warnings = audio.warnings;

        Mp4EncoderOptions options;
        options.width = W;
        options.height = H;
        options.bitRate = Exporter::bitRate(ex_.settings.exportResolution);
        options.preset = Exporter::x264Preset();
        options.threads = encoderThreads(dims);
        options.audio = audio.plan != nullptr;
        encoder_ = Mp4Encoder::open(destination_, options);
        if (!encoder_) throw exportError(ExportError::cannotStartWriting);
        if (audio.plan) {
            std::shared_ptr<AudioPlan> plan = std::move(audio.plan);
            const double total = std::max(0.0, ex_.total());
            encoder_->startSound([plan](float* out, size_t n) { return plan->readFloat(out, n); },
                                 uint64_t(std::llround(total * Mp4Encoder::kSampleRate)));
        }

        const int workers = composerCount(dims);
        stages_.maxInFlight = workers + 3;

        std::thread decoder([&] { decodeLoop(); });
        std::vector<std::thread> composers;
        for (int i = 0; i < workers; ++i) composers.emplace_back([&, dims] { composeLoop(dims); });

        std::optional<VantrelError> failure;
        try {
            encodeLoop();
        } catch (const VantrelError& e) {
            failure = e;
        } catch (const std::exception&) {
            failure = exportError(ExportError::cannotWriteVideoFrame);
        }
        {
            std::lock_guard lk(stages_.m);
            stages_.stop = true;
            stages_.cv.notify_all();
        }
        decoder.join();
        for (auto& t : composers) t.join();
        if (!failure && stages_.error) failure = stages_.error;
        if (!failure && !ex_.cancelled.load() && encoder_->framesWritten() == 0)
            failure = exportError(ExportError::cannotWriteVideoFrame);
        if (!failure && !ex_.cancelled.load() && !encoder_->finish()) failure = encoderFailure();
        // A cancelled run drops the encoder unfinished: nothing is left behind.
        encoder_.reset();
        if (failure) throw *failure;
    }

private:
    VantrelError encoderFailure() const {
        switch (encoder_->failure().value_or(Mp4Encoder::Failure::finishing)) {
            case Mp4Encoder::Failure::start: return exportError(ExportError::cannotStartWriting);
            case Mp4Encoder::Failure::video: return exportError(ExportError::cannotWriteVideoFrame);
            case Mp4Encoder::Failure::audio: return exportError(ExportError::cannotWriteAudio);
            case Mp4Encoder::Failure::finishing: break;
        }
        return exportError(ExportError::failedWhileFinishing);
    }

    void decodeLoop() {
        const double offset = ex_.meta.webcamOffset.value_or(0.0);
        int64_t index = 0;
        try {
            for (;;) {
                {
                    std::unique_lock lk(stages_.m);
                    stages_.cv.wait(lk, [&] { return stages_.stop || stages_.inFlight < stages_.maxInFlight; });
                    if (stages_.stop) break;
                }
                if (ex_.cancelled.load()) break;
                auto frame = frames_->next();
                if (!frame) break;  // the end, or data that can no longer be read
                Job job;
                job.index = index++;
                job.t = frame->time;
                job.outT = frame->outTime;
                job.outDur = frame->outDuration;
                job.frame = std::move(frame->picture);
                if (webcam_) job.webcam = webcam_->frameAt(job.t + offset);
                std::lock_guard lk(stages_.m);
                stages_.jobs.push_back(std::move(job));
                ++stages_.inFlight;
                stages_.jobCount = index;
                stages_.cv.notify_all();
            }
        } catch (const std::exception&) {
            stages_.fail(exportError(ExportError::unreadableRecording));
        }
        std::lock_guard lk(stages_.m);
        stages_.decodeDone = true;
        stages_.cv.notify_all();
    }

    void composeLoop(CanvasDims dims) {
        std::unique_ptr<FrameRenderer> renderer;
        QImage picture;  // this thread's source picture, reused frame after frame
        try {
            renderer = ex_.newRenderer();
            for (;;) {
                Job job;
                {
                    std::unique_lock lk(stages_.m);
                    stages_.cv.wait(lk, [&] { return stages_.stop || !stages_.jobs.empty() || stages_.decodeDone; });
                    if (stages_.stop || stages_.jobs.empty()) return;
                    job = std::move(stages_.jobs.front());
                    stages_.jobs.pop_front();
                }
                PlanarFrame out = encoder_->takeFrame();
                if (!out) throw std::bad_alloc();
                const QSize size(out.width(), out.height());
                const QImage* cam = job.webcam.isNull() ? nullptr : &job.webcam;
                // A frame that fills the canvas 1:1 (the default look) is
                // converted straight into it: no second full-size copy. When
                // its planes are already what the export writes, they are
                // what converting it there and back would give (to rounding):
                // it is converted only where the look draws over it.
                QImage* direct = renderer->directVideoCanvas(job.frame.convertedSize(), job.t, dims);
                const bool planes = direct && job.frame.isBt709I420(size);
                const QImage& canvas =
                    planes ? renderer->renderOverFrame(
                                 [&](QImage& c, const QRect& area) {
                                     if (!job.frame.convertArea(c, area)) throw std::runtime_error("conversion");
                                 },
                                 cam, job.t, dims)
                           : renderer->render(job.frame.image(direct ? *direct : picture), cam, job.t, dims);
                const std::vector<QRect>* over = planes ? renderer->drawnOverFrame() : nullptr;
                const bool sameSize = canvas.size() == size;
                if (sameSize && over) {
                    // The recording's planes, and what was drawn over them
                    // converted in whole 2 x 2 blocks.
                    if (!job.frame.copyBt709I420(size, out.plane(0), out.stride(0), out.plane(1), out.stride(1),
                                                 out.plane(2), out.stride(2)))
                        throw std::runtime_error("copy");
                    const int bpl = int(canvas.bytesPerLine());
                    for (const QRect& r : *over) {
                        const int l = r.left() & ~1, top = r.top() & ~1;
                        const int w = std::min(canvas.width(), (r.right() + 2) & ~1) - l;
                        const int h = std::min(canvas.height(), (r.bottom() + 2) & ~1) - top;
                        if (w <= 0 || h <= 0) continue;
                        Bt709::bgrxToI420(canvas.constBits() + ptrdiff_t(top) * bpl + l * 4, bpl,
                                          out.plane(0) + ptrdiff_t(top) * out.stride(0) + l, out.stride(0),
                                          out.plane(1) + ptrdiff_t(top / 2) * out.stride(1) + l / 2, out.stride(1),
                                          out.plane(2) + ptrdiff_t(top / 2) * out.stride(2) + l / 2, out.stride(2), w,
                                          h);
                    }
                } else if (sameSize) {
                    Bt709::bgrxToI420(canvas.constBits(), int(canvas.bytesPerLine()), out.plane(0), out.stride(0),
                                      out.plane(1), out.stride(1), out.plane(2), out.stride(2), size.width(),
                                      size.height());
                } else {
                    // A canvas the renderer could not draw shows black.
                    out.fillBlack();
                }
                job.frame = {};
                std::lock_guard lk(stages_.m);
                stages_.composed.emplace(job.index, Composed{std::move(out), job.outT, job.outDur});
                stages_.cv.notify_all();
            }
        } catch (const std::exception&) {
            stages_.fail(exportError(ExportError::cannotWriteVideoFrame));
        }
    }

    void encodeLoop() {
        const double duration = std::max(ex_.total(), 0.001);
        int64_t next = 0;
        for (;;) {
            Composed c;
            {
                std::unique_lock lk(stages_.m);
                for (;;) {
                    if (stages_.stop || ex_.cancelled.load()) return;
                    if (stages_.composed.count(next)) break;
                    if (stages_.decodeDone && next >= stages_.jobCount) return;
                    // Wake now and then to notice a cancellation.
                    stages_.cv.wait_for(lk, std::chrono::milliseconds(50));
                }
                auto node = stages_.composed.extract(next);
                c = std::move(node.mapped());
                --stages_.inFlight;
                stages_.cv.notify_all();
            }
            ++next;
            // The last frame shows until the output ends, never past it.
            const double shown = std::min(c.outDur, std::max(duration - c.outT, 1.0 / Mp4Encoder::kTimeScale));
            if (!encoder_->writeVideo(std::move(c.frame), c.outT, shown)) throw encoderFailure();
            if (progress_) progress_(std::min(c.outT / duration, 1.0));
        }
    }

    Exporter& ex_;
    fs::path destination_;
    const Exporter::Progress& progress_;

    std::unique_ptr<VideoSource> reader_;
    std::optional<VideoSource::OutputFrames> frames_;
    std::unique_ptr<FrameCursor> webcam_;
    std::unique_ptr<Mp4Encoder> encoder_;
    Stages stages_;
};

}  // namespace

// Measured on the export benchmark's 10 s 1080p60 screen recording, decode
// plus encode at 28 Mbit/s on two cores: ultrafast 3.8 s (but without CABAC
// and 8x8 transforms the stream is no longer High profile), superfast 5.2 s
// (SSIM 0.99990), veryfast 5.9 s (SSIM 0.99997), faster 9.2 s (SSIM 0.99998).
// veryfast is the slowest that leaves room for composing within real time.
const char* Exporter::x264Preset() { return "veryfast"; }

void Exporter::writeMP4(const fs::path& destination, const Progress& progress) {
    Mp4Writer(*this, destination, progress).write();
}

}  // namespace vantrel
