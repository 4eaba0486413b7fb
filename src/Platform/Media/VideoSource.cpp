#include "Platform/Media/VideoSource.h"

#include "Platform/Media/FFmpegSupport.h"
#include "Platform/Media/MovieReader.h"

extern "C" {
#include <libavutil/display.h>
}

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>

#include <cmath>
#include <deque>
#include <limits>

namespace vantrel {

namespace {

// Undecodable packets in a row before the stream counts as broken.
constexpr int kMaxBadPackets = 64;

int rotationOf(const AVStream* st) {
    const uint8_t* m = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!m) return 0;
    const double a = av_display_rotation_get(reinterpret_cast<const int32_t*>(m));
    return std::isfinite(a) ? int(std::lround(a)) % 360 : 0;
}

bool libyuvFormat(int f) { return f == AV_PIX_FMT_YUV420P || f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_NV12; }

// libyuv's coefficients for the frame's matrix and range.
const libyuv::YuvConstants* constantsFor(const AVFrame* f) {
    const bool full = f->color_range == AVCOL_RANGE_JPEG || f->format == AV_PIX_FMT_YUVJ420P;
    switch (ffmpeg::matrixOf(f->colorspace, f->width, f->height)) {
        case ColorMatrix::bt709: return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
        case ColorMatrix::bt2020: return full ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
        default: return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
    }
}

}  // namespace

struct VideoSource::Impl {
    // The libyuv path.
    ffmpeg::FormatPtr fmt;
    ffmpeg::CodecPtr dec;
    AVStream* stream = nullptr;
    int streamIndex = -1;
    ffmpeg::PacketPtr packet;
    ffmpeg::FramePtr frame;
    bool demuxEnded = false;
    int badPackets = 0;
    int64_t lastPts = AV_NOPTS_VALUE;
    double fps = 0;
    // Frames a seek decoded ahead, handed out by next() first.
    std::deque<ffmpeg::FramePtr> queued;

    // The media layer's reader for everything else.
    std::unique_ptr<MovieReader> reader;
    std::optional<VideoFrame> held;

    bool seekRaw(double t);
    // Gives the frame its presentation time (made up from the frame rate
    // when the stream has none) and returns it in seconds.
    double stamp(AVFrame* f);

    bool decode() {
        for (;;) {
            int r = avcodec_receive_frame(dec.get(), frame.get());
            if (r == 0) return true;
            if (r != AVERROR(EAGAIN) || demuxEnded) return false;
            r = av_read_frame(fmt.get(), packet.get());
            if (r < 0) {
                // The end, or a read failure in a truncated file: hand out
                // what the decoder still holds.
                demuxEnded = true;
                avcodec_send_packet(dec.get(), nullptr);
                continue;
            }
            if (packet->stream_index != streamIndex) {
                av_packet_unref(packet.get());
                continue;
            }
            r = avcodec_send_packet(dec.get(), packet.get());
            av_packet_unref(packet.get());
            if (r < 0 && r != AVERROR(EAGAIN)) {
                if (++badPackets > kMaxBadPackets) return false;
            } else {
                badPackets = 0;
            }
        }
    }
};

VideoSource::VideoSource(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
VideoSource::~VideoSource() = default;

MediaResult<std::unique_ptr<VideoSource>> VideoSource::open(const std::string& path, int decodeThreads) {
    auto d = std::make_unique<Impl>();
    {
        auto opened = ffmpeg::openLocalInput(path);
        if (!opened) return opened.error();
        d->fmt = std::move(opened.value());
    }
    AVFormatContext* fmt = d->fmt.get();
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            d->streamIndex = int(i);
            break;
        }
    }
    if (d->streamIndex < 0) return MediaError{MediaError::Kind::noVideo, "The movie has no video track: " + path};
    d->stream = fmt->streams[d->streamIndex];
    if (!libyuvFormat(d->stream->codecpar->format) || rotationOf(d->stream) != 0) {
        d->fmt.reset();
        auto reader = MovieReader::open(path);
        if (!reader) return reader.error();
        d->reader = std::move(reader.value());
        return std::unique_ptr<VideoSource>(new VideoSource(std::move(d)));
    }
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (int(i) != d->streamIndex) fmt->streams[i]->discard = AVDISCARD_ALL;
    auto dec = ffmpeg::openDecoder(d->stream, decodeThreads);
    if (!dec) return dec.error();
    d->dec = std::move(dec.value());
    d->packet.reset(av_packet_alloc());
    d->frame.reset(av_frame_alloc());
    if (!d->packet || !d->frame) return MediaError{MediaError::Kind::decodeFailed, "Out of memory"};
    AVRational rate = d->stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = d->stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) d->fps = av_q2d(rate);
    return std::unique_ptr<VideoSource>(new VideoSource(std::move(d)));
}

