/*
 * Decodes the first audio stream of a local media file into chunks of float samples, one vector
 * per channel, as mono or stereo at the sample rate the caller asks for. Opening sets up the
 * demuxer, the decoder and, only when the rates differ, a resampler. Each pull then feeds packets
 * to the decoder until a frame comes out, maps its channels, resamples it and hands it over; once
 * the input ends, the resampler's remainder forms the last chunk. Three flags steer the ending:
 * decoder drained, failure seen, and nothing left to deliver.
 */
#include "Audio/AudioStreamReader.h"

#include "Platform/Media/FFmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace vantrel::detail {

// Owns the FFmpeg objects of one open file. The single packet and frame are reused for the whole
// stream, so each use has to be unreferenced before the next.
struct AudioStreamReader::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    int outChannels = 2;
    int outRate = 48000;
    bool inputDone = false;                 // demuxer exhausted, decoder drained
    bool flushed = false;                   // resampler tail delivered
    std::vector<std::vector<float>> mixed;  // one chunk at the source rate

    // Every pointer is tested because open can give up at any stage, leaving the later ones null.
    ~Impl() {
        if (swr) swr_free(&swr);
        if (frame) av_frame_free(&frame);
        if (packet) av_packet_free(&packet);
        if (codec) avcodec_free_context(&codec);
        if (format) avformat_close_input(&format);
    }
};

std::unique_ptr<AudioStreamReader> AudioStreamReader::open(const std::filesystem::path& path, int channels,
                                                           int sampleRate, std::string* error) {
    // Returning null also destroys the half-built reader, which frees whatever had been opened by
    // then.
    auto fail = [&](std::string why) -> std::unique_ptr<AudioStreamReader> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // Two channels is the ceiling because convert and flushResampler pass the resampler fixed
    // arrays of two plane pointers.
    if (channels < 1 || channels > 2 || sampleRate < 1) return fail("unsupported output format");
    std::unique_ptr<AudioStreamReader> r(new AudioStreamReader());
    r->impl_ = std::make_unique<Impl>();
    Impl& m = *r->impl_;
    m.outChannels = channels;
    m.outRate = sampleRate;

    AVDictionary* opts = nullptr;
    // Some container formats refer to further resources; the whitelist keeps FFmpeg to local files
    // for those too.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a colon in a folder name from being read as a protocol.
    std::string url = "file:" + path.string();
    int rc = avformat_open_input(&m.format, url.c_str(), nullptr, &opts);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed before the result
    // is checked, on success and failure alike.
    av_dict_free(&opts);
    if (rc < 0) return fail("cannot open " + path.string() + ": " + ffmpeg::errorText(rc));
    if ((rc = avformat_find_stream_info(m.format, nullptr)) < 0)
        return fail("cannot read " + path.string() + ": " + ffmpeg::errorText(rc));
    for (unsigned i = 0; i < m.format->nb_streams; ++i) {
        if (m.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            m.streamIndex = int(i);
            break;
        }
    }
    if (m.streamIndex < 0) return fail(path.string() + " has no audio track");
    AVStream* st = m.format->streams[m.streamIndex];
    // Lets the demuxer drop video and other streams early. decodeOne still checks the stream index
    // of what arrives.
    for (unsigned i = 0; i < m.format->nb_streams; ++i)
        if (int(i) != m.streamIndex) m.format->streams[i]->discard = AVDISCARD_ALL;
    m.timeBase = st->time_base;
    const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!dec) return fail(path.string() + ": no decoder for its audio");
    m.codec = avcodec_alloc_context3(dec);
    if (!m.codec || avcodec_parameters_to_context(m.codec, st->codecpar) < 0)
        return fail(path.string() + ": cannot set up the audio decoder");
    m.codec->pkt_timebase = st->time_base;
    if ((rc = avcodec_open2(m.codec, dec, nullptr)) < 0)
        return fail(path.string() + ": cannot open the audio decoder: " + ffmpeg::errorText(rc));
    if (m.codec->sample_rate <= 0 || m.codec->ch_layout.nb_channels <= 0)
        return fail(path.string() + ": audio track without a sample rate or channels");
    r->sourceRate_ = m.codec->sample_rate;

    // Times are in seconds. With a time base of 1/48000, a start of 1024 and a duration of 480000,
    // the track ends at about 10.021. Without a stream duration the container's is used, which
    // counts in AV_TIME_BASE units; with neither, trackEnd_ is left untouched.
    double start = st->start_time != AV_NOPTS_VALUE ? double(st->start_time) * av_q2d(st->time_base) : 0.0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        r->trackEnd_ = start + double(st->duration) * av_q2d(st->time_base);
    else if (m.format->duration != AV_NOPTS_VALUE && m.format->duration > 0)
        r->trackEnd_ = double(m.format->duration) / AV_TIME_BASE;

    // A null resampler tells convert to copy samples straight through. Both sides get the same
    // layout because convert has already mapped the channels, leaving only the rate to change.
    if (r->sourceRate_ != sampleRate) {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        rc = swr_alloc_set_opts2(&m.swr, &layout, AV_SAMPLE_FMT_FLTP, sampleRate, &layout, AV_SAMPLE_FMT_FLTP,
                                 r->sourceRate_, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (rc < 0 || swr_init(m.swr) < 0) return fail("cannot set up the resampler");
    }
    m.packet = av_packet_alloc();
    m.frame = av_frame_alloc();
    if (!m.packet || !m.frame) return fail("out of memory");
    return r;
}

