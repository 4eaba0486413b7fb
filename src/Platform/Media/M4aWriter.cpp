/*
 * Gathers interleaved float samples into planar frames of the encoder's size, encodes them as AAC
 * and muxes them into a partial file beside the destination. write() fills `frame`; when it is
 * full, sendFrame() stamps and sends it, and drain() passes the finished packets to the muxer.
 * finish() sends the short remainder, flushes the encoder, completes the container and then
 * commits the file. The first failure stays in `error`, and from then on write() and finish()
 * return early.
 */
#include "Platform/Media/M4aWriter.h"

#include "Platform/Base/FileBeside.h"
#include "Platform/Media/FFmpegSupport.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <vector>

namespace vantrel {

namespace fs = std::filesystem;

struct M4aWriter::Impl {
    M4aOptions options;
    std::optional<FileBeside> file;
    // Owned as a raw pointer, so the destructor has to release both it and its `pb`.
    AVFormatContext* oc = nullptr;
    ffmpeg::CodecPtr enc;
    AVStream* stream = nullptr;
    ffmpeg::FramePtr frame;
    ffmpeg::PacketPtr packet;
    int frameSize = 1024;
    int filled = 0;    // frames waiting in `frame`
    int64_t next = 0;  // presentation time of the next encoded frame, in samples
    bool finished = false;
    std::optional<MediaError> error;

    // avformat_free_context() does not close `pb`, so that comes first. After a successful
    // finish() avio_closep() has already nulled `pb`. This body runs before the members are
    // destroyed, so the output is closed by the time `file` goes.
    ~Impl() {
        if (oc) {
            if (oc->pb) avio_closep(&oc->pb);
            avformat_free_context(oc);
        }
    }

    // Keeps the first message, so a general one from finish() does not replace the more exact one
    // set in drain(). Returns false so that callers can return the call itself.
    bool fail(std::string message) {
        if (!error) error = MediaError{MediaError::Kind::writeFailed, std::move(message)};
        return false;
    }

