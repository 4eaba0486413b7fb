// The MP4 path of an export: decode, compose in parallel, encode in order.
#include "Audio/AudioPlan.h"
#include "Export/Bt709.h"
#include "Export/ExportOutput.h"
#include "Export/Exporter.h"
#include "Export/ScreenFrames.h"
#include "Platform/Media/FFmpegSupport.h"
#include "Platform/Media/MovieReader.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantrel {

namespace fs = std::filesystem;
using namespace exportio;

namespace {

constexpr int kTimeScale = 6000;
// Frames closer than this in output time to the previous written frame are
// dropped: a sped-up edit is written at no more than 80 frames per second.
constexpr double kMinFrameGap = 0.0125;
constexpr double kPieceSlack = 0.0005;
// Sound is encoded this far ahead of the picture, so the muxer interleaves
// without holding much of either.
constexpr double kAudioLead = 0.5;

// Forward-only reader of the webcam movie with one frame of look-ahead, so its
// memory does not grow with its length.
class FrameCursor {
public:
    // `side` is the bubble's size on the canvas: the movie is decoded no
    // larger than the bubble's centred square needs.
    static std::unique_ptr<FrameCursor> open(const fs::path& url, double side) {
        auto r = MovieReader::open(url.string());
        if (!r) return nullptr;
        const VideoInfo& info = r.value()->videoInfo();
        const double shortSide = std::min(info.width, info.height);
        if (std::isfinite(side) && side >= 16 && shortSide > side) {
            const double k = std::ceil(side) / shortSide;
            FrameOutput out;
            out.size = QSize(std::max(2, 2 * int(std::ceil(info.width * k / 2))),
                             std::max(2, 2 * int(std::ceil(info.height * k / 2))));
            r.value()->setOutput(out);
        }
        auto c = std::make_unique<FrameCursor>();
        c->reader_ = std::move(r.value());
        return c;
    }
    // The newest webcam frame not later than t (+0.5 ms), or a null image
    // before the first one.
    QImage frameAt(double t) {
        const double limit = t + kPieceSlack;
        for (;;) {
            if (!pending_) {
                if (ended_) break;
                pending_ = reader_->nextFrame();
                if (!pending_) {
                    ended_ = true;
                    break;
                }
            }
            if (pending_->time > limit) break;
            current_ = std::move(pending_->image);
            pending_.reset();
        }
        return current_;
    }

private:
    std::unique_ptr<MovieReader> reader_;
    std::optional<VideoFrame> pending_;
    QImage current_;
    bool ended_ = false;
};

struct Job {
    int64_t index = 0;
    ScreenFrames::Picture frame;
    QImage webcam;
    double t = 0;       // source time
    double outT = 0;    // output time
    double outDur = 0;  // how long it shows in output time
};

struct Composed {
    FramePtr frame;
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

// Which piece a source time falls in; nothing inside a cut or past the end.
const OutputClock::Piece* pieceFor(const OutputClock& clock, double t) {
    for (const auto& p : clock.pieces) {
        if (t < p.start - kPieceSlack) return nullptr;
        if (t <= p.end + kPieceSlack) return &p;
    }
    return nullptr;
}

class Mp4Writer {
public:
    Mp4Writer(Exporter& ex, const fs::path& file, const Exporter::Progress& progress)
        : ex_(ex), file_(file), progress_(progress) {}

