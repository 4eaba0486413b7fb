#include "Platform/Media/KeyFrameSampler.h"

#include "Platform/Media/FFmpegSupport.h"
#include "Platform/Media/FrameGrabber.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <QColor>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Packets read after a seek before giving up on finding a key frame.
constexpr int kMaxPacketsToKey = 256;

// The fitted size of a w × h picture inside side × side, at least 1 × 1.
std::pair<int, int> fitInside(int w, int h, int side) {
    if (w <= side && h <= side) return {w, h};
    const double scale = std::min(double(side) / w, double(side) / h);
    return {std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale)))};
}

// Grey of packed BGRA rows, with the same weights as QColor's qGray, so that
// pictures from either path below compare alike.
GreyPicture greyOf(const uint8_t* bgra, int stride, int width, int height, double time) {
    GreyPicture out{width, height, std::vector<uint8_t>(size_t(width) * height), time};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bgra + size_t(y) * stride;
        uint8_t* dst = out.pixels.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + 4 * x;
            dst[x] = uint8_t((p[2] * 11 + p[1] * 16 + p[0] * 5) / 32);
        }
    }
    return out;
}

}  // namespace

struct KeyFrameSampler::Impl : ffmpeg::InputStream {
    ffmpeg::FramePtr frame{av_frame_alloc()};
    int maxSide = 64;
    double start = 0;  // stream start, seconds on the file's timeline
    double duration = 0;
    Stats stats;

    SwsContext* sws = nullptr;
    std::vector<uint8_t> bgra;
    // For movies whose key frames lie far apart: a forward-decoding grabber.
    std::unique_ptr<FrameGrabber> grabber;
    bool grabberFailed = false;

    ~Impl() {
        if (sws) sws_freeContext(sws);
    }

    // Seeks to the key frame at or before `t` (file timeline) and reads its
    // packet into `packet`. False when there is none.
    bool readKeyPacketBefore(double t) {
        int64_t ts = ffmpeg::ticks(t, stream->time_base);
        if (av_seek_frame(fmt.get(), streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
        for (int i = 0; i < kMaxPacketsToKey; ++i) {
            av_packet_unref(packet.get());
            if (av_read_frame(fmt.get(), packet.get()) < 0) return false;
            if (packet->stream_index == streamIndex && (packet->flags & AV_PKT_FLAG_KEY)) return true;
        }
        return false;
    }

    // Decodes the packet in `packet` on its own into `frame`.
    bool decodeAlone() {
        avcodec_flush_buffers(dec.get());
        int r = avcodec_send_packet(dec.get(), packet.get());
        av_packet_unref(packet.get());
        if (r < 0) return false;
        avcodec_send_packet(dec.get(), nullptr);
        r = avcodec_receive_frame(dec.get(), frame.get());
        // Ready for the next key frame after the drain.
        avcodec_flush_buffers(dec.get());
        if (r < 0) return false;
        ++stats.decodedFrames;
        ++stats.keyFrameDecodes;
        return true;
    }

    std::optional<GreyPicture> convert(const AVFrame* f) {
        if (!ffmpeg::pictureSizeUsable(f->width, f->height)) return std::nullopt;
        auto [w, h] = fitInside(f->width, f->height, maxSide);
        sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), w, h, AV_PIX_FMT_BGRA, SWS_AREA,
                                   nullptr, nullptr, nullptr);
        if (!sws) return std::nullopt;
        const bool fullRange = f->color_range == AVCOL_RANGE_JPEG;
        const int cs = ffmpeg::swsColorspace(ffmpeg::matrixOf(f->colorspace, f->width, f->height));
        sws_setColorspaceDetails(sws, sws_getCoefficients(cs), fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT),
                                 1, 0, 1 << 16, 1 << 16);
        bgra.resize(size_t(w) * h * 4);
        uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        if (sws_scale(sws, f->data, f->linesize, 0, f->height, planes, strides) != h) return std::nullopt;
        const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        const double time = pts == AV_NOPTS_VALUE ? 0 : ffmpeg::seconds(pts, stream->time_base) - start;
        return greyOf(bgra.data(), w * 4, w, h, time);
    }

    std::optional<GreyPicture> grab(double t) {
        if (grabberFailed) return std::nullopt;
        if (!grabber) {
            auto opened = FrameGrabber::open(path);
            if (!opened) {
                grabberFailed = true;
                return std::nullopt;
            }
            grabber = std::move(opened.value());
            const VideoInfo& info = grabber->videoInfo();
            auto [w, h] = fitInside(std::max(1, info.width), std::max(1, info.height), maxSide);
            FrameOutput out;
            out.size = QSize(w, h);
            out.scaleThreads = 1;
            grabber->setOutput(out);
        }
        const int64_t before = grabber->stats().decodedFrames;
        auto frame = grabber->frameAt(start + t);
        stats.decodedFrames += grabber->stats().decodedFrames - before;
        if (!frame) return std::nullopt;
        QImage image = frame->image.convertToFormat(QImage::Format_RGB32);
        return greyOf(image.constBits(), int(image.bytesPerLine()), image.width(), image.height(), frame->time - start);
    }
};

KeyFrameSampler::KeyFrameSampler(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
KeyFrameSampler::~KeyFrameSampler() = default;

MediaResult<std::unique_ptr<KeyFrameSampler>> KeyFrameSampler::open(const std::string& path, int maxSide) {
    if (maxSide <= 0 || maxSide > ffmpeg::kMaxPictureSide)
        return MediaError{MediaError::Kind::invalidArgument, "Unusable picture size"};
    auto d = std::make_unique<Impl>();
    if (auto e = d->openInput(path, AVMEDIA_TYPE_VIDEO)) return *e;
    d->maxSide = maxSide;
    // One thread: each key frame is decoded on its own, and callers that want
    // speed run several samplers side by side.
    if (auto e = d->openStreamDecoder(1)) return *e;
    // Deblocking makes no difference to a 64-pixel grey picture.
    d->dec->skip_loop_filter = AVDISCARD_ALL;
    d->dec->flags2 |= AV_CODEC_FLAG2_FAST;
    if (!d->frame) return MediaError{MediaError::Kind::decodeFailed, "Out of memory"};
    d->start = d->startSeconds();
    d->duration = d->durationSeconds();
    return std::unique_ptr<KeyFrameSampler>(new KeyFrameSampler(std::move(d)));
}

double KeyFrameSampler::duration() const { return d_->duration; }
KeyFrameSampler::Stats KeyFrameSampler::stats() const { return d_->stats; }

std::optional<GreyPicture> KeyFrameSampler::pictureNear(double t, double tolerance) {
    if (!std::isfinite(t) || !std::isfinite(tolerance) || tolerance < 0) return std::nullopt;
    Impl& d = *d_;
    const double at = d.start + t;
    if (d.readKeyPacketBefore(at + tolerance)) {
        const int64_t pts = d.packet->pts != AV_NOPTS_VALUE ? d.packet->pts : d.packet->dts;
        const bool near = pts != AV_NOPTS_VALUE && ffmpeg::seconds(pts, d.stream->time_base) >= at - tolerance;
        if (near && d.decodeAlone()) return d.convert(d.frame.get());
        av_packet_unref(d.packet.get());
    }
    return d.grab(t);
}

}  // namespace vantrel