AudioStreamReader::~AudioStreamReader() = default;

// One sample of any packed or planar FFmpeg sample format, as a float.
static inline float sampleAt(const AVFrame* f, int ch, int i, int channels) {
    auto fmt = AVSampleFormat(f->format);
    bool planar = av_sample_fmt_is_planar(fmt);
    const uint8_t* base = planar ? f->extended_data[ch] : f->extended_data[0];
    // Packed samples interleave the channels: in stereo, sample 3 of channel 1 is at index 3 * 2 +
    // 1 = 7.
    int idx = planar ? i : i * channels + ch;
    switch (av_get_packed_sample_fmt(fmt)) {
        case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(base)[idx];
        case AV_SAMPLE_FMT_DBL: return float(reinterpret_cast<const double*>(base)[idx]);
        // Integers are divided by the size of their negative range, so -32768 becomes exactly -1
        // and 32767 stays just below 1.
        case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(base)[idx] / 32768.0f;
        case AV_SAMPLE_FMT_S32: return float(reinterpret_cast<const int32_t*>(base)[idx] / 2147483648.0);
        case AV_SAMPLE_FMT_S64:
            return float(double(reinterpret_cast<const int64_t*>(base)[idx]) / 9223372036854775808.0);
        case AV_SAMPLE_FMT_U8: return (int(base[idx]) - 128) / 128.0f;
        default: return 0.0f;
    }
}

// Maps one decoded frame to the output channels at the source rate, then appends it to `out`,
// resampled if needed.
void AudioStreamReader::convert(const void* framePtr, std::vector<std::vector<float>>& out) {
    Impl& m = *impl_;
    const AVFrame* f = static_cast<const AVFrame*>(framePtr);
    int n = f->nb_samples;
    int inCh = f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : m.codec->ch_layout.nb_channels;
    if (n <= 0 || inCh <= 0) return;
    m.mixed.resize(m.outChannels);
    for (auto& c : m.mixed) c.resize(n);
    bool fastFloatPlanar = f->format == AV_SAMPLE_FMT_FLTP;
    // Mono is the mean of the first two channels, so full-scale input cannot exceed full scale:
    // 1.0 and 0.5 give 0.75.
    if (m.outChannels == 1) {
        float* o = m.mixed[0].data();
        if (inCh == 1) {
            if (fastFloatPlanar) std::copy_n(reinterpret_cast<const float*>(f->extended_data[0]), n, o);
            else
                for (int i = 0; i < n; ++i) o[i] = sampleAt(f, 0, i, inCh);
        } else if (fastFloatPlanar) {
            const float* a = reinterpret_cast<const float*>(f->extended_data[0]);
            const float* b = reinterpret_cast<const float*>(f->extended_data[1]);
            for (int i = 0; i < n; ++i) o[i] = 0.5f * (a[i] + b[i]);
        } else {
            for (int i = 0; i < n; ++i) o[i] = 0.5f * (sampleAt(f, 0, i, inCh) + sampleAt(f, 1, i, inCh));
        }
    } else {
        for (int c = 0; c < 2; ++c) {
            // A mono source has only channel 0, so both outputs copy it.
            int src = std::min(c, inCh - 1);
            float* o = m.mixed[c].data();
            if (fastFloatPlanar) std::copy_n(reinterpret_cast<const float*>(f->extended_data[src]), n, o);
            else
                for (int i = 0; i < n; ++i) o[i] = sampleAt(f, src, i, inCh);
        }
    }
    if (!m.swr) {
        out.resize(m.outChannels);
        for (int c = 0; c < m.outChannels; ++c) out[c].insert(out[c].end(), m.mixed[c].begin(), m.mixed[c].end());
        return;
    }
    // This is an upper bound that includes samples still held in the resampler. The vectors grow
    // by it and are trimmed to the real count afterwards.
    int cap = swr_get_out_samples(m.swr, n);
    if (cap <= 0) return;
    out.resize(m.outChannels);
    size_t base = out[0].size();
    uint8_t* dst[2] = {};
    for (int c = 0; c < m.outChannels; ++c) {
        out[c].resize(base + cap);
        // Taken after the resize, which may move the storage.
        dst[c] = reinterpret_cast<uint8_t*>(out[c].data() + base);
    }
    const uint8_t* srcp[2] = {reinterpret_cast<const uint8_t*>(m.mixed[0].data()),
                              m.outChannels > 1 ? reinterpret_cast<const uint8_t*>(m.mixed[1].data()) : nullptr};
    // Can yield 0 while the resampler is still filling; next then decodes another frame.
    int got = swr_convert(m.swr, dst, cap, srcp, n);
    if (got < 0) got = 0;
    for (int c = 0; c < m.outChannels; ++c) out[c].resize(base + got);
}

