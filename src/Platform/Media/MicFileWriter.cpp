#include "Platform/Media/MicFileWriter.h"

#include "Platform/Media/CaptureOutput.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <vector>

namespace vantrel {

using namespace ffmpeg;

struct MicFileWriter::Impl {
    CaptureOutput out;
    std::vector<float> pending;  // samples not yet a whole encoder frame
    int64_t encoded = 0;         // samples sent to the encoder
};

MicFileWriter::MicFileWriter() : d_(std::make_unique<Impl>()) {}
MicFileWriter::~MicFileWriter() = default;

std::unique_ptr<MicFileWriter> MicFileWriter::create(const std::filesystem::path& destination, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<MicFileWriter> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return fail("No AAC encoder in this build");
    CodecPtr ctx(avcodec_alloc_context3(codec));
    ctx->sample_rate = kSampleRate;
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->bit_rate = kBitRate;
    ctx->time_base = {1, kSampleRate};
    std::unique_ptr<MicFileWriter> w(new MicFileWriter());
    const std::string why = w->d_->out.open(destination, std::move(ctx), nullptr);
    if (!why.empty()) return fail(why);
    return w;
}

bool MicFileWriter::write(const float* samples, size_t count) {
    d_->pending.insert(d_->pending.end(), samples, samples + count);
    position_ += int64_t(count);
    return encodeFull();
}

bool MicFileWriter::writeSilence(size_t count) {
    d_->pending.insert(d_->pending.end(), count, 0.0f);
    position_ += int64_t(count);
    return encodeFull();
}

bool MicFileWriter::encodeFull() {
    AVCodecContext* c = d_->out.codec.get();
    const size_t frameSize = size_t(c->frame_size > 0 ? c->frame_size : 1024);
    size_t at = 0;
    while (d_->pending.size() - at >= frameSize) {
        FramePtr f(av_frame_alloc());
        f->format = AV_SAMPLE_FMT_FLTP;
        f->sample_rate = kSampleRate;
        av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
        f->nb_samples = int(frameSize);
        if (av_frame_get_buffer(f.get(), 0) < 0) return false;
        std::copy_n(d_->pending.data() + at, frameSize, reinterpret_cast<float*>(f->data[0]));
        f->pts = d_->encoded;
        if (!d_->out.encode(f.get())) return false;
        d_->encoded += int64_t(frameSize);
        at += frameSize;
    }
    d_->pending.erase(d_->pending.begin(), d_->pending.begin() + long(at));
    return true;
}

bool MicFileWriter::finish() {
    // The last, short frame: the encoder takes one smaller frame at the end.
    if (!d_->pending.empty()) {
        AVCodecContext* c = d_->out.codec.get();
        FramePtr f(av_frame_alloc());
        f->format = AV_SAMPLE_FMT_FLTP;
        f->sample_rate = kSampleRate;
        av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
        f->nb_samples = int(d_->pending.size());
        if (av_frame_get_buffer(f.get(), 0) < 0) return false;
        std::copy(d_->pending.begin(), d_->pending.end(), reinterpret_cast<float*>(f->data[0]));
        f->pts = d_->encoded;
        if (!d_->out.encode(f.get())) return false;
        d_->encoded += f->nb_samples;
        d_->pending.clear();
    }
    return d_->out.finish();
}

}  // namespace vantrel