    void write() {
        const CanvasDims dims = ex_.mp4Dims();
        const int W = int(dims.canvasW), H = int(dims.canvasH);

        // The screen video, decoded over the edited span only.
        auto opened = ScreenFrames::open(ex_.videoURL.string());
        if (!opened) {
            if (opened.error().kind == MediaError::Kind::noVideo)
                throw Exporter::error(11, "The recording has no video track");
            throw Exporter::error(12, "Could not read the recording");
        }
        reader_ = std::move(opened.value());
        if (!ex_.clock.ranges.empty()) {
            const double from = std::max(0.0, ex_.clock.ranges.front().start - 0.1);
            spanEnd_ = ex_.clock.ranges.back().end + 0.1;
            if (from > 0 && !reader_->seek(from)) throw Exporter::error(12, "Could not read the recording");
        }
        if (ex_.settings.webcamEnabled && ex_.webcamURL)
            webcam_ = FrameCursor::open(*ex_.webcamURL, std::min(ex_.settings.webcamSize / 100 * dims.videoW,
                                                                 std::min(dims.canvasW, dims.canvasH)));

        AudioBuild audio = buildAudio(ex_.videoURL, ex_.micURL, ex_.meta, ex_.settings, ex_.clock);
        plan_ = std::move(audio.plan);

        openOutput(W, H);

        const int procs = usableProcessors();
        const int workers = std::clamp(procs / 2, 1, 4);
        stages_.maxInFlight = workers + 3;
        pool_ = std::make_unique<I420Pool>(W, H);

        if (aenc_) audio_.thread = std::thread([&] { audioLoop(); });
        std::thread decoder([&] { decodeLoop(); });
        std::vector<std::thread> composers;
        for (int i = 0; i < workers; ++i) composers.emplace_back([&, dims] { composeLoop(dims); });

        std::optional<VantrelError> failure;
        try {
            encodeLoop();
        } catch (const VantrelError& e) {
            failure = e;
        } catch (const std::exception&) {
            failure = Exporter::error(14, "Could not write a video frame");
        }
        {
            std::lock_guard lk(stages_.m);
            stages_.stop = true;
            stages_.cv.notify_all();
        }
        decoder.join();
        for (auto& t : composers) t.join();
        if (!failure && stages_.error) failure = stages_.error;
        if (!failure && !ex_.cancelled.load() && written_ == 0)
            failure = Exporter::error(14, "Could not write a video frame");
        if (!failure && !ex_.cancelled.load()) {
            try {
                finish();
            } catch (const VantrelError& e) {
                failure = e;
            }
        }
        stopAudio();
        if (failure) throw *failure;
        // A cancelled run returns normally; the run reports it and drops the file.
    }

private:
    // ---- output -------------------------------------------------------------