// Drains the samples the resampler holds back, once. It writes from the start of `out` instead of
// appending, so it relies on next calling it with empty channels.
void AudioStreamReader::flushResampler(std::vector<std::vector<float>>& out) {
    Impl& m = *impl_;
    if (!m.swr || m.flushed) return;
    m.flushed = true;
    int cap = swr_get_out_samples(m.swr, 0);
    if (cap <= 0) return;
    out.resize(m.outChannels);
    uint8_t* dst[2] = {};
    for (int c = 0; c < m.outChannels; ++c) {
        out[c].resize(cap);
        dst[c] = reinterpret_cast<uint8_t*>(out[c].data());
    }
    int got = swr_convert(m.swr, dst, cap, nullptr, 0);
    if (got < 0) got = 0;
    for (int c = 0; c < m.outChannels; ++c) out[c].resize(got);
}

// Decodes one frame, feeding packets as needed. True means a frame was consumed, even if the
// resampler gave nothing for it; false means the end or a failure.
bool AudioStreamReader::decodeOne(std::vector<std::vector<float>>& out) {
    Impl& m = *impl_;
    for (;;) {
        int rc = avcodec_receive_frame(m.codec, m.frame);
        if (rc == 0) {
            // Only the first frame sets the start time, in seconds; a frame without a timestamp
            // counts as 0.
            if (!haveFirstTime_) {
                haveFirstTime_ = true;
                int64_t pts = m.frame->best_effort_timestamp;
                firstTime_ = pts != AV_NOPTS_VALUE ? double(pts) * av_q2d(m.timeBase) : 0.0;
            }
            convert(m.frame, out);
            av_frame_unref(m.frame);
            return true;
        }
        // Reported only after the null packet below has been sent and the last delayed frame is
        // out.
        if (rc == AVERROR_EOF) {
            m.inputDone = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            failed_ = true;
            error_ = "audio decoding failed: " + ffmpeg::errorText(rc);
            return false;
        }
        // The decoder wants more input.
        for (;;) {
            rc = av_read_frame(m.format, m.packet);
            if (rc < 0) {
                if (rc != AVERROR_EOF) {
                    // A damaged tail ends the track with what was decoded so far.
                    failed_ = true;
                    error_ = "reading the audio failed: " + ffmpeg::errorText(rc);
                }
                // A null packet switches the decoder to draining, so frames it still holds come
                // out even after a read error.
                avcodec_send_packet(m.codec, nullptr);
                break;
            }
            if (m.packet->stream_index != m.streamIndex) {
                av_packet_unref(m.packet);
                continue;
            }
            rc = avcodec_send_packet(m.codec, m.packet);
            av_packet_unref(m.packet);
            // A packet with invalid data is passed over and decoding goes on with the next one.
            if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                failed_ = true;
                error_ = "audio decoding failed: " + ffmpeg::errorText(rc);
                return false;
            }
            break;
        }
    }
}

// Replaces `channels` with the next chunk; false means there is nothing more.
bool AudioStreamReader::next(std::vector<std::vector<float>>& channels) {
    channels.assign(size_t(impl_->outChannels), {});
    if (finished_) return false;
    while (!impl_->inputDone) {
        if (!decodeOne(channels)) {
            // Separates the two failures: a decoder error stops here, while a read error drains
            // the decoder first, sets inputDone and so still reaches the resampler flush.
            if (failed_ && !impl_->inputDone) {
                finished_ = true;
                return !channels[0].empty();
            }
            break;
        }
        if (!channels[0].empty()) return true;
    }
    flushResampler(channels);
    // Set before the tail is returned, so the following call reports the end.
    finished_ = true;
    return !channels[0].empty();
}

}  // namespace vantrel::detail
