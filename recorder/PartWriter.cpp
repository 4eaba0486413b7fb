/*
 * Encodes pictures and sound with libx264 and AAC and muxes them into a fragmented MP4. open must
 * succeed before anything is written; it sets up the encoders, then the file header. writeVideo,
 * repeatVideo and writeAudio send frames to an encoder, and drain passes the finished packets on
 * to the muxer. Timestamps come from running counts of frames and samples, not from a clock.
 * finish empties the encoders in turn, writes the trailer and closes; without it, close only
 * releases what is held.
 */
#include "recorder/PartWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace vantrel {

std::string ffmpegError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

PartWriter::~PartWriter() { close(); }

// Copes with a half-opened or already closed writer, as the FFmpeg free calls accept null and
// reset the pointers; so finish can call it and the destructor again. The streams belong to
// format_ and go with it.
void PartWriter::close() {
    if (format_) {
        if (format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    av_frame_free(&lastFrame_);
    av_frame_free(&audioFrame_);
    av_packet_free(&packet_);
}

bool PartWriter::open(const std::string& path, const MovieSettings& settings, std::string& error) {
    settings_ = settings;
    int rc = avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str());
    if (rc < 0 || !format_) {
        error = ffmpegError(rc);
        return false;
    }

    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (!x264) {
        error = "no H.264 encoder (libx264)";
        return false;
    }
    video_ = avcodec_alloc_context3(x264);
    video_->width = settings.width;
    video_->height = settings.height;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so the frame count serves as the timestamp: at 30 fps, frame 90 plays
    // at 3 s.
    video_->time_base = AVRational{1, settings.fps};
    video_->framerate = AVRational{settings.fps, 1};
    video_->gop_size = settings.fps;  // a key frame every second
    video_->keyint_min = settings.fps;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_BT709;
    video_->colorspace = AVCOL_SPC_BT709;
    video_->color_range = AVCOL_RANGE_MPEG;
    // Must be set before the encoder opens: MP4 keeps the decoder setup in the file header, not in
    // the key frames.
    video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video_->priv_data, "preset", settings.preset.c_str(), 0);
    av_opt_set(video_->priv_data, "crf", "23", 0);
    // Key frames exactly once a second and no scene-cut key frames, so that
    // fragments (and a killed take's last readable second) are regular.
    av_opt_set(video_->priv_data, "x264-params", "scenecut=0", 0);
    if ((rc = avcodec_open2(video_, x264, nullptr)) < 0) {
        error = "H.264 encoder: " + ffmpegError(rc);
        return false;
    }
    videoStream_ = avformat_new_stream(format_, nullptr);
    avcodec_parameters_from_context(videoStream_->codecpar, video_);
    videoStream_->time_base = video_->time_base;
    videoStream_->avg_frame_rate = video_->framerate;

    if (settings.audio) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) {
            error = "no AAC encoder";
            return false;
        }
        audio_ = avcodec_alloc_context3(aac);
        audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio_->sample_rate = MovieSettings::sampleRate;
        av_channel_layout_default(&audio_->ch_layout, MovieSettings::channels);
        audio_->bit_rate = 160000;
        audio_->time_base = AVRational{1, MovieSettings::sampleRate};
        audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((rc = avcodec_open2(audio_, aac, nullptr)) < 0) {
            error = "AAC encoder: " + ffmpegError(rc);
            return false;
        }
        audioStream_ = avformat_new_stream(format_, nullptr);
        avcodec_parameters_from_context(audioStream_->codecpar, audio_);
        audioStream_->time_base = audio_->time_base;
        audioFrame_ = av_frame_alloc();
        audioFrame_->format = AV_SAMPLE_FMT_FLTP;
        // The frame size is known only once the encoder is open, and av_frame_get_buffer needs
        // format, sample count and layout to size the planes.
        audioFrame_->nb_samples = audio_->frame_size;
        av_channel_layout_copy(&audioFrame_->ch_layout, &audio_->ch_layout);
        audioFrame_->sample_rate = audio_->sample_rate;
        if (av_frame_get_buffer(audioFrame_, 0) < 0) {
            error = "out of memory";
            return false;
        }
    }

    lastFrame_ = av_frame_alloc();
    packet_ = av_packet_alloc();

    if ((rc = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
        error = path + ": " + ffmpegError(rc);
        return false;
    }
    // Fragmented while recording: every key frame starts a fragment that is
    // written out at once, so what is on disk always plays.
    format_->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    // Frame n is at n / fps exactly, the take time it was grabbed at. (By
    // default the muxer moves every stream later by the audio encoder's
    // priming, all but the first frame, which then lasts longer.)
    format_->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    rc = avformat_write_header(format_, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        error = path + ": " + ffmpegError(rc);
        return false;
    }
    headerWritten_ = true;
    return true;
}

// Takes packets until the encoder wants more input (EAGAIN) or is flushed (EOF); both count as
// success. One frame sent may yield no packet or several. The same packet_ is reused because the
// muxer takes over its data on each write.
bool PartWriter::drain(AVCodecContext* codec, AVStream* stream, std::string& error) {
    for (;;) {
        int rc = avcodec_receive_packet(codec, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            error = ffmpegError(rc);
            return false;
        }
        av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        rc = av_interleaved_write_frame(format_, packet_);
        if (rc < 0) {
            error = ffmpegError(rc);
            return false;
        }
    }
}