    bool drain() {
        for (;;) {
            const int r = avcodec_receive_packet(enc.get(), packet.get());
            // Both are normal ends: the encoder wants more input, or it has been flushed and is
            // empty.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return fail("The sound cannot be encoded: " + ffmpeg::errorText(r));
            // The encoder counts in samples, but avformat_write_header() may have given the stream
            // another time base.
            av_packet_rescale_ts(packet.get(), enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's reference and leaves it blank, so the loop needs
            // no unref.
            const int w = av_interleaved_write_frame(oc, packet.get());
            if (w < 0) return fail("The sound cannot be written: " + ffmpeg::errorText(w));
        }
    }

    // Encodes what `frame` holds (a short frame only at the end).
    bool sendFrame() {
        // Reached from finish() when the sound's length is a whole multiple of the frame size, or
        // when nothing was written.
        if (filled == 0) return true;
        frame->nb_samples = filled;
        // Times are counted in samples: with 1024-sample frames they run 0, 1024, 2048, whatever
        // the sizes of the write() calls.
        frame->pts = next;
        next += filled;
        filled = 0;
        const int r = avcodec_send_frame(enc.get(), frame.get());
        // The full size is put back because av_frame_make_writable() sizes a replacement buffer
        // from this field.
        frame->nb_samples = frameSize;
        if (r < 0) return fail("The sound cannot be encoded: " + ffmpeg::errorText(r));
        return drain();
    }
};

M4aWriter::M4aWriter(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
M4aWriter::~M4aWriter() = default;

const std::optional<MediaError>& M4aWriter::error() const { return d_->error; }

MediaResult<std::unique_ptr<M4aWriter>> M4aWriter::create(const fs::path& destination, const M4aOptions& options) {
    ffmpeg::prepareLibrary();
    if (options.sampleRate < 8000 || options.sampleRate > 192000 || options.channels < 1 || options.channels > 8 ||
        options.bitRate < 8000)
        return MediaError{MediaError::Kind::invalidArgument, "Unusable sound format for an M4A file"};
    auto d = std::make_unique<Impl>();
    d->options = options;
    const auto writeFailed = [&](const std::string& what) {
        return MediaError{MediaError::Kind::writeFailed, what + ": " + destination.string()};
    };
    // FFmpeg opens the partial file by its path further down, so the descriptor is not kept.
    d->file = FileBeside::create(destination, "." + destination.filename().string() + ".partial-");
    if (!d->file) return writeFailed("The sound file cannot be created");
    d->file->closeFd();

    // The prefix keeps a path with a colon in it from being taken for a protocol name.
    const std::string url = "file:" + d->file->path().string();
    if (avformat_alloc_output_context2(&d->oc, nullptr, "ipod", url.c_str()) < 0 || !d->oc)
        return writeFailed("The sound file cannot be set up");
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return writeFailed("The AAC encoder is not available");
    d->enc.reset(avcodec_alloc_context3(aac));
    if (!d->enc) return writeFailed("Out of memory");
    AVCodecContext* a = d->enc.get();
    // Planar floats mean one plane per channel, which is the layout write() fills.
    a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    a->sample_rate = options.sampleRate;
    av_channel_layout_default(&a->ch_layout, options.channels);
    a->bit_rate = options.bitRate;
    a->time_base = AVRational{1, options.sampleRate};
    // Has to be set before the encoder opens: such containers hold the codec's setup data once in
    // their header, not in the packets.
    if (d->oc->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(a, aac, nullptr);
    if (r < 0) return writeFailed("The AAC encoder does not start (" + ffmpeg::errorText(r) + ")");
    d->stream = avformat_new_stream(d->oc, nullptr);
    if (!d->stream || avcodec_parameters_from_context(d->stream->codecpar, a) < 0) return writeFailed("Out of memory");
    d->stream->time_base = a->time_base;

    // The encoder sets its frame size when it opens; 0 would mean no fixed size, and then 1024 is
    // used.
    d->frameSize = a->frame_size > 0 ? a->frame_size : 1024;
    d->frame.reset(av_frame_alloc());
    d->packet.reset(av_packet_alloc());
    if (!d->frame || !d->packet) return writeFailed("Out of memory");
    d->frame->format = AV_SAMPLE_FMT_FLTP;
    d->frame->sample_rate = options.sampleRate;
    av_channel_layout_copy(&d->frame->ch_layout, &a->ch_layout);
    // av_frame_get_buffer() works out the planes from the format, the layout and this count, so
    // all three are set before it.
    d->frame->nb_samples = d->frameSize;
    if (av_frame_get_buffer(d->frame.get(), 0) < 0) return writeFailed("Out of memory");

    AVDictionary* io = nullptr;
    av_dict_set(&io, "protocol_whitelist", "file", 0);
    r = avio_open2(&d->oc->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &io);
    av_dict_free(&io);
    if (r < 0) return writeFailed("The sound file cannot be opened (" + ffmpeg::errorText(r) + ")");
    AVDictionary* mux = nullptr;
    // Has the muxer move the index to the front when the trailer is written, so that playback can
    // begin before the whole file has arrived.
    av_dict_set(&mux, "movflags", "+faststart", 0);
    r = avformat_write_header(d->oc, &mux);
    av_dict_free(&mux);
    if (r < 0) return writeFailed("The sound file's header cannot be written (" + ffmpeg::errorText(r) + ")");
    return std::unique_ptr<M4aWriter>(new M4aWriter(std::move(d)));
}

// Splits the input at frame borders. With 1024-sample frames and 1000 already waiting, a call with
// 100 takes 24, sends the full frame, then keeps 76 for later.
bool M4aWriter::write(const float* interleaved, size_t frames) {
    Impl& d = *d_;
    if (d.error || d.finished) return false;
    if (frames > 0 && !interleaved) return d.fail("No samples to write");
    const int channels = d.options.channels;
    size_t at = 0;
    while (at < frames) {
        // The encoder may still hold a reference to the buffer sent last, so a new frame must not
        // overwrite it. While a frame is partly filled the buffer is already ours.
        if (d.filled == 0 && av_frame_make_writable(d.frame.get()) < 0) return d.fail("Out of memory");
        const size_t take = std::min(frames - at, size_t(d.frameSize - d.filled));
        for (int c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(d.frame->data[c]) + d.filled;
            // For stereo with `at` 10, channel 1 starts at sample 10 * 2 + 1 = 21 and goes on with
            // 23, 25 and so on.
            const float* from = interleaved + at * size_t(channels) + size_t(c);
            for (size_t i = 0; i < take; ++i) plane[i] = std::clamp(from[i * size_t(channels)], -1.0f, 1.0f);
        }
        d.filled += int(take);
        at += take;
        if (d.filled == d.frameSize && !d.sendFrame()) return false;
    }
    return true;
}

// Calling it again is harmless: it returns nothing after a success and the same error after a
// failure.
std::optional<MediaError> M4aWriter::finish() {
    Impl& d = *d_;
    if (d.error) return d.error;
    if (d.finished) return std::nullopt;
    if (!d.sendFrame()) return d.error;
    // A null frame tells the encoder that no more input comes, so drain() now runs until the
    // delayed packets are out.
    if (avcodec_send_frame(d.enc.get(), nullptr) < 0 || !d.drain()) {
        d.fail("The sound cannot be finished");
        return d.error;
    }
    // The trailer holds the index and needs the output still open. Closing can fail too, when the
    // last buffered bytes do not reach the disk.
    if (av_write_trailer(d.oc) < 0 || avio_closep(&d.oc->pb) < 0) {
        d.fail("The sound file cannot be completed");
        return d.error;
    }
    // Comes after the close, so the destination's name is given to a complete file.
    if (!d.file->commit()) {
        d.fail("The sound file cannot be put in place");
        return d.error;
    }
    d.finished = true;
    return std::nullopt;
}

}  // namespace vantrel
