/*
 * Feeds pictures to libx264 on the caller's thread and sound to an AAC encoder on a second thread,
 * and muxes both into one MP4. open() builds the muxer, encoders and header; then takeFrame()
 * hands out pooled planes and writeVideo() encodes them and writes what comes out. The sound
 * thread never touches the muxer: it queues packets under sound.m, and writeVideo() and finish()
 * take them from there. finish() must come last, since it drains both encoders before the trailer
 * is written and the file is committed.
 */
#include "Platform/Media/Mp4Encoder.h"

#include "Platform/Base/FileBeside.h"
#include "Platform/Media/FFmpegSupport.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Sound is encoded this far ahead of the picture, so the muxer interleaves
// without holding much of either.
constexpr double kAudioLead = 0.5;
// Encoded packets the sound thread has ready; it waits when this many are.
constexpr size_t kAudioQueue = 48;

// Rounds up to a multiple of 64 by adding 63 and clearing the low six bits: 1080 gives 1088, while
// 1920 stays 1920.
constexpr int align64(int v) { return (v + 63) & ~63; }

// Uninit lets go of the pool, but its memory lasts until the last buffer taken from it is
// returned, so a PlanarFrame may outlive the encoder.
struct PoolFree {
    void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
};

}  // namespace

// ---- PlanarFrame ------------------------------------------------------------

PlanarFrame::PlanarFrame(PlanarFrame&& o) noexcept : frame_(o.frame_) { o.frame_ = nullptr; }
// Frees the frame held so far before taking the other's. The self check matters: without it a
// self-move would free the frame and then lose it.
PlanarFrame& PlanarFrame::operator=(PlanarFrame&& o) noexcept {
    if (this != &o) {
        av_frame_free(&frame_);
        frame_ = o.frame_;
        o.frame_ = nullptr;
    }
    return *this;
}
PlanarFrame::~PlanarFrame() { av_frame_free(&frame_); }
uint8_t* PlanarFrame::plane(int i) const { return frame_->data[i]; }
int PlanarFrame::stride(int i) const { return frame_->linesize[i]; }
int PlanarFrame::width() const { return frame_->width; }
int PlanarFrame::height() const { return frame_->height; }

// In video range black is Y 16 with both chroma planes at their midpoint, 128. Whole strides are
// filled, padding included, and chroma rows round up as they do in takeFrame().
void PlanarFrame::fillBlack() {
    const int h = frame_->height, ch = (h + 1) / 2;
    std::memset(frame_->data[0], 16, size_t(frame_->linesize[0]) * h);
    std::memset(frame_->data[1], 128, size_t(frame_->linesize[1]) * ch);
    std::memset(frame_->data[2], 128, size_t(frame_->linesize[2]) * ch);
}

// ---- the encoder ------------------------------------------------------------

struct Mp4Encoder::Impl {
    Mp4EncoderOptions options;
    std::optional<FileBeside> file;
    AVFormatContext* oc = nullptr;
    ffmpeg::CodecPtr venc, aenc;
    AVStream* vst = nullptr;
    AVStream* ast = nullptr;
    ffmpeg::PacketPtr packet;
    // Needed because packets can leave the encoder later than their frames went in and in another
    // order; the time stamp is what ties the two together.
    std::map<int64_t, int64_t> durations;  // packet durations by presentation time
    int64_t lastPts = INT64_MIN;
    int64_t written = 0;

    // Set once in openVideo(), which sizes the pool by them; takeFrame() must lay out its planes
    // with the same values or they would overrun the buffer.
    int strideY = 0, strideC = 0;
    std::unique_ptr<AVBufferPool, PoolFree> pool;

    // The sound thread and what it hands over.
    struct Sound {
        std::thread thread;
        std::mutex m;
        std::condition_variable cv;
        std::deque<ffmpeg::PacketPtr> packets;
        bool done = false, stop = false, failed = false;
    } sound;
    // Allocated in openAudio() and from then on used by the sound thread alone, which refills it
    // for each block.
    ffmpeg::FramePtr aframe;

