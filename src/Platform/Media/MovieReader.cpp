/*
 * Decodes a movie's video stream and turns its frames into scaled and, if asked, upright images.
 * nextFrame() takes a decoded frame from `queued` if seek() left one there, else from
 * decodeNext(), which feeds packets to the decoder until a picture comes out; convert() then makes
 * the image. seek() goes back to a frame at or before the target, decodes forward and queues the
 * frame shown at that time along with the one after it. Seek and decode failures are left in
 * `error`, which a plain end of the movie does not set.
 */
#include "Platform/Media/MovieReader.h"

#include "Platform/Media/MovieReaderImpl.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <thread>

namespace vantrel {

namespace {

// Undecodable packets in a row before the stream counts as broken.
constexpr int kMaxBadPackets = 64;

// These pixel formats imply full range by themselves, even when the frame's range field is unset.
bool isFullRangeFormat(int format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P ||
           format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
}

bool formatHasAlpha(int format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
}

// Cleanup function for the QImage made in convert(): it frees the frame when the last image
// sharing its buffer goes.
void freeFrameBuffer(void* frame) {
    AVFrame* f = static_cast<AVFrame*>(frame);
    av_frame_free(&f);
}

}  // namespace

MovieReader::Impl::~Impl() {
    if (sws) sws_freeContext(sws);
}

// The frame's own length if it has one, else one period of the nominal rate (0.04 s at 25 fps),
// else 0.
double MovieReader::Impl::durationOf(const AVFrame* f) const {
    if (f->pkt_duration > 0) return ffmpeg::seconds(f->pkt_duration, stream->time_base);
    return info.fps > 0 ? 1.0 / info.fps : 0.0;
}

// Asks the decoder first and reads a packet only when it wants more, since one packet may yield no
// frame yet or several. False means the end or a failure; `error` tells which.
bool MovieReader::Impl::decodeNext(AVFrame* out) {
    av_frame_unref(out);
    for (;;) {
        int r = avcodec_receive_frame(dec.get(), out);
        if (r == 0) {
            int64_t pts = out->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE) pts = out->pts;
            if (pts == AV_NOPTS_VALUE) {
                // A frame without a timestamp is placed one step after the last one: at 25 fps and
                // a time base of 1/90000 that is 3600 ticks. The step is at least 1, so the time
                // still moves on.
                const int64_t step = out->pkt_duration > 0
                                         ? out->pkt_duration
                                         : (info.fps > 0 ? ffmpeg::ticks(1.0 / info.fps, stream->time_base) : 1);
                pts = lastFramePts == AV_NOPTS_VALUE ? 0 : lastFramePts + std::max<int64_t>(step, 1);
            }
            // Written back so that the frame carries the settled time with it, also while it waits
            // in `queued`.
            out->pts = pts;
            lastFramePts = pts;
            ++decodedFrames;
            return true;
        }
        if (r == AVERROR_EOF) return false;
        if (r != AVERROR(EAGAIN)) {
            error = MediaError{MediaError::Kind::decodeFailed,
                               "The video cannot be decoded (" + ffmpeg::errorText(r) + "): " + path};
            return false;
        }
        if (demuxEnded) return false;  // drained and still nothing: no more frames

        r = av_read_frame(fmt.get(), packet.get());
        if (r < 0) {
            // The end of the file, or a read failure in a truncated one: either
            // way, hand out what the decoder still holds.
            if (r != AVERROR_EOF && !(fmt->pb && avio_feof(fmt->pb)))
                error = MediaError{MediaError::Kind::unreadable,
                                   "The movie is truncated or unreadable (" + ffmpeg::errorText(r) + "): " + path};
            demuxEnded = true;
            // The null packet starts draining: the following rounds receive the delayed frames
            // until the decoder reports its end.
            avcodec_send_packet(dec.get(), nullptr);
            continue;
        }
        if (packet->stream_index != streamIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        // Marks how far reading has got; seekSavesWork() compares key frames with it.
        if (packet->dts != AV_NOPTS_VALUE) lastPacketDts = packet->dts;
        r = avcodec_send_packet(dec.get(), packet.get());
        av_packet_unref(packet.get());
        if (r < 0 && r != AVERROR(EAGAIN)) {
            // Counts failures in a row, as an accepted packet resets it: 64 are tolerated and the
            // 65th ends decoding.
            if (++badPackets > kMaxBadPackets) {
                error = MediaError{MediaError::Kind::decodeFailed,
                                   "The video data is corrupt (" + ffmpeg::errorText(r) + "): " + path};
                return false;
            }
        } else {
            badPackets = 0;
        }
    }
}

// Moves the demuxer and clears everything tied to the old position, the queued frames included.
// The caller still has to decode up to the time it wants.
bool MovieReader::Impl::seekRaw(double target) {
    queued.clear();
    int64_t ts = ffmpeg::ticks(target, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE) ts = std::max(ts, stream->start_time);
    int r = av_seek_frame(fmt.get(), streamIndex, ts, AVSEEK_FLAG_BACKWARD);
    // Second try, accepting whatever position the demuxer finds at or before `ts`.
    if (r < 0) r = avformat_seek_file(fmt.get(), streamIndex, INT64_MIN, ts, ts, 0);
    if (r < 0) {
        error = MediaError{MediaError::Kind::unreadable,
                           "The movie cannot be searched (" + ffmpeg::errorText(r) + "): " + path};
        return false;
    }
    // Drops pictures and references from the old position, and also lets a decoder that was
    // drained at the end of the file take packets again.
    avcodec_flush_buffers(dec.get());
    demuxEnded = false;
    lastPacketDts = AV_NOPTS_VALUE;
    lastFramePts = AV_NOPTS_VALUE;
    badPackets = 0;
    ++seeks;
    return true;
}

// Leaves in `out` a frame from which decoding forward reaches t. `fromStart` is written only on
// success and tells that the search had gone back to the beginning.
bool MovieReader::Impl::seekAtOrBefore(double t, AVFrame* out, bool* fromStart) {
    // A keyframe found by the index can still show after t (reordered
    // streams); step further back until a frame at or before t comes out.
    double back = 0;
    for (int attempt = 0; attempt < 12; ++attempt) {
        const double target = t - back;
        // With a start time of 0 and t = 10 the targets are 10, 9.5, 9, 8, 6 and 2, and the next
        // one falls before the start. The twelfth attempt goes to the start in any case, which
        // bounds the search.
        const bool start = target <= info.startTime || attempt == 11;
        if (!seekRaw(start ? info.startTime - 1.0 : target)) return false;
        const bool got = decodeNext(out);
        // From the start the first frame is taken even if it shows after t, because there is none
        // earlier.
        if (got && (timeOf(out) <= t + kTimeEpsilon || start)) {
            *fromStart = start;
            return true;
        }
        if (!got && start) return false;
        back = back == 0 ? 0.5 : back * 2;
    }
    return false;
}

// Tells whether a seek beats decoding on from the held frame. It does when a key frame at or
// before t lies beyond the last packet read: holding 10 s and wanting 30 s, a key frame at 28 s is
// worth the jump, while one at 9 s would mean decoding the same frames again.
bool MovieReader::Impl::seekSavesWork(double t, double heldTime) const {
    if (t - heldTime < 1.0) return false;
    if (lastPacketDts == AV_NOPTS_VALUE) return true;
    const int64_t target = ffmpeg::ticks(t, stream->time_base);
    const int idx = av_index_search_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
    // Without an index entry nothing shows that a jump would help, so decoding goes on.
    if (idx < 0) return false;
    const AVIndexEntry* entry = avformat_index_get_entry(stream, idx);
    return entry && entry->timestamp > lastPacketDts;
}

std::optional<VideoFrame> MovieReader::Impl::convert(const AVFrame* f) {
    const int rotation = output.upright ? info.rotation : 0;
    QSize target = output.size;
    if (target.isEmpty())
        target = output.upright ? QSize(info.width, info.height) : QSize(info.codedWidth, info.codedHeight);
    if (!ffmpeg::pictureSizeUsable(target.width(), target.height())) {
        error = MediaError{MediaError::Kind::invalidArgument, "Unusable output size"};
        return std::nullopt;
    }
    // Scaling happens before turning, so a quarter turn needs the sides swapped: for 1080 × 1920
    // upright the scaler makes 1920 × 1080.
    const QSize scaled = (rotation == 90 || rotation == 270) ? target.transposed() : target;

    // What the frame itself declares comes first; the stream's values fill in when it says
    // nothing.
    const ColorMatrix matrix =
        f->colorspace != AVCOL_SPC_UNSPECIFIED ? ffmpeg::matrixOf(f->colorspace, f->width, f->height) : info.matrix;
    const bool fullRange = f->color_range == AVCOL_RANGE_JPEG || isFullRangeFormat(f->format) ||
                           (f->color_range == AVCOL_RANGE_UNSPECIFIED && info.fullRange);
    const int cs = ffmpeg::swsColorspace(matrix);
    // hardware_concurrency() may return 0 when it does not know; the clamp makes that one thread
    // and stops at four.
    const int threads = output.scaleThreads > 0
                            ? output.scaleThreads
                            : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));

    // Setting up a scaler is costly, so it is kept until one of these values changes, which can
    // happen in mid-stream or after setOutput().
    if (!sws || swsSrcW != f->width || swsSrcH != f->height || swsSrcFormat != f->format || swsDstW != scaled.width() ||
        swsDstH != scaled.height() || swsColorspace != cs || swsFullRange != fullRange || swsThreads != threads) {
        if (sws) sws_freeContext(sws);
        sws = sws_alloc_context();
        if (!sws) return std::nullopt;
        av_opt_set_int(sws, "srcw", f->width, 0);
        av_opt_set_int(sws, "srch", f->height, 0);
        av_opt_set_int(sws, "src_format", f->format, 0);
        av_opt_set_int(sws, "dstw", scaled.width(), 0);
        av_opt_set_int(sws, "dsth", scaled.height(), 0);
        av_opt_set_int(sws, "dst_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(sws, "sws_flags", SWS_BICUBIC, 0);
        av_opt_set_int(sws, "threads", threads, 0);
        if (sws_init_context(sws, nullptr, nullptr) < 0) {
            sws_freeContext(sws);
            // Null makes the next call build the scaler anew; the remembered values are stored
            // only once it works.
            sws = nullptr;
            error = MediaError{MediaError::Kind::decodeFailed, "The picture format cannot be converted"};
            return std::nullopt;
        }
        // The stream's own matrix and range in, full-range RGB out. RGB
        // sources have no matrix and refuse this harmlessly.
        sws_setColorspaceDetails(sws, sws_getCoefficients(cs), fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT),
                                 1, 0, 1 << 16, 1 << 16);
        swsSrcW = f->width;
        swsSrcH = f->height;
        swsSrcFormat = f->format;
        swsDstW = scaled.width();
        swsDstH = scaled.height();
        swsColorspace = cs;
        swsFullRange = fullRange;
        swsThreads = threads;
    }

    // A new frame for each picture, because the returned image keeps this buffer.
    AVFrame* dst = av_frame_alloc();
    if (!dst) return std::nullopt;
    dst->width = scaled.width();
    dst->height = scaled.height();
    dst->format = AV_PIX_FMT_BGRA;
    if (av_frame_get_buffer(dst, 0) < 0 || sws_scale_frame(sws, dst, f) < 0) {
        av_frame_free(&dst);
        error = MediaError{MediaError::Kind::decodeFailed, "The picture cannot be converted"};
        return std::nullopt;
    }
    // The scaler writes straight alpha, so pictures with alpha are premultiplied below. Opaque
    // ones have alpha 255, where both forms are equal, and a different format label is enough.
    const bool alpha = formatHasAlpha(f->format);
    // The QImage takes over the scaler's buffer: no copy on the way out.
    QImage image(dst->data[0], dst->width, dst->height, dst->linesize[0],
                 alpha ? QImage::Format_ARGB32
                       : (output.format == FrameOutput::Format::automatic ? QImage::Format_RGB32
                                                                          : QImage::Format_ARGB32_Premultiplied),
                 freeFrameBuffer, dst);
    if (alpha) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (rotation != 0) image = image.transformed(QTransform().rotate(rotation));
    ++convertedFrames;
    return VideoFrame{std::move(image), timeOf(f), durationOf(f)};
}

