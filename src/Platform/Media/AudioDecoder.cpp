#include "Platform/Media/AudioDecoder.h"

#include "Platform/Media/FFmpegSupport.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Sound outside these rates or with more channels than this comes from a
// broken or hostile header; converting it would cost gigabytes.
constexpr int kMinSampleRate = 1000, kMaxSampleRate = 384000;
constexpr int kMaxSourceChannels = 32;
// Output frames one resampler call may produce, and frames decoded ahead of a
// read: memory stays small whatever the packets look like.
constexpr int kMaxConvertFrames = 16384;
constexpr size_t kMaxFillFrames = 65536;
// Times beyond this many seconds (about 30 years) cannot come from a
// recording; their sample index would not fit in 64 bits at every rate.
constexpr double kMaxSeconds = 1e9;

bool rateUsable(int rate) { return rate >= kMinSampleRate && rate <= kMaxSampleRate; }

// The sample index of time t at `rate`, when t is a usable time.
std::optional<int64_t> sampleIndex(double t, int rate) {
    if (!std::isfinite(t) || std::fabs(t) > kMaxSeconds) return std::nullopt;
    return std::llround(t * rate);
}

}  // namespace

struct AudioDecoder::Impl : ffmpeg::InputStream {
    ffmpeg::FramePtr frame{av_frame_alloc()};
    AudioFormat format;
    AudioInfo info;
    std::optional<MediaError> error;

    SwrContext* swr = nullptr;
    int swrInRate = 0, swrInFormat = -1;
    AVChannelLayout swrInLayout{};  // what the resampler was told
    AVChannelLayout frameLayout{};  // what the decoder said, to notice changes
    AVAudioFifo* fifo = nullptr;
    std::vector<float> converted;

    bool demuxEnded = false, finished = false;
    bool positionKnown = false;
    int64_t position = 0;  // output samples from time 0 to the next sample read
    std::optional<double> seekTarget;
    int64_t dropSamples = 0;   // samples before the seek target still to discard
    int64_t endPosition = -1;  // the stream's declared end in output samples, when known

    ~Impl() {
        if (swr) swr_free(&swr);
        av_channel_layout_uninit(&swrInLayout);
        av_channel_layout_uninit(&frameLayout);
        if (fifo) av_audio_fifo_free(fifo);
    }

    bool makeResampler(const AVFrame* f);
    bool push(const uint8_t* const* data, int count);
    bool writeSilence(int64_t frames);
    bool fill(size_t need);
};

bool AudioDecoder::Impl::makeResampler(const AVFrame* f) {
    if (swr) swr_free(&swr);
    av_channel_layout_uninit(&swrInLayout);
    av_channel_layout_uninit(&frameLayout);
    av_channel_layout_copy(&frameLayout, &f->ch_layout);
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&swrInLayout, std::max(f->ch_layout.nb_channels, 1));
    else av_channel_layout_copy(&swrInLayout, &f->ch_layout);
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, format.channels);
    int r = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLT, format.sampleRate, &swrInLayout,
                                static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (r < 0 || !swr) return false;
    const int inCh = swrInLayout.nb_channels, outCh = format.channels;
    // A mono voice belongs on every speaker at its own level, and a mono
    // analysis track is the plain average: no centre-mix attenuation or gain.
    if (inCh == 1 && outCh > 1) {
        std::vector<double> m(outCh, 1.0);
        swr_set_matrix(swr, m.data(), 1);
    } else if (outCh == 1 && inCh > 1) {
        std::vector<double> m(inCh, 1.0 / inCh);
        swr_set_matrix(swr, m.data(), inCh);
    }
    if (swr_init(swr) < 0) return false;
    swrInRate = f->sample_rate;
    swrInFormat = f->format;
    return true;
}

bool AudioDecoder::Impl::push(const uint8_t* const* data, int count) {
    // The input goes in slices whose output stays within kMaxConvertFrames.
    const int maxIn =
        std::max(1, static_cast<int>(int64_t(kMaxConvertFrames - 64) * swrInRate / std::max(format.sampleRate, 1)));
    const auto sampleFormat = static_cast<AVSampleFormat>(swrInFormat);
    const bool planar = av_sample_fmt_is_planar(sampleFormat);
    const int channels = swrInLayout.nb_channels;
    const int step = av_get_bytes_per_sample(sampleFormat) * (planar ? 1 : channels);
    int done = 0;
    do {
        const int k = std::min(count - done, maxIn);
        const uint8_t* slice[kMaxSourceChannels] = {};
        if (data)
            for (int c = 0; c < (planar ? channels : 1); ++c) slice[c] = data[c] + static_cast<size_t>(done) * step;
        const int room = std::min(swr_get_out_samples(swr, k), kMaxConvertFrames);
        if (room <= 0) return true;
        converted.resize(static_cast<size_t>(room) * format.channels);
        uint8_t* out = reinterpret_cast<uint8_t*>(converted.data());
        const int n = swr_convert(swr, &out, room, data ? slice : nullptr, data ? k : 0);
        if (n < 0) return false;
        // Samples before a seek target are dropped: never fewer than none,
        // never more than were converted.
        const int skip = static_cast<int>(std::clamp<int64_t>(dropSamples, 0, n));
        dropSamples = std::max<int64_t>(dropSamples - skip, 0);
        position += skip;
        if (n > skip) {
            void* start = converted.data() + static_cast<size_t>(skip) * format.channels;
            if (av_audio_fifo_write(fifo, &start, n - skip) < n - skip) return false;
        }
        done += k;
    } while (data && done < count);
    return true;
}

