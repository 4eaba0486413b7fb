/*
 * Encodes BGRA pictures and float samples into MP4 or MOV through FFmpeg. create() checks the
 * options, opens the encoders and writes the container header to a partial file beside the
 * destination. Pictures go through swscale into one reused YUV frame, samples gather in
 * pendingAudio until a chunk is full, and both paths end in drain(), which passes packets to the
 * muxer. The first failure stays in Impl::error and makes later add calls return false. finish()
 * comes last: it flushes the encoders, closes the file and gives it its final name.
 */
#include "Platform/Media/MovieWriter.h"

#include "Platform/Base/FileBeside.h"

#include "Platform/Media/FFmpegSupport.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Samples per channel in one encoder call when the codec sets no frame size of its own, as PCM
// does.
constexpr int kAudioChunk = 1024;

// Tags the encoded stream with the matrix that addFrame() also gives to swscale; the two must
// agree or players decode the wrong colours. BT.2020 maps to the non-constant luminance form.
AVColorSpace colorSpaceOf(ColorMatrix m) {
    switch (m) {
        case ColorMatrix::bt601: return AVCOL_SPC_SMPTE170M;
        case ColorMatrix::bt709: return AVCOL_SPC_BT709;
        case ColorMatrix::smpte240m: return AVCOL_SPC_SMPTE240M;
        case ColorMatrix::bt2020: return AVCOL_SPC_BT2020_NCL;
        case ColorMatrix::fcc: return AVCOL_SPC_FCC;
    }
    return AVCOL_SPC_BT709;
}

// Makes "CLIP.MP4" match ".mp4". The lambda takes unsigned char because std::tolower is undefined
// for negative values, which plain char can hold for non-ASCII bytes.
std::string lowerExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

// Everything one movie needs while it is written. The destructor body runs before the members are
// destroyed, so the output is closed before the FileBeside that owns its name goes away. This also
// cleans up after each early return in create().
struct MovieWriter::Impl {
    MovieWriterOptions options;
    fs::path finalPath;
    std::optional<FileBeside> file;  // the movie, until it takes finalPath's name
    AVFormatContext* oc = nullptr;
    ffmpeg::CodecPtr video, audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    int swsSrcW = 0, swsSrcH = 0;
    ffmpeg::FramePtr yuv{av_frame_alloc()};
    ffmpeg::FramePtr sound{av_frame_alloc()};
    ffmpeg::PacketPtr packet{av_packet_alloc()};
    // Starting lastVideoPts at -1 marks "no frame yet" and lets the first frame take tick 0, since
    // each pts must exceed the last. nextAudioPts counts samples per channel, which equals ticks
    // of the audio time base.
    int64_t framesWritten = 0, lastVideoPts = -1, nextAudioPts = 0;
    int64_t ticksPerFrame = 1;        // of the video time base
    std::vector<float> pendingAudio;  // interleaved samples not yet encoded
    bool headerWritten = false, finished = false;
    std::optional<MediaError> error;

    ~Impl() {
        if (sws) sws_freeContext(sws);
        closeMuxer();
    }

    // Runs from finish() and again from the destructor; clearing oc makes the second call do
    // nothing. The I/O context is closed separately because avformat_free_context does not close
    // it.
    void closeMuxer() {
        if (!oc) return;
        if (oc->pb) avio_closep(&oc->pb);
        avformat_free_context(oc);
        oc = nullptr;
    }

    // Records the first error only, so a follow-up failure cannot hide the cause. It returns false
    // so that callers can write "return fail(...)". An averror of 0 leaves out FFmpeg's own text.
    bool fail(const std::string& what, int averror = 0) {
        if (!error)
            error =
                MediaError{MediaError::Kind::writeFailed,
                           what + (averror ? " (" + ffmpeg::errorText(averror) + ")" : "") + ": " + finalPath.string()};
        return false;
    }