    void openOutput(int W, int H) {
        auto fail = [] { return Exporter::error(13, "Could not start writing"); };
        if (!out_.open(file_.string(), "mp4")) throw fail();
        AVFormatContext* oc = out_.get();

        const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
        if (!x264) throw fail();
        venc_.reset(avcodec_alloc_context3(x264));
        if (!venc_) throw fail();
        AVCodecContext* v = venc_.get();
        v->width = W;
        v->height = H;
        v->pix_fmt = AV_PIX_FMT_YUV420P;
        v->time_base = {1, kTimeScale};
        v->framerate = {60, 1};  // the expected source rate; timestamps rule
        v->bit_rate = Exporter::bitRate(ex_.settings.exportResolution);
        v->color_primaries = AVCOL_PRI_BT709;
        v->color_trc = AVCOL_TRC_BT709;
        v->colorspace = AVCOL_SPC_BT709;
        v->color_range = AVCOL_RANGE_MPEG;
        v->thread_count = 0;
        if (oc->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "preset", Exporter::x264Preset(), 0);
        av_dict_set(&opts, "profile", "high", 0);
        const int r = avcodec_open2(v, x264, &opts);
        av_dict_free(&opts);
        if (r < 0) throw fail();
        vst_ = avformat_new_stream(oc, nullptr);
        if (!vst_ || avcodec_parameters_from_context(vst_->codecpar, v) < 0) throw fail();
        vst_->time_base = v->time_base;

        if (plan_) {
            const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
            if (!aac) throw fail();
            aenc_.reset(avcodec_alloc_context3(aac));
            if (!aenc_) throw fail();
            AVCodecContext* a = aenc_.get();
            a->sample_fmt = AV_SAMPLE_FMT_FLTP;
            a->sample_rate = AudioPlan::kSampleRate;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            av_channel_layout_copy(&a->ch_layout, &stereo);
            a->bit_rate = 192'000;
            a->time_base = {1, AudioPlan::kSampleRate};
            if (oc->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            if (avcodec_open2(a, aac, nullptr) < 0) throw fail();
            ast_ = avformat_new_stream(oc, nullptr);
            if (!ast_ || avcodec_parameters_from_context(ast_->codecpar, a) < 0) throw fail();
            ast_->time_base = a->time_base;
            aframe_.reset(av_frame_alloc());
            if (!aframe_) throw fail();
            aframe_->format = AV_SAMPLE_FMT_FLTP;
            aframe_->sample_rate = AudioPlan::kSampleRate;
            av_channel_layout_copy(&aframe_->ch_layout, &stereo);
            aframe_->nb_samples = a->frame_size > 0 ? a->frame_size : 1024;
            if (av_frame_get_buffer(aframe_.get(), 0) < 0) throw fail();
            interleaved_.resize(size_t(aframe_->nb_samples) * 2);
            audioCap_ = uint64_t(std::llround(std::max(0.0, ex_.total()) * AudioPlan::kSampleRate));
        }

        AVDictionary* mux = nullptr;
        av_dict_set(&mux, "video_track_timescale", std::to_string(kTimeScale).c_str(), 0);
        const int h = avformat_write_header(oc, &mux);
        av_dict_free(&mux);
        if (h < 0) throw fail();
        packet_.reset(av_packet_alloc());
        if (!packet_) throw fail();
    }

    void finish() {
        auto fail = [] { return Exporter::error(16, "Export failed while finishing"); };
        if (!drainVideo(true)) throw fail();
        writeAudio(0, true);
        if (av_write_trailer(out_.get()) < 0) throw fail();
        if (avio_closep(&out_.get()->pb) < 0) throw fail();
    }

    // Sends a frame (or the end) and writes every packet that is ready.
    bool drainVideo(bool flush) {
        AVCodecContext* v = venc_.get();
        if (flush && avcodec_send_frame(v, nullptr) < 0) return false;
        for (;;) {
            const int r = avcodec_receive_packet(v, packet_.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            auto it = durations_.find(packet_->pts);
            if (it != durations_.end()) {
                packet_->duration = it->second;
                durations_.erase(it);
            }
            av_packet_rescale_ts(packet_.get(), v->time_base, vst_->time_base);
            packet_->stream_index = vst_->index;
            if (av_interleaved_write_frame(out_.get(), packet_.get()) < 0) return false;
        }
    }

    // ---- sound ---------------------------------------------------------------
    // The mix is encoded on a thread of its own, at most a second or so ahead
    // of the picture, and its packets are written by the picture's thread so
    // that the muxer has one user.

    // Encoded packets the audio thread has ready; it waits when this many are.
    static constexpr size_t kAudioQueue = 48;

    struct AudioStage {
        std::thread thread;
        std::mutex m;
        std::condition_variable cv;
        std::deque<PacketPtr> packets;
        bool done = false;
        bool stop = false;
        std::optional<VantrelError> error;
    };

    void audioLoop() {
        AVCodecContext* a = aenc_.get();
        PacketPtr pkt(av_packet_alloc());
        const int frameSize = aframe_->nb_samples;
        uint64_t written = 0;
        auto deliver = [&]() -> bool {
            for (;;) {
                const int r = avcodec_receive_packet(a, pkt.get());
                if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
                if (r < 0) return false;
                av_packet_rescale_ts(pkt.get(), a->time_base, ast_->time_base);
                pkt->stream_index = ast_->index;
                PacketPtr out(av_packet_alloc());
                if (!out) return false;
                av_packet_move_ref(out.get(), pkt.get());
                std::lock_guard lk(audio_.m);
                audio_.packets.push_back(std::move(out));
                audio_.cv.notify_all();
            }
        };
        bool ok = pkt != nullptr;
        try {
            while (ok && written < audioCap_) {
                bool stopped;
                {
                    std::unique_lock lk(audio_.m);
                    audio_.cv.wait(lk, [&] { return audio_.stop || audio_.packets.size() < kAudioQueue; });
                    stopped = audio_.stop;
                }
                if (stopped || ex_.cancelled.load()) return finishAudio(std::nullopt);
                const size_t want = size_t(std::min<uint64_t>(uint64_t(frameSize), audioCap_ - written));
                const size_t got = plan_->readFloat(interleaved_.data(), want);
                if (got == 0) break;
                if (av_frame_make_writable(aframe_.get()) < 0) {
                    ok = false;
                    break;
                }
                auto* l = reinterpret_cast<float*>(aframe_->data[0]);
                auto* r = reinterpret_cast<float*>(aframe_->data[1]);
                for (size_t i = 0; i < got; ++i) {
                    l[i] = interleaved_[2 * i];
                    r[i] = interleaved_[2 * i + 1];
                }
                aframe_->nb_samples = int(got);
                aframe_->pts = int64_t(written);
                written += got;
                ok = avcodec_send_frame(a, aframe_.get()) >= 0 && deliver();
                aframe_->nb_samples = frameSize;
                // Only the last frame of a stream may be short.
                if (int(got) < frameSize) break;
            }
            ok = ok && avcodec_send_frame(a, nullptr) >= 0 && deliver();
        } catch (const std::exception&) {
            ok = false;
        }
        finishAudio(ok ? std::nullopt : std::optional(Exporter::error(15, "Could not write audio")));
    }

    void finishAudio(std::optional<VantrelError> error) {
        std::lock_guard lk(audio_.m);
        audio_.error = std::move(error);
        audio_.done = true;
        audio_.cv.notify_all();
    }

    // Writes the encoded sound up to output time `until`, or all of it (waiting
    // for the audio thread to finish) when `all` is set.
    void writeAudio(double until, bool all) {
        if (!aenc_) return;
        std::unique_lock lk(audio_.m);
        for (;;) {
            if (audio_.error) throw *audio_.error;
            if (!audio_.packets.empty()) {
                AVPacket* front = audio_.packets.front().get();
                if (!all && ffmpeg::seconds(front->pts, ast_->time_base) > until) return;
                PacketPtr pkt = std::move(audio_.packets.front());
                audio_.packets.pop_front();
                audio_.cv.notify_all();
                lk.unlock();
                const int r = av_interleaved_write_frame(out_.get(), pkt.get());
                lk.lock();
                if (r < 0) throw Exporter::error(15, "Could not write audio");
                continue;
            }
            if (!all || audio_.done) return;
            audio_.cv.wait(lk);
        }
    }

    void stopAudio() {
        if (!audio_.thread.joinable()) return;
        {
            std::lock_guard lk(audio_.m);
            audio_.stop = true;
            audio_.cv.notify_all();
        }
        audio_.thread.join();
    }

    // ---- stages -------------------------------------------------------------

    void decodeLoop() {
        double lastOut = -std::numeric_limits<double>::infinity();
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
                auto frame = reader_->next();
                if (!frame) break;  // the end, or data that can no longer be read
                const double t = frame->time;
                if (spanEnd_ && t > *spanEnd_) break;
                const OutputClock::Piece* piece = pieceFor(ex_.clock, t);
                if (!piece) continue;
                const double outT = (t - piece->start) / piece->rate + piece->outStart;
                if (outT - lastOut < kMinFrameGap) continue;
                lastOut = outT;
                Job job;
                job.index = index++;
                job.t = t;
                job.outT = outT;
                const double shown = frame->duration > 0 ? frame->duration : 1.0 / 60;
                job.outDur = std::max(shown / piece->rate, kMinFrameGap);
                job.frame = reader_->picture();
                if (webcam_) job.webcam = webcam_->frameAt(t + offset);
                std::lock_guard lk(stages_.m);
                stages_.jobs.push_back(std::move(job));
                ++stages_.inFlight;
                stages_.jobCount = index;
                stages_.cv.notify_all();
            }
        } catch (const std::exception&) {
            stages_.fail(Exporter::error(12, "Could not read the recording"));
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
                FramePtr out = pool_->take();
                if (!out) throw std::bad_alloc();
                const QImage* cam = job.webcam.isNull() ? nullptr : &job.webcam;
                // A frame that fills the canvas 1:1 (the default look) is
                // converted straight into it: no second full-size copy. When
                // its planes are already what the export writes, they are
                // what converting it there and back would give (to rounding):
                // it is converted only where the look draws over it.
                QImage* direct = renderer->directVideoCanvas(job.frame.convertedSize(), job.t, dims);
                const bool planes = direct && job.frame.isBt709I420(QSize(pool_->width(), pool_->height()));
                const QImage& canvas =
                    planes ? renderer->renderOverFrame(
                                 [&](QImage& c, const QRect& area) {
                                     if (!job.frame.convertArea(c, area)) throw std::runtime_error("conversion");
                                 },
                                 cam, job.t, dims)
                           : renderer->render(job.frame.image(direct ? *direct : picture), cam, job.t, dims);
                const std::vector<QRect>* over = planes ? renderer->drawnOverFrame() : nullptr;
                const bool sameSize = canvas.width() == pool_->width() && canvas.height() == pool_->height();
                if (sameSize && over) {
                    // The recording's planes, and what was drawn over them
                    // converted in whole 2 x 2 blocks.
                    if (!job.frame.copyBt709I420(canvas.size(), out->data[0], out->linesize[0], out->data[1],
                                                 out->linesize[1], out->data[2], out->linesize[2]))
                        throw std::runtime_error("copy");
                    const int bpl = int(canvas.bytesPerLine());
                    for (const QRect& r : *over) {
                        const int l = r.left() & ~1, top = r.top() & ~1;
                        const int w = std::min(canvas.width(), (r.right() + 2) & ~1) - l;
                        const int h = std::min(canvas.height(), (r.bottom() + 2) & ~1) - top;
                        if (w <= 0 || h <= 0) continue;
                        Bt709::bgrxToI420(
                            canvas.constBits() + ptrdiff_t(top) * bpl + l * 4, bpl,
                            out->data[0] + ptrdiff_t(top) * out->linesize[0] + l, out->linesize[0],
                            out->data[1] + ptrdiff_t(top / 2) * out->linesize[1] + l / 2, out->linesize[1],
                            out->data[2] + ptrdiff_t(top / 2) * out->linesize[2] + l / 2, out->linesize[2], w, h);
                    }
                } else if (sameSize) {
                    Bt709::bgrxToI420(canvas.constBits(), int(canvas.bytesPerLine()), out->data[0], out->linesize[0],
                                      out->data[1], out->linesize[1], out->data[2], out->linesize[2], pool_->width(),
                                      pool_->height());
                } else {
                    // A canvas the renderer could not draw shows black.
                    std::memset(out->data[0], 16, size_t(out->linesize[0]) * pool_->height());
                    std::memset(out->data[1], 128, size_t(out->linesize[1]) * ((pool_->height() + 1) / 2));
                    std::memset(out->data[2], 128, size_t(out->linesize[2]) * ((pool_->height() + 1) / 2));
                }
                job.frame = {};
                std::lock_guard lk(stages_.m);
                stages_.composed.emplace(job.index, Composed{std::move(out), job.outT, job.outDur});
                stages_.cv.notify_all();
            }
        } catch (const std::exception&) {
            stages_.fail(Exporter::error(14, "Could not write a video frame"));
        }
    }