    // The thread is joined first because it uses the encoder and a stream owned by oc. After a
    // successful finish() pb is already null, so the file isn't closed twice.
    ~Impl() {
        stopSound();
        if (oc) {
            if (oc->pb) avio_closep(&oc->pb);
            avformat_free_context(oc);
        }
    }

    // Does nothing when no thread runs, so finish() and the destructor can both call it. The
    // notify wakes a thread waiting on a full queue; one that is inside the sound source is joined
    // once that call returns.
    void stopSound() {
        if (!sound.thread.joinable()) return;
        {
            std::lock_guard lk(sound.m);
            sound.stop = true;
            sound.cv.notify_all();
        }
        sound.thread.join();
    }

    bool openVideo();
    bool openAudio();
    void soundLoop(const SoundSource& source, uint64_t cap);
    bool drainVideo(bool flush);
    // Writes the encoded sound up to output time `until`, or all of it
    // (waiting for the sound thread to finish) when `all` is set.
    bool writeSound(double until, bool all);
};

// Needs oc to exist already, for its format flags and to own the new stream. Also makes the frame
// pool, since the plane sizes follow from the same options.
bool Mp4Encoder::Impl::openVideo() {
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (!x264) return false;
    venc.reset(avcodec_alloc_context3(x264));
    if (!venc) return false;
    AVCodecContext* v = venc.get();
    v->width = options.width;
    v->height = options.height;
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->time_base = {1, kTimeScale};
    v->framerate = av_d2q(options.expectedRate > 0 ? options.expectedRate : 60, 1000);
    v->bit_rate = options.bitRate;
    v->color_primaries = AVCOL_PRI_BT709;
    v->color_trc = AVCOL_TRC_BT709;
    v->colorspace = AVCOL_SPC_BT709;
    v->color_range = AVCOL_RANGE_MPEG;
    v->thread_count = std::max(options.threads, 0);
    // MP4 keeps the codec's parameter sets in the file header rather than in the packets. The flag
    // has to be set before avcodec_open2, which produces them.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "preset", options.preset.c_str(), 0);
    av_dict_set(&opts, "profile", "high", 0);
    // avcodec_open2 leaves the entries it didn't use in the dictionary, so it is freed whether or
    // not opening worked.
    const int r = avcodec_open2(v, x264, &opts);
    av_dict_free(&opts);
    if (r < 0) return false;
    vst = avformat_new_stream(oc, nullptr);
    if (!vst || avcodec_parameters_from_context(vst->codecpar, v) < 0) return false;
    vst->time_base = v->time_base;

    // At 1920x1080 the strides are 1920 and 960, so a buffer takes 2,073,600 bytes of luma, 2 x
    // 518,400 of chroma and 64 spare: 3,110,464 in all.
    strideY = align64(options.width);
    strideC = align64((options.width + 1) / 2);
    const size_t bytes = size_t(strideY) * options.height + 2 * size_t(strideC) * ((options.height + 1) / 2) + 64;
    pool.reset(av_buffer_pool_init(bytes, nullptr));
    return pool != nullptr;
}

// The encoder takes planar floats, so soundLoop() splits the source's interleaved pairs into two
// planes. The time base is one sample, which lets a running sample count serve as the time stamp.
bool Mp4Encoder::Impl::openAudio() {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return false;
    aenc.reset(avcodec_alloc_context3(aac));
    if (!aenc) return false;
    AVCodecContext* a = aenc.get();
    a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    a->sample_rate = kSampleRate;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&a->ch_layout, &stereo);
    a->bit_rate = 192'000;
    a->time_base = {1, kSampleRate};
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(a, aac, nullptr) < 0) return false;
    ast = avformat_new_stream(oc, nullptr);
    if (!ast || avcodec_parameters_from_context(ast->codecpar, a) < 0) return false;
    ast->time_base = a->time_base;
    aframe.reset(av_frame_alloc());
    if (!aframe) return false;
    aframe->format = AV_SAMPLE_FMT_FLTP;
    aframe->sample_rate = kSampleRate;
    av_channel_layout_copy(&aframe->ch_layout, &stereo);
    // A frame size of 0 means the encoder accepts blocks of differing length, so 1024 is used.
    // This count is also how much soundLoop() asks of the source at a time.
    aframe->nb_samples = a->frame_size > 0 ? a->frame_size : 1024;
    return av_frame_get_buffer(aframe.get(), 0) >= 0;
}