    // Moves every packet the encoder has ready to the muxer. EAGAIN means it wants more input and
    // EOF that a flush is complete, so both count as success; one frame sent may yield no packet
    // or several.
    bool drain(AVCodecContext* enc, AVStream* st) {
        for (;;) {
            int r = avcodec_receive_packet(enc, packet.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return fail("Encoding failed", r);
            // The muxer may replace the stream's time base when it writes the header, so
            // timestamps are converted from the encoder's ticks here rather than assumed equal.
            av_packet_rescale_ts(packet.get(), enc->time_base, st->time_base);
            packet->stream_index = st->index;
            // The muxer takes over the packet's data and leaves the packet blank, which is why a
            // single packet can serve the whole loop.
            r = av_interleaved_write_frame(oc, packet.get());
            if (r < 0) return fail("Writing the movie failed", r);
        }
    }

    // Encodes the first `frames` samples per channel of pendingAudio and removes them. The caller
    // must make sure that at least frames * channels values are waiting.
    bool encodeAudio(size_t frames) {
        AVFrame* f = sound.get();
        av_frame_unref(f);
        f->nb_samples = static_cast<int>(frames);
        f->format = audio->sample_fmt;
        f->sample_rate = audio->sample_rate;
        av_channel_layout_copy(&f->ch_layout, &audio->ch_layout);
        if (av_frame_get_buffer(f, 0) < 0) return fail("Out of memory");
        const int ch = options.channels;
        const float* src = pendingAudio.data();
        // AAC takes one plane per channel, so stereo L0 R0 L1 R1 is split into L0 L1 and R0 R1.
        // PCM keeps the interleaved order in a single plane.
        if (audio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            for (int c = 0; c < ch; ++c) {
                float* dst = reinterpret_cast<float*>(f->data[c]);
                for (size_t i = 0; i < frames; ++i) dst[i] = src[i * ch + c];
            }
        } else {
            int16_t* dst = reinterpret_cast<int16_t*>(f->data[0]);
            // Clamping comes before scaling so that loud samples saturate instead of wrapping: 1.5
            // becomes 32767, and -1.0 becomes -32767.
            for (size_t i = 0; i < frames * ch; ++i)
                dst[i] = static_cast<int16_t>(std::lround(std::clamp(src[i], -1.0f, 1.0f) * 32767.0f));
        }
        pendingAudio.erase(pendingAudio.begin(), pendingAudio.begin() + static_cast<std::ptrdiff_t>(frames * ch));
        // With 1024-sample chunks the timestamps run 0, 1024, 2048; at 48000 Hz the second chunk
        // starts at about 21.3 ms.
        f->pts = nextAudioPts;
        nextAudioPts += static_cast<int64_t>(frames);
        int r = avcodec_send_frame(audio.get(), f);
        if (r < 0) return fail("Encoding sound failed", r);
        return drain(audio.get(), audioStream);
    }
};

MovieWriter::MovieWriter(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
MovieWriter::~MovieWriter() = default;

MediaResult<std::unique_ptr<MovieWriter>> MovieWriter::create(const std::string& path, const MovieWriterOptions& o) {
    ffmpeg::prepareLibrary();
    auto bad = [](std::string m) { return MediaError{MediaError::Kind::invalidArgument, std::move(m)}; };
    // Even sizes are required because YUV 4:2:0 stores chroma at half the width and height.
    if (o.width <= 0 || o.height <= 0 || o.width % 2 || o.height % 2 || o.width > 16384 || o.height > 16384)
        return bad("The picture size must be positive and even");
    if (o.fpsNum <= 0 || o.fpsDen <= 0) return bad("The frame rate must be positive");
    if (o.rotation % 90 != 0 || o.rotation < 0 || o.rotation >= 360) return bad("Rotation must be 0, 90, 180 or 270");
    if (o.audio && (o.sampleRate < 8000 || o.sampleRate > 192000 || o.channels < 1 || o.channels > 8))
        return bad("Unusable sample rate or channel count");

    const fs::path finalPath(path);
    const std::string ext = lowerExtension(finalPath);
    const char* container = ext == ".mp4" ? "mp4" : ext == ".mov" ? "mov" : nullptr;
    if (!container) return bad("Movies are written as .mp4 or .mov: " + path);
    if (o.audio && o.audioCodec == MovieWriterOptions::AudioCodec::pcm && ext != ".mov")
        return bad("PCM sound needs a .mov file: " + path);

    auto d = std::make_unique<Impl>();
    d->options = o;
    d->finalPath = finalPath;
    d->file = FileBeside::create(finalPath, "." + finalPath.filename().string() + ".partial-");
    if (!d->file) return MediaError{MediaError::Kind::writeFailed, "The movie cannot be created: " + path};
    // Only the reserved name is needed from here on; avio_open below opens the file again by its
    // path.
    d->file->closeFd();

    if (avformat_alloc_output_context2(&d->oc, nullptr, container, nullptr) < 0 || !d->oc)
        return MediaError{MediaError::Kind::writeFailed, "The movie container cannot be made"};

    // Video.
    const AVCodec* vcodec = o.codec == MovieWriterOptions::VideoCodec::h264 ? avcodec_find_encoder_by_name("libx264")
                                                                            : avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!vcodec) return MediaError{MediaError::Kind::writeFailed, "The video encoder is not available"};
    d->video.reset(avcodec_alloc_context3(vcodec));
    AVCodecContext* v = d->video.get();
    v->width = o.width;
    v->height = o.height;
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    // A fine time base lets callers place frames at their own times (variable
    // frame rate, as screen captures have) while every frame of the nominal
    // rate still falls on a whole tick. 60000 stays within MPEG-4's limit.
    constexpr int kFineTicks = 60000;
    // At 30 fps a frame lasts 60000 / 30 = 2000 ticks, and at 30000/1001 fps exactly 2002. At
    // 24000/1001 it would be 2502.5, so the time base becomes one frame (1001/24000 s),
    // ticksPerFrame stays 1, and given times round to whole frames.
    if ((int64_t(kFineTicks) * o.fpsDen) % o.fpsNum == 0) {
        v->time_base = AVRational{1, kFineTicks};
        d->ticksPerFrame = int64_t(kFineTicks) * o.fpsDen / o.fpsNum;
    } else {
        v->time_base = AVRational{o.fpsDen, o.fpsNum};
    }
    v->framerate = AVRational{o.fpsNum, o.fpsDen};
    v->gop_size = std::max(1, o.keyframeInterval);
    v->colorspace = colorSpaceOf(o.matrix);
    // Only BT.601 gets its own primaries and transfer tags; every other matrix is tagged with
    // those of BT.709.
    v->color_primaries = o.matrix == ColorMatrix::bt601 ? AVCOL_PRI_SMPTE170M : AVCOL_PRI_BT709;
    v->color_trc = o.matrix == ColorMatrix::bt601 ? AVCOL_TRC_SMPTE170M : AVCOL_TRC_BT709;
    v->color_range = o.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    // MP4 and MOV keep the codec headers in the file header rather than in the stream. The flag
    // has to be set before avcodec_open2, which produces those headers.
    if (d->oc->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* vopts = nullptr;
    if (o.codec == MovieWriterOptions::VideoCodec::h264) {
        av_dict_set(&vopts, "preset", "veryfast", 0);
        av_dict_set_int(&vopts, "crf", std::clamp(o.quality, 0, 51), 0);
    } else {
        v->flags |= AV_CODEC_FLAG_QSCALE;
        // The division is integral, so the default quality 18 gives quantiser 1 + 2 = 3.
        // FF_QP2LAMBDA converts it to the lambda units global_quality is measured in.
        v->global_quality = FF_QP2LAMBDA * std::clamp(1 + o.quality / 8, 1, 31);
        v->max_b_frames = 2;
    }
    int r = avcodec_open2(v, vcodec, &vopts);
    // avcodec_open2 leaves options it did not recognise in the dictionary, so it is freed before
    // the result is checked, on success and failure alike.
    av_dict_free(&vopts);
    if (r < 0)
        return MediaError{MediaError::Kind::writeFailed, "The video encoder does not start: " + ffmpeg::errorText(r)};
    d->videoStream = avformat_new_stream(d->oc, nullptr);
    if (!d->videoStream) return MediaError{MediaError::Kind::writeFailed, "Out of memory"};
    d->videoStream->time_base = v->time_base;
    d->videoStream->avg_frame_rate = v->framerate;
    // Must follow avcodec_open2, because the copied parameters include the codec headers made
    // there.
    avcodec_parameters_from_context(d->videoStream->codecpar, v);
    if (o.rotation) {
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(d->videoStream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        // The demuxer reads the stored matrix transposed (as cameras write
        // it) while this muxer stores the side data as given, so the
        // transpose (the opposite turn) is what makes the file read back as
        // a camera's file with this rotation.
        if (matrix) av_display_rotation_set(matrix, o.rotation);
    }
    d->yuv->format = AV_PIX_FMT_YUV420P;
    d->yuv->width = o.width;
    d->yuv->height = o.height;
    d->yuv->colorspace = v->colorspace;
    d->yuv->color_range = v->color_range;
    if (av_frame_get_buffer(d->yuv.get(), 0) < 0) return MediaError{MediaError::Kind::writeFailed, "Out of memory"};

    // Sound.
    if (o.audio) {
        const bool pcm = o.audioCodec == MovieWriterOptions::AudioCodec::pcm;
        const AVCodec* acodec = avcodec_find_encoder(pcm ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_AAC);
        if (!acodec) return MediaError{MediaError::Kind::writeFailed, "The audio encoder is not available"};
        d->audio.reset(avcodec_alloc_context3(acodec));
        AVCodecContext* a = d->audio.get();
        a->sample_fmt = pcm ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
        a->sample_rate = o.sampleRate;
        av_channel_layout_default(&a->ch_layout, o.channels);
        // One tick per sample, so encodeAudio() can use its running sample count as the pts.
        a->time_base = AVRational{1, o.sampleRate};
        if (!pcm) a->bit_rate = 64000 * o.channels;
        if (d->oc->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        r = avcodec_open2(a, acodec, nullptr);
        if (r < 0)
            return MediaError{MediaError::Kind::writeFailed,
                              "The audio encoder does not start: " + ffmpeg::errorText(r)};
        d->audioStream = avformat_new_stream(d->oc, nullptr);
        if (!d->audioStream) return MediaError{MediaError::Kind::writeFailed, "Out of memory"};
        d->audioStream->time_base = a->time_base;
        avcodec_parameters_from_context(d->audioStream->codecpar, a);
    }

    // The "file:" prefix keeps FFmpeg from reading a path that contains a colon as some other
    // protocol.
    const std::string url = "file:" + d->file->path().string();
    r = avio_open(&d->oc->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (r < 0)
        return MediaError{MediaError::Kind::writeFailed,
                          "The movie cannot be created (" + ffmpeg::errorText(r) + "): " + path};
    AVDictionary* mopts = nullptr;
    av_dict_set(&mopts, "movflags", "+write_colr", 0);
    // Both streams must exist by now, since the header describes them. From here on the streams'
    // time bases belong to the muxer.
    r = avformat_write_header(d->oc, &mopts);
    av_dict_free(&mopts);
    if (r < 0)
        return MediaError{MediaError::Kind::writeFailed,
                          "The movie header cannot be written (" + ffmpeg::errorText(r) + "): " + path};
    d->headerWritten = true;
    return std::unique_ptr<MovieWriter>(new MovieWriter(std::move(d)));
}

// A negative time means "none given", and the frame follows the previous one by the nominal
// duration.
bool MovieWriter::addFrame(const QImage& image) { return addFrame(image, -1.0); }

bool MovieWriter::addFrame(const uint8_t* bgra, int bytesPerLine, int width, int height) {
    return addFrame(bgra, bytesPerLine, width, height, -1.0);
}

bool MovieWriter::addFrame(const QImage& image, double time) {
    if (image.isNull()) return d_->fail("An empty picture cannot be written");
    QImage src = image;
    // These three formats share the 32-bit layout that is B, G, R, A in memory on little-endian
    // machines, so they pass through unconverted. `src` keeps the pixels alive until the call
    // below returns.
    if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32_Premultiplied &&
        src.format() != QImage::Format_ARGB32)
        src = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return addFrame(src.constBits(), static_cast<int>(src.bytesPerLine()), src.width(), src.height(), time);
}

bool MovieWriter::addFrame(const uint8_t* bgra, int bytesPerLine, int width, int height, double time) {
    Impl& d = *d_;
    if (d.error || d.finished) return false;
    // Counts on from the last frame, however that one was timed: at 30 fps, a frame placed at 0.5
    // s (tick 30000) is followed by one at tick 32000.
    int64_t pts = d.lastVideoPts < 0 ? 0 : d.lastVideoPts + d.ticksPerFrame;
    if (time >= 0) {
        if (!std::isfinite(time)) return d.fail("Unusable frame time");
        pts = std::llround(time * d.video->time_base.den / d.video->time_base.num);
    }
    // Compared after rounding to ticks, so two different times can still collide: with 1/60000 s
    // ticks, 0 and 0.000005 s both give tick 0 and the second is refused.
    if (pts <= d.lastVideoPts) return d.fail("Frame times must increase");
    if (!bgra || width <= 0 || height <= 0 || bytesPerLine < width * 4) return d.fail("Unusable picture");
    // The scaler is tied to the source size, so it is kept between frames and rebuilt when a
    // picture of another size arrives.
    if (!d.sws || d.swsSrcW != width || d.swsSrcH != height) {
        if (d.sws) sws_freeContext(d.sws);
        d.sws = sws_getContext(width, height, AV_PIX_FMT_BGRA, d.options.width, d.options.height, AV_PIX_FMT_YUV420P,
                               SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
        if (!d.sws) return d.fail("The picture cannot be converted");
        const int cs = ffmpeg::swsColorspace(d.options.matrix);
        // RGB in, the movie's own matrix and range out.
        sws_setColorspaceDetails(d.sws, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(cs),
                                 d.options.fullRange ? 1 : 0, 0, 1 << 16, 1 << 16);
        d.swsSrcW = width;
        d.swsSrcH = height;
    }
    // The encoder may still hold a reference to the previous picture, for lookahead or B-frames.
    // This gives the frame a fresh buffer in that case, so that scaling does not overwrite a
    // picture waiting to be encoded.
    if (av_frame_make_writable(d.yuv.get()) < 0) return d.fail("Out of memory");
    const uint8_t* planes[1] = {bgra};
    const int strides[1] = {bytesPerLine};
    sws_scale(d.sws, planes, strides, 0, height, d.yuv->data, d.yuv->linesize);
    d.yuv->pts = pts;
    d.lastVideoPts = pts;
    ++d.framesWritten;
    int r = avcodec_send_frame(d.video.get(), d.yuv.get());
    if (r < 0) return d.fail("Encoding a frame failed", r);
    return d.drain(d.video.get(), d.videoStream);
}

// Accepts blocks of any length and encodes only full chunks. With a 1024-sample chunk, 1500
// samples per channel give one chunk and leave 476 for the next call or finish().
bool MovieWriter::addAudio(const float* interleaved, size_t frames) {
    Impl& d = *d_;
    if (d.error || d.finished) return false;
    if (!d.audio) return d.fail("This movie was made without sound");
    if (!interleaved && frames) return d.fail("No samples");
    d.pendingAudio.insert(d.pendingAudio.end(), interleaved, interleaved + frames * d.options.channels);
    const size_t chunk = d.audio->frame_size > 0 ? static_cast<size_t>(d.audio->frame_size) : kAudioChunk;
    while (d.pendingAudio.size() >= chunk * d.options.channels)
        if (!d.encodeAudio(chunk)) return false;
    return true;
}

// Later calls return the stored result without doing the work again. After an earlier error the
// flushing and the trailer are skipped, but the file is still closed and removed.
std::optional<MediaError> MovieWriter::finish() {
    Impl& d = *d_;
    if (d.finished) return d.error;
    if (!d.error) {
        // The short remainder has to be the last sound sent, so it is encoded here, before the
        // flush, and not in addAudio().
        if (d.audio && !d.pendingAudio.empty()) d.encodeAudio(d.pendingAudio.size() / d.options.channels);
        if (!d.error) {
            // A null frame tells the encoder that no more input follows, so drain() then receives
            // the delayed packets up to EOF. Both encoders must be emptied before the trailer,
            // which completes the file's index.
            avcodec_send_frame(d.video.get(), nullptr);
            d.drain(d.video.get(), d.videoStream);
        }
        if (!d.error && d.audio) {
            avcodec_send_frame(d.audio.get(), nullptr);
            d.drain(d.audio.get(), d.audioStream);
        }
        if (!d.error) {
            int r = av_write_trailer(d.oc);
            if (r < 0) d.fail("Finishing the movie failed", r);
        }
    }
    // Closing writes out buffered data, so it has to happen before commit() puts the file under
    // its final name.
    d.closeMuxer();
    if (!d.error && !d.file->commit())
        d.fail(std::string("The movie cannot be moved into place: ") + std::strerror(errno));
    if (d.error) d.file.reset();  // nothing is left beside the destination
    d.finished = true;
    return d.error;
}

const std::optional<MediaError>& MovieWriter::error() const { return d_->error; }

}  // namespace vantrel