bool AudioDecoder::Impl::writeSilence(int64_t frames) {
    std::vector<float> zeros(static_cast<size_t>(std::min<int64_t>(frames, 4096)) * format.channels, 0.0f);
    while (frames > 0) {
        const int n = static_cast<int>(std::min<int64_t>(frames, 4096));
        void* data = zeros.data();
        if (av_audio_fifo_write(fifo, &data, n) < n) return false;
        frames -= n;
    }
    return true;
}

bool AudioDecoder::Impl::fill(size_t need) {
    while (!finished && static_cast<size_t>(av_audio_fifo_size(fifo)) < need) {
        int r = avcodec_receive_frame(dec.get(), frame.get());
        if (r == 0) {
            AVFrame* f = frame.get();
            if (!swr || f->sample_rate != swrInRate || f->format != swrInFormat ||
                av_channel_layout_compare(&f->ch_layout, &frameLayout) != 0) {
                // A new resampler only when the sound really changes: each
                // one made anew drops what the last one still held.
                if (!rateUsable(f->sample_rate) || f->ch_layout.nb_channels > kMaxSourceChannels || !makeResampler(f)) {
                    error = MediaError{MediaError::Kind::decodeFailed, "The sound cannot be converted: " + path};
                    finished = true;
                    return false;
                }
            }
            if (!positionKnown) {
                const int64_t pts = f->best_effort_timestamp;
                // A time stamp that cannot be a sample position reads as
                // "here": the asked time after a seek, else the start.
                const int64_t fallback = seekTarget ? *sampleIndex(*seekTarget, format.sampleRate)
                                                    : *sampleIndex(info.startTime, format.sampleRate);
                const int64_t frameStart =
                    pts == AV_NOPTS_VALUE
                        ? fallback
                        : sampleIndex(ffmpeg::seconds(pts, stream->time_base), format.sampleRate).value_or(fallback);
                position = frameStart;
                if (seekTarget) {
                    // Samples keep to the asked time: those before it are
                    // dropped, and where the sound starts later, silence
                    // fills the gap (up to a minute) so position() holds.
                    const int64_t target = *sampleIndex(*seekTarget, format.sampleRate);
                    if (frameStart > target && frameStart - target <= 60LL * format.sampleRate) {
                        if (!writeSilence(frameStart - target)) return false;
                        position = target;
                    } else if (frameStart < target) {
                        dropSamples = target - frameStart;
                    }
                }
                positionKnown = true;
            }
            const bool ok = push(f->extended_data, f->nb_samples);
            av_frame_unref(f);
            if (!ok) {
                error = MediaError{MediaError::Kind::decodeFailed, "The sound cannot be converted: " + path};
                finished = true;
                return false;
            }
            continue;
        }
        if (r == AVERROR_EOF) {
            // The resampler still holds the tail of the sound.
            if (swr) {
                for (;;) {
                    const int before = av_audio_fifo_size(fifo);
                    const int64_t dropBefore = dropSamples;
                    if (!push(nullptr, 0)) break;
                    if (av_audio_fifo_size(fifo) == before && dropSamples == dropBefore) break;
                }
            }
            finished = true;
            break;
        }
        if (r != AVERROR(EAGAIN)) {
            error = MediaError{MediaError::Kind::decodeFailed,
                               "The sound cannot be decoded (" + ffmpeg::errorText(r) + "): " + path};
            finished = true;
            return false;
        }
        if (demuxEnded) {
            finished = true;
            break;
        }
        r = av_read_frame(fmt.get(), packet.get());
        if (r < 0) {
            if (r != AVERROR_EOF && !(fmt->pb && avio_feof(fmt->pb)))
                error = MediaError{MediaError::Kind::unreadable,
                                   "The file is truncated or unreadable (" + ffmpeg::errorText(r) + "): " + path};
            demuxEnded = true;
            avcodec_send_packet(dec.get(), nullptr);
            continue;
        }
        if (packet->stream_index == streamIndex) avcodec_send_packet(dec.get(), packet.get());
        av_packet_unref(packet.get());
    }
    return true;
}