MovieReader::MovieReader(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
MovieReader::~MovieReader() = default;

// Fills VideoInfo from the container and codec parameters without decoding a frame. On an early
// return `d` releases what was opened.
MediaResult<std::unique_ptr<MovieReader>> MovieReader::open(const std::string& path, const FrameOutput& output) {
    auto d = std::make_unique<Impl>();
    if (auto e = d->openInput(path, AVMEDIA_TYPE_VIDEO)) return *e;
    d->output = output;
    AVFormatContext* fmt = d->fmt.get();
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) d->info.hasAudio = true;

    const AVCodecParameters* par = d->stream->codecpar;
    // Checked before the decoder opens, so an unusable size is reported as such.
    if (!ffmpeg::pictureSizeUsable(par->width, par->height))
        return MediaError{MediaError::Kind::unreadable, "The movie's picture size is unusable: " + path};
    if (auto e = d->openStreamDecoder(std::max(output.decodeThreads, 0))) return *e;

    VideoInfo& info = d->info;
    const AVRational tb = d->stream->time_base;
    info.codedWidth = par->width;
    info.codedHeight = par->height;
    info.rotation = ffmpeg::rotationOf(d->stream);
    const bool quarterTurn = info.rotation == 90 || info.rotation == 270;
    // Coded sizes stay as stored, while width and height are those of the upright picture.
    info.width = quarterTurn ? par->height : par->width;
    info.height = quarterTurn ? par->width : par->height;
    info.timeBaseNum = tb.num;
    info.timeBaseDen = tb.den;
    info.startTime = d->startSeconds();
    info.duration = d->durationSeconds();
    AVRational rate = d->stream->avg_frame_rate;
    // The average rate may be unset; the stream's base rate then stands in, and without either fps
    // is left alone.
    if (rate.num <= 0 || rate.den <= 0) rate = d->stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) info.fps = av_q2d(rate);
    info.frameCount = std::max<int64_t>(d->stream->nb_frames, 0);
    info.matrix = ffmpeg::matrixOf(par->color_space, par->width, par->height);
    info.fullRange = par->color_range == AVCOL_RANGE_JPEG || isFullRangeFormat(par->format);
    info.hasAlpha = formatHasAlpha(par->format);
    info.codec = avcodec_get_name(par->codec_id);
    // Callers can rely on a finite duration that is not negative; 0 stands for unknown.
    if (!std::isfinite(info.duration) || info.duration < 0) info.duration = 0;

    return std::unique_ptr<MovieReader>(new MovieReader(std::move(d)));
}