bool VideoSource::Impl::seekRaw(double t) {
    queued.clear();
    int64_t ts = ffmpeg::ticks(t, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE) ts = std::max(ts, stream->start_time);
    if (av_seek_frame(fmt.get(), streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(dec.get());
    demuxEnded = false;
    badPackets = 0;
    lastPts = AV_NOPTS_VALUE;
    return true;
}

double VideoSource::Impl::stamp(AVFrame* f) {
    const AVRational tb = stream->time_base;
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = f->pts;
    if (pts == AV_NOPTS_VALUE) {
        const int64_t step = f->pkt_duration > 0 ? f->pkt_duration : (fps > 0 ? ffmpeg::ticks(1.0 / fps, tb) : 1);
        pts = lastPts == AV_NOPTS_VALUE ? 0 : lastPts + std::max<int64_t>(step, 1);
    }
    lastPts = pts;
    f->pts = pts;
    return ffmpeg::seconds(pts, tb);
}

bool VideoSource::seek(double t) {
    if (!std::isfinite(t)) t = std::isnan(t) ? 0.0 : std::copysign(1e9, t);
    t = std::clamp(t, -1e9, 1e9);
    if (d_->reader) {
        d_->held.reset();
        return d_->reader->seek(t);
    }
    // A keyframe found by the index can still show after t (reordered
    // streams): step further back until a frame at or before t comes out.
    constexpr double kEpsilon = 1e-6;
    for (double back = 0; back <= 64; back = back == 0 ? 0.5 : back * 2) {
        const bool fromStart = back >= 64;
        if (!d_->seekRaw(fromStart ? -1e9 : t - back)) return false;
        ffmpeg::FramePtr shown(av_frame_alloc());
        if (!shown) return false;
        if (!d_->decode()) return true;  // nothing to show: next() ends
        av_frame_move_ref(shown.get(), d_->frame.get());
        if (d_->stamp(shown.get()) > t + kEpsilon && !fromStart) continue;
        // Walk on to the last frame at or before t; the first later one stays queued.
        for (;;) {
            if (!d_->decode()) break;
            ffmpeg::FramePtr later(av_frame_alloc());
            if (!later) return false;
            av_frame_move_ref(later.get(), d_->frame.get());
            if (d_->stamp(later.get()) <= t + kEpsilon) {
                shown = std::move(later);
                continue;
            }
            d_->queued.push_back(std::move(shown));
            d_->queued.push_back(std::move(later));
            return true;
        }
        d_->queued.push_back(std::move(shown));
        return true;
    }
    return false;
}

std::optional<VideoSource::Frame> VideoSource::next() {
    if (d_->reader) {
        d_->held = d_->reader->nextFrame();
        if (!d_->held) return std::nullopt;
        return Frame{d_->held->time, d_->held->duration};
    }
    AVFrame* f = d_->frame.get();
    if (!d_->queued.empty()) {
        av_frame_unref(f);
        av_frame_move_ref(f, d_->queued.front().get());
        d_->queued.pop_front();
    } else {
        if (!d_->decode()) return std::nullopt;
        d_->stamp(f);
    }
    const AVRational tb = d_->stream->time_base;
    const double duration =
        f->pkt_duration > 0 ? ffmpeg::seconds(f->pkt_duration, tb) : (d_->fps > 0 ? 1.0 / d_->fps : 0.0);
    return Frame{ffmpeg::seconds(f->pts, tb), duration};
}

VideoSource::OutputFrames::OutputFrames(VideoSource& source, OutputMap map, double endTime, double minGap)
    : source_(source),
      map_(std::move(map)),
      endTime_(endTime),
      minGap_(minGap),
      lastOut_(-std::numeric_limits<double>::infinity()) {}

std::optional<VideoSource::OutputFrame> VideoSource::OutputFrames::next() {
    for (;;) {
        auto frame = source_.next();
        if (!frame || frame->time > endTime_) return std::nullopt;
        const auto place = map_(frame->time);
        if (!place || !(place->rate > 0)) continue;
        if (place->time - lastOut_ < minGap_) continue;
        lastOut_ = place->time;
        const double shown = frame->duration > 0 ? frame->duration : 1.0 / 60;
        return OutputFrame{frame->time, place->time, std::max(shown / place->rate, minGap_), source_.picture()};
    }
}

VideoSource::Picture VideoSource::picture() {
    Picture p;
    if (d_->reader) {
        if (d_->held) p.ready_ = d_->held->image;
        return p;
    }
    // A new reference to the decoder's buffers, not a copy.
    if (AVFrame* clone = av_frame_clone(d_->frame.get()))
        p.frame_ = std::shared_ptr<const AVFrame>(clone, [](const AVFrame* f) {
            AVFrame* g = const_cast<AVFrame*>(f);
            av_frame_free(&g);
        });
    return p;
}

QSize VideoSource::Picture::convertedSize() const {
    if (!frame_ || !libyuvFormat(frame_->format)) return {};
    return QSize(frame_->width, frame_->height);
}

bool VideoSource::Picture::isBt709I420(QSize size) const {
    if (!frame_) return false;
    const AVFrame* f = frame_.get();
    if (f->format != AV_PIX_FMT_YUV420P || f->color_range == AVCOL_RANGE_JPEG ||
        ffmpeg::matrixOf(f->colorspace, f->width, f->height) != ColorMatrix::bt709)
        return false;
    return f->width == size.width() && f->height == size.height() && f->width % 2 == 0 && f->height % 2 == 0;
}

bool VideoSource::Picture::convertArea(QImage& canvas, const QRect& area) const {
    if (!frame_ || !libyuvFormat(frame_->format)) return false;
    const AVFrame* f = frame_.get();
    if (canvas.width() != f->width || canvas.height() != f->height || canvas.format() != QImage::Format_RGB32)
        return false;
    const QRect a = area.intersected(canvas.rect());
    if (a.isEmpty()) return true;
    if (a.left() % 2 || a.top() % 2) return false;
    const int x = a.left(), y = a.top();
    uint8_t* dst = canvas.bits() + ptrdiff_t(y) * canvas.bytesPerLine() + ptrdiff_t(x) * 4;
    const int stride = int(canvas.bytesPerLine());
    const uint8_t* py = f->data[0] + ptrdiff_t(y) * f->linesize[0] + x;
    const int r =
        f->format == AV_PIX_FMT_NV12
            ? libyuv::NV12ToARGBMatrix(py, f->linesize[0], f->data[1] + ptrdiff_t(y / 2) * f->linesize[1] + x,
                                       f->linesize[1], dst, stride, constantsFor(f), a.width(), a.height())
            : libyuv::I420ToARGBMatrix(py, f->linesize[0], f->data[1] + ptrdiff_t(y / 2) * f->linesize[1] + x / 2,
                                       f->linesize[1], f->data[2] + ptrdiff_t(y / 2) * f->linesize[2] + x / 2,
                                       f->linesize[2], dst, stride, constantsFor(f), a.width(), a.height());
    return r == 0;
}

bool VideoSource::Picture::copyBt709I420(QSize size, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
                                         int vStride) const {
    if (!isBt709I420(size)) return false;
    const AVFrame* f = frame_.get();
    return libyuv::I420Copy(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2], y,
                            yStride, u, uStride, v, vStride, f->width, f->height) == 0;
}

const QImage& VideoSource::Picture::image(QImage& buffer) const {
    static const QImage none;
    if (!frame_) return ready_.isNull() ? none : ready_;
    const AVFrame* f = frame_.get();
    if (!libyuvFormat(f->format) || f->width <= 0 || f->height <= 0) return none;
    if (buffer.width() != f->width || buffer.height() != f->height || buffer.format() != QImage::Format_RGB32)
        buffer = QImage(f->width, f->height, QImage::Format_RGB32);
    if (buffer.isNull()) return none;
    uint8_t* dst = buffer.bits();
    const int stride = int(buffer.bytesPerLine());
    const int r = f->format == AV_PIX_FMT_NV12
                      ? libyuv::NV12ToARGBMatrix(f->data[0], f->linesize[0], f->data[1], f->linesize[1], dst, stride,
                                                 constantsFor(f), f->width, f->height)
                      : libyuv::I420ToARGBMatrix(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2],
                                                 f->linesize[2], dst, stride, constantsFor(f), f->width, f->height);
    return r == 0 ? buffer : none;
}

}  // namespace vantrel