AudioDecoder::AudioDecoder(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
AudioDecoder::~AudioDecoder() = default;

MediaResult<std::unique_ptr<AudioDecoder>> AudioDecoder::open(const std::string& path, const AudioFormat& format) {
    if (!rateUsable(format.sampleRate) || format.channels < 1 || format.channels > 16)
        return MediaError{MediaError::Kind::invalidArgument, "Unusable sample rate or channel count"};
    auto d = std::make_unique<Impl>();
    if (auto e = d->openInput(path, AVMEDIA_TYPE_AUDIO)) return *e;
    d->format = format;
    AVFormatContext* fmt = d->fmt.get();
    const AVCodecParameters* par = d->stream->codecpar;
    if (!rateUsable(par->sample_rate) || par->ch_layout.nb_channels <= 0 ||
        par->ch_layout.nb_channels > kMaxSourceChannels)
        return MediaError{MediaError::Kind::unreadable, "The sound's format is unusable: " + path};
    if (auto e = d->openStreamDecoder(1)) return *e;
    d->fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, format.channels, 4096);
    if (!d->fifo || !d->frame) return MediaError{MediaError::Kind::decodeFailed, "Out of memory"};

    const AVRational tb = d->stream->time_base;
    d->info.sampleRate = par->sample_rate;
    d->info.channels = par->ch_layout.nb_channels;
    // Times that cannot be sample positions are not believed: such a stream
    // is read from its first sample.
    auto usable = [](double t) { return sampleIndex(t, kMaxSampleRate).has_value(); };
    const double start = d->startSeconds();
    d->info.startTime = usable(start) ? start : 0.0;
    const double streamDuration = d->stream->duration != AV_NOPTS_VALUE && d->stream->duration > 0
                                      ? ffmpeg::seconds(d->stream->duration, tb)
                                      : 0.0;
    if (streamDuration > 0 && usable(streamDuration)) d->info.duration = streamDuration;
    else if (fmt->duration > 0) d->info.duration = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    if (!usable(d->info.duration) || d->info.duration < 0) d->info.duration = 0;
    // Encoders pad the last packet (AAC to 1024 samples) and the decoder hands
    // the padding out; the stream's declared length is where the sound ends.
    if (streamDuration > 0 && usable(streamDuration) && usable(d->info.startTime + streamDuration))
        d->endPosition = *sampleIndex(d->info.startTime + streamDuration, format.sampleRate);
    d->info.codec = avcodec_get_name(par->codec_id);
    return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(d)));
}

const AudioInfo& AudioDecoder::info() const { return d_->info; }
const AudioFormat& AudioDecoder::format() const { return d_->format; }
const std::optional<MediaError>& AudioDecoder::error() const { return d_->error; }

size_t AudioDecoder::read(float* out, size_t maxFrames) {
    if (!out || maxFrames == 0) return 0;
    maxFrames = std::min<size_t>(maxFrames, 1 << 24);
    // Decoded a slice at a time, so a large request does not hold the whole
    // of it twice.
    size_t total = 0;
    while (total < maxFrames) {
        const size_t want = std::min(maxFrames - total, kMaxFillFrames);
        d_->fill(want);
        int64_t n = std::min<int64_t>(av_audio_fifo_size(d_->fifo), static_cast<int64_t>(want));
        if (d_->endPosition >= 0) n = std::min(n, d_->endPosition - d_->position);
        if (n <= 0) break;
        void* dst = out + total * d_->format.channels;
        const int got = av_audio_fifo_read(d_->fifo, &dst, static_cast<int>(n));
        if (got <= 0) break;
        d_->position += got;
        total += static_cast<size_t>(got);
        if (static_cast<size_t>(got) < want) break;
    }
    return total;
}

std::vector<float> AudioDecoder::read(size_t maxFrames) {
    maxFrames = std::min<size_t>(maxFrames, 1 << 24);
    std::vector<float> out(maxFrames * d_->format.channels);
    const size_t n = read(out.data(), maxFrames);
    out.resize(n * d_->format.channels);
    return out;
}

bool AudioDecoder::seek(double t) {
    if (!sampleIndex(t, kMaxSampleRate)) return false;
    Impl& d = *d_;
    int64_t ts = ffmpeg::ticks(t, d.stream->time_base);
    int r = av_seek_frame(d.fmt.get(), d.streamIndex, ts, AVSEEK_FLAG_BACKWARD);
    if (r < 0) r = av_seek_frame(d.fmt.get(), d.streamIndex, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (r < 0) {
        d.error = MediaError{MediaError::Kind::unreadable,
                             "The file cannot be searched (" + ffmpeg::errorText(r) + "): " + d.path};
        return false;
    }
    avcodec_flush_buffers(d.dec.get());
    if (d.swr) swr_free(&d.swr);
    av_audio_fifo_reset(d.fifo);
    d.demuxEnded = d.finished = d.positionKnown = false;
    d.seekTarget = t;
    d.dropSamples = 0;
    d.position = *sampleIndex(t, d.format.sampleRate);
    d.error.reset();
    return true;
}

double AudioDecoder::position() const {
    if (!d_->positionKnown && !d_->seekTarget) return d_->info.startTime;
    return static_cast<double>(d_->position) / d_->format.sampleRate;
}

}  // namespace vantrel