// Odd sizes are refused before anything is created. On a later failure the early returns destroy
// the Impl, which closes and frees whatever had been opened by then.
std::unique_ptr<Mp4Encoder> Mp4Encoder::open(const fs::path& destination, const Mp4EncoderOptions& options) {
    ffmpeg::prepareLibrary();
    if (!ffmpeg::pictureSizeUsable(options.width, options.height) || options.width % 2 || options.height % 2)
        return nullptr;
    auto d = std::make_unique<Impl>();
    d->options = options;
    d->file = FileBeside::create(destination, options.partialPrefix);
    if (!d->file) return nullptr;
    // FFmpeg opens the file itself by path below, so the descriptor made with it isn't needed.
    d->file->closeFd();
    // The explicit protocol keeps a folder name such as "http:x" a folder;
    // finishing reads the file back by this name to move the index forward.
    const std::string url = "file:" + d->file->path().string();
    if (avformat_alloc_output_context2(&d->oc, nullptr, "mp4", url.c_str()) < 0 || !d->oc) return nullptr;
    av_opt_set(d->oc, "protocol_whitelist", "file", 0);
    AVDictionary* io = nullptr;
    av_dict_set(&io, "protocol_whitelist", "file", 0);
    const int r = avio_open2(&d->oc->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &io);
    av_dict_free(&io);
    if (r < 0) return nullptr;
    // Both streams have to be added before avformat_write_header, which fixes the set of tracks.
    if (!d->openVideo()) return nullptr;
    if (options.audio && !d->openAudio()) return nullptr;

    AVDictionary* mux = nullptr;
    // Asks the muxer for the same tick the video encoder uses. The header call may still change a
    // stream's time base, which is why packets are rescaled before they are written.
    av_dict_set(&mux, "video_track_timescale", std::to_string(kTimeScale).c_str(), 0);
    av_dict_set(&mux, "movflags", "+faststart", 0);
    const int h = avformat_write_header(d->oc, &mux);
    av_dict_free(&mux);
    if (h < 0) return nullptr;
    d->packet.reset(av_packet_alloc());
    if (!d->packet) return nullptr;
    return std::unique_ptr<Mp4Encoder>(new Mp4Encoder(std::move(d)));
}