const VideoInfo& MovieReader::videoInfo() const { return d_->info; }
const FrameOutput& MovieReader::output() const { return d_->output; }
// Applies from the next conversion on, also to frames that seek() has queued, since those are
// decoded but not yet converted.
void MovieReader::setOutput(const FrameOutput& output) { d_->output = output; }
const std::optional<MediaError>& MovieReader::error() const { return d_->error; }

bool MovieReader::Impl::nextDecoded(AVFrame* out) {
    // Queued frames come before the decoder's position, so they must be handed out first to keep
    // the order.
    if (queued.empty()) return decodeNext(out);
    av_frame_unref(out);
    av_frame_move_ref(out, queued.front().get());
    queued.pop_front();
    return true;
}

std::optional<VideoFrame> MovieReader::nextFrame() {
    ffmpeg::FramePtr f(av_frame_alloc());
    if (!f || !d_->nextDecoded(f.get())) return std::nullopt;
    return d_->convert(f.get());
}

// Makes the frame shown at t the next one nextFrame() returns. A time past the end gives the last
// frame, one before the start the first.
bool MovieReader::seek(double t) {
    // Keeps the tick arithmetic finite: NaN becomes 0 and the infinities become plus or minus 1e9
    // seconds.
    if (!std::isfinite(t)) t = std::isnan(t) ? 0.0 : std::copysign(1e9, t);
    ffmpeg::FramePtr shown(av_frame_alloc());
    bool fromStart = false;
    // Finding no frame without an error still counts as success; nextFrame() then has nothing
    // queued.
    if (!shown || !d_->seekAtOrBefore(t, shown.get(), &fromStart)) return !d_->error;
    // Walk on to the last frame at or before t; the first later one stays queued.
    for (;;) {
        ffmpeg::FramePtr next(av_frame_alloc());
        if (!next || !d_->decodeNext(next.get())) break;
        // With frames at 0, 0.04 and 0.08 and t = 0.05, the walk keeps 0.04 and stops at 0.08.
        if (d_->timeOf(next.get()) <= t + kTimeEpsilon) {
            shown = std::move(next);
        } else {
            d_->queued.push_back(std::move(shown));
            // This frame has already left the decoder, so it would be skipped if it were not
            // queued behind the shown one.
            d_->queued.push_back(std::move(next));
            return true;
        }
    }
    // The movie ended before a later frame appeared, so the last one found is the one shown at t.
    d_->queued.push_back(std::move(shown));
    return true;
}

}  // namespace vantrel