    void encodeLoop() {
        const double duration = std::max(ex_.total(), 0.001);
        int64_t next = 0;
        int64_t lastPts = std::numeric_limits<int64_t>::min();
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
            int64_t pts = std::llround(c.outT * kTimeScale);
            if (pts <= lastPts) pts = lastPts + 1;
            lastPts = pts;
            c.frame->pts = pts;
            durations_[pts] = std::max<int64_t>(
                1, std::llround(std::min(c.outDur, std::max(duration - c.outT, 1.0 / kTimeScale)) * kTimeScale));
            if (avcodec_send_frame(venc_.get(), c.frame.get()) < 0 || !drainVideo(false))
                throw Exporter::error(14, "Could not write a video frame");
            c.frame.reset();
            ++written_;
            writeAudio(c.outT + kAudioLead, false);
            if (progress_) progress_(std::min(c.outT / duration, 1.0));
        }
    }

    Exporter& ex_;
    fs::path file_;
    const Exporter::Progress& progress_;

    std::unique_ptr<ScreenFrames> reader_;
    std::optional<double> spanEnd_;
    std::unique_ptr<FrameCursor> webcam_;
    std::unique_ptr<AudioPlan> plan_;

    OutputFile out_;
    CodecPtr venc_, aenc_;
    AVStream* vst_ = nullptr;
    AVStream* ast_ = nullptr;
    PacketPtr packet_;
    FramePtr aframe_;
    std::vector<float> interleaved_;
    uint64_t audioCap_ = 0;
    AudioStage audio_;
    std::map<int64_t, int64_t> durations_;
    int64_t written_ = 0;

    std::unique_ptr<I420Pool> pool_;
    Stages stages_;
};

}  // namespace

// Measured on the export benchmark's 10 s 1080p60 screen recording, decode
// plus encode at 28 Mbit/s on two cores: ultrafast 3.8 s (but without CABAC
// and 8x8 transforms the stream is no longer High profile), superfast 5.2 s
// (SSIM 0.99990), veryfast 5.9 s (SSIM 0.99997), faster 9.2 s (SSIM 0.99998).
// veryfast is the slowest that leaves room for composing within real time.
const char* Exporter::x264Preset() { return "veryfast"; }

void Exporter::writeMP4(const fs::path& file, const Progress& progress) {
    ffmpeg::quietLogging();
    Mp4Writer(*this, file, progress).write();
}

}  // namespace vantrel