bool PartWriter::encodeVideo(AVFrame* frame, std::string& error) {
    // A null frame starts the flush and takes no number.
    if (frame) frame->pts = videoCount_;
    int rc = avcodec_send_frame(video_, frame);
    if (rc < 0) {
        error = ffmpegError(rc);
        return false;
    }
    // Counted only once the encoder has taken the frame, so a refused one leaves no gap in the
    // numbering.
    if (frame) ++videoCount_;
    return drain(video_, videoStream_, error);
}

AVFrame* PartWriter::newVideoFrame() const {
    AVFrame* f = av_frame_alloc();
    if (f && !allocVideoBuffer(f)) av_frame_free(&f);
    return f;
}

bool PartWriter::allocVideoBuffer(AVFrame* f) const {
    f->format = AV_PIX_FMT_YUV420P;
    f->width = settings_.width;
    f->height = settings_.height;
    f->color_primaries = AVCOL_PRI_BT709;
    f->color_trc = AVCOL_TRC_BT709;
    f->colorspace = AVCOL_SPC_BT709;
    f->color_range = AVCOL_RANGE_MPEG;
    return av_frame_get_buffer(f, 32) >= 0;
}

bool PartWriter::writeVideo(AVFrame* frame, std::string& error) {
    // Keeps a reference, not a copy, for reference-counted frames: pixels the caller later changes
    // in place would also show up in a repeat.
    av_frame_unref(lastFrame_);
    if (av_frame_ref(lastFrame_, frame) < 0) {
        error = "out of memory";
        return false;
    }
    return encodeVideo(frame, error);
}

bool PartWriter::repeatVideo(std::string& error) {
    if (!lastFrame_->buf[0]) {
        error = "no picture to repeat";
        return false;
    }
    return encodeVideo(lastFrame_, error);
}

bool PartWriter::encodeAudioFrame(AVFrame* frame, std::string& error) {
    if (frame) {
        frame->pts = audioPts_;
        // Timestamps count samples: with 1024 per frame, the second frame starts at 1024, about 21
        // ms at 48 kHz.
        audioPts_ += frame->nb_samples;
    }
    int rc = avcodec_send_frame(audio_, frame);
    if (rc < 0) {
        error = ffmpegError(rc);
        return false;
    }
    return drain(audio_, audioStream_, error);
}

int PartWriter::audioLeadIn() const { return audio_ ? audio_->initial_padding : 0; }

bool PartWriter::writeAudio(const float* samples, int frames, std::string& error) {
    if (!audio_) return true;
    const int size = audio_->frame_size;
    int done = 0;
    while (done < frames) {
        // The encoder may still hold the frame sent before; in that case this switches to a
        // private copy, samples already waiting included.
        if (av_frame_make_writable(audioFrame_) < 0) {
            error = "out of memory";
            return false;
        }
        auto* left = reinterpret_cast<float*>(audioFrame_->data[0]);
        auto* right = reinterpret_cast<float*>(audioFrame_->data[1]);
        // Fills the frame or uses up the input, whichever ends first. With a size of 1024, 1000
        // waiting and 100 handed in, the first pass takes 24 and sends the frame, the second
        // leaves 76 waiting.
        const int n = std::min(size - audioFill_, frames - done);
        for (int i = 0; i < n; ++i) {
            left[audioFill_ + i] = samples[2 * (done + i)];
            right[audioFill_ + i] = samples[2 * (done + i) + 1];
        }
        audioFill_ += n;
        done += n;
        if (audioFill_ == size) {
            audioFrame_->nb_samples = size;
            if (!encodeAudioFrame(audioFrame_, error)) return false;
            audioFill_ = 0;
        }
    }
    audioWritten_ += frames;
    return true;
}

bool PartWriter::finish(std::string& error) {
    if (!headerWritten_) {
        error = "the movie was not opened";
        return false;
    }
    // No more video can be written after this, since a flushed encoder takes no further frames.
    if (!encodeVideo(nullptr, error)) return false;
    if (audio_) {
        if (audioFill_ > 0) {
            if (av_frame_make_writable(audioFrame_) < 0) {
                error = "out of memory";
                return false;
            }
            // The encoder accepts a short frame only as the last one, so a partly filled frame
            // waits until the end.
            audioFrame_->nb_samples = audioFill_;
            if (!encodeAudioFrame(audioFrame_, error)) return false;
            audioFill_ = 0;
        }
        if (!encodeAudioFrame(nullptr, error)) return false;
    }
    const int rc = av_write_trailer(format_);
    // Cleared even on failure, so a second finish is refused and does not write the trailer twice.
    headerWritten_ = false;
    if (rc < 0) {
        error = ffmpegError(rc);
        return false;
    }
    if (format_->pb && format_->pb->error < 0) {
        error = ffmpegError(format_->pb->error);
        return false;
    }
    // The frame counts outlive this, but audioLeadIn returns 0 from here on, as audio_ is gone.
    close();
    return true;
}

}  // namespace vantrel