Mp4Encoder::Mp4Encoder(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
Mp4Encoder::~Mp4Encoder() = default;

int64_t Mp4Encoder::framesWritten() const { return d_->written; }

// The planes sit one after another in a single pooled buffer. Buffers are reused without being
// cleared, so a new frame can show an older picture until it is filled.
PlanarFrame Mp4Encoder::takeFrame() {
    AVFrame* f = av_frame_alloc();
    if (!f) return {};
    f->buf[0] = av_buffer_pool_get(d_->pool.get());
    if (!f->buf[0]) {
        av_frame_free(&f);
        return {};
    }
    const int h = d_->options.height;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = d_->options.width;
    f->height = h;
    f->linesize[0] = d_->strideY;
    f->linesize[1] = f->linesize[2] = d_->strideC;
    f->data[0] = f->buf[0]->data;
    // At 1920x1080 U starts at byte 2,073,600 and V at 2,592,000.
    f->data[1] = f->data[0] + size_t(d_->strideY) * h;
    f->data[2] = f->data[1] + size_t(d_->strideC) * ((h + 1) / 2);
    return PlanarFrame(f);
}

// ---- sound ------------------------------------------------------------------

void Mp4Encoder::startSound(SoundSource source, uint64_t frames) {
    // A second call, or one without an audio encoder, is ignored.
    if (!d_->aenc || d_->sound.thread.joinable()) return;
    // The thread holds a bare pointer to the Impl; that is sound because ~Impl joins the thread
    // before its members go.
    d_->sound.thread =
        std::thread([d = d_.get(), source = std::move(source), frames] { d->soundLoop(source, frames); });
}

// Pulls a block, encodes it and queues the packets until the source ends, `cap` is reached, stop
// is set or something fails. Each way out goes through end(), so a writer waiting in writeSound()
// is woken.
void Mp4Encoder::Impl::soundLoop(const SoundSource& source, uint64_t cap) {
    AVCodecContext* a = aenc.get();
    ffmpeg::PacketPtr pkt(av_packet_alloc());
    const int frameSize = aframe->nb_samples;
    std::vector<float> interleaved(size_t(frameSize) * 2);
    uint64_t done = 0;
    // Moves finished packets to the queue until the encoder wants more input (EAGAIN) or is
    // drained (EOF). It doesn't wait for room, so the queue can pass kAudioQueue a little.
    auto deliver = [&]() -> bool {
        for (;;) {
            const int r = avcodec_receive_packet(a, pkt.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            av_packet_rescale_ts(pkt.get(), a->time_base, ast->time_base);
            pkt->stream_index = ast->index;
            ffmpeg::PacketPtr out(av_packet_alloc());
            if (!out) return false;
            av_packet_move_ref(out.get(), pkt.get());
            std::lock_guard lk(sound.m);
            sound.packets.push_back(std::move(out));
            sound.cv.notify_all();
        }
    };
    auto end = [&](bool failed) {
        std::lock_guard lk(sound.m);
        sound.failed = failed;
        sound.done = true;
        sound.cv.notify_all();
    };
    bool ok = pkt != nullptr;
    try {
        while (ok && done < cap) {
            bool stopped;
            {
                std::unique_lock lk(sound.m);
                sound.cv.wait(lk, [&] { return sound.stop || sound.packets.size() < kAudioQueue; });
                stopped = sound.stop;
            }
            // A stop leaves without flushing the encoder; that is not counted as a failure.
            if (stopped) return end(false);
            // With blocks of 1024 and a cap of 2500 the requests are 1024, 1024 and 452.
            const size_t want = size_t(std::min<uint64_t>(uint64_t(frameSize), cap - done));
            const size_t got = source(interleaved.data(), want);
            if (got == 0) break;
            // The encoder may still hold a reference to the last block's samples. This gives the
            // frame a buffer of its own in that case, so the writes below can't alter queued
            // input.
            if (av_frame_make_writable(aframe.get()) < 0) {
                ok = false;
                break;
            }
            auto* l = reinterpret_cast<float*>(aframe->data[0]);
            auto* r = reinterpret_cast<float*>(aframe->data[1]);
            for (size_t i = 0; i < got; ++i) {
                l[i] = interleaved[2 * i];
                r[i] = interleaved[2 * i + 1];
            }
            aframe->nb_samples = int(got);
            aframe->pts = int64_t(done);
            done += got;
            ok = avcodec_send_frame(a, aframe.get()) >= 0 && deliver();
            aframe->nb_samples = frameSize;
            // Only the last frame of a stream may be short.
            if (int(got) < frameSize) break;
        }
        // A null frame tells the encoder that input is over, and deliver() then collects the
        // packets it was holding back.
        ok = ok && avcodec_send_frame(a, nullptr) >= 0 && deliver();
    } catch (const std::exception&) {
        // An exception leaving a thread's function would end the process, so one from the source
        // becomes an ordinary failure.
        ok = false;
    }
    end(!ok);
}

// Runs on the caller's thread. Without `all` it returns as soon as the queue is empty, so slow
// sound doesn't hold up the picture; with `all` it waits for more until the thread reports done.
bool Mp4Encoder::Impl::writeSound(double until, bool all) {
    if (!aenc) return true;
    std::unique_lock lk(sound.m);
    for (;;) {
        if (sound.failed) return false;
        if (!sound.packets.empty()) {
            AVPacket* front = sound.packets.front().get();
            // Packets are queued in time order, so the first one past the limit ends the search.
            // It stays queued for a later call.
            if (!all && ffmpeg::seconds(front->pts, ast->time_base) > until) return true;
            ffmpeg::PacketPtr pkt = std::move(sound.packets.front());
            sound.packets.pop_front();
            sound.cv.notify_all();
            // The lock is released during the write so the sound thread can keep queuing. The
            // packet has already left the queue, so nothing shared is in use.
            lk.unlock();
            const int r = av_interleaved_write_frame(oc, pkt.get());
            lk.lock();
            if (r < 0) return false;
            continue;
        }
        // Without a sound thread there is nothing more to wait for.
        if (!all || sound.done || !sound.thread.joinable()) return true;
        // Woken by a new packet or by end(); the loop then checks failure, queue and done afresh.
        sound.cv.wait(lk);
    }
}

// ---- picture ----------------------------------------------------------------

bool Mp4Encoder::Impl::drainVideo(bool flush) {
    AVCodecContext* v = venc.get();
    // A null frame starts the final drain, after which the loop below runs to EOF instead of
    // stopping at EAGAIN.
    if (flush && avcodec_send_frame(v, nullptr) < 0) return false;
    for (;;) {
        const int r = avcodec_receive_packet(v, packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // Must come before the rescale: the keys are in the encoder's ticks, not the stream's.
        // Erasing keeps the map down to frames still inside the encoder.
        auto it = durations.find(packet->pts);
        if (it != durations.end()) {
            packet->duration = it->second;
            durations.erase(it);
        }
        av_packet_rescale_ts(packet.get(), v->time_base, vst->time_base);
        packet->stream_index = vst->index;
        // The muxer takes over the packet's reference and leaves it blank, so the same packet can
        // receive the next one.
        if (av_interleaved_write_frame(oc, packet.get()) < 0) return false;
    }
}

// The frame is taken by value: the encoder holds its own reference to the planes, and the buffer
// returns to the pool once both have let go. After a first failure the encoder stays failed, and
// later calls return false.
bool Mp4Encoder::writeVideo(PlanarFrame frame, double time, double duration) {
    if (failure_ || !frame) {
        if (!failure_) failure_ = Failure::video;
        return false;
    }
    Impl& d = *d_;
    int64_t pts = std::isfinite(time) ? std::llround(time * kTimeScale) : d.lastPts + 1;
    // x264 needs rising time stamps. Two frames both at 0.5 s become ticks 3000 and 3001.
    if (pts <= d.lastPts) pts = d.lastPts + 1;
    d.lastPts = pts;
    frame.frame_->pts = pts;
    // Stored before the frame is sent, as drainVideo() may already get this frame's packet. At
    // least one tick is kept: 1/60 s is 100 ticks, and 0 becomes 1.
    d.durations[pts] = std::max<int64_t>(1, std::isfinite(duration) ? std::llround(duration * kTimeScale) : 1);
    if (avcodec_send_frame(d.venc.get(), frame.frame_) < 0 || !d.drainVideo(false)) {
        failure_ = Failure::video;
        return false;
    }
    ++d.written;
    // A frame at 1.0 s lets out queued sound packets that start no later than 1.5 s.
    if (!d.writeSound(time + kAudioLead, false)) {
        failure_ = Failure::audio;
        return false;
    }
    return true;
}

// The remaining sound is written before stopSound(), because setting stop earlier would make the
// thread quit with sound still to encode.
bool Mp4Encoder::finish() {
    if (failure_) return false;
    Impl& d = *d_;
    if (!d.drainVideo(true)) {
        failure_ = Failure::finishing;
        return false;
    }
    if (!d.writeSound(0, true)) {
        failure_ = Failure::audio;
        return false;
    }
    d.stopSound();
    // The order matters: the trailer needs the open file, and closing flushes it before commit()
    // puts it in place. A failure at one step skips those after it, so an incomplete file is not
    // committed.
    if (av_write_trailer(d.oc) < 0 || avio_closep(&d.oc->pb) < 0 || !d.file->commit()) {
        failure_ = Failure::finishing;
        return false;
    }
    return true;
}

}  // namespace vantrel
