/*
 * Collects mono float samples into frames of the encoder's size and hands them to a CaptureOutput,
 * which encodes them and looks after the file. write() does the framing, writeSilence() goes
 * through it, and finish() sends the short remainder before ending the output. Frame times come
 * from the count of samples alone, so a pause exists in the file only if the caller writes silence
 * for it.
 */
#include "Platform/Media/MicFileWriter.h"

#include "Platform/Media/CaptureOutput.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <array>

namespace vantrel {

using namespace ffmpeg;

struct MicFileWriter::Impl {
    CaptureOutput out;
    FramePtr frame{av_frame_alloc()};
    int frameSize = 1024;
    int filled = 0;    // samples waiting in `frame`
    int64_t next = 0;  // time of the next frame sent, in samples

    // Encodes what `frame` holds (a short frame only at the end).
    bool send() {
        if (filled == 0) return true;
        frame->nb_samples = filled;
        // In samples: after two full frames of 1024 the next one is stamped 2048, which at 48 kHz
        // is about 42.7 ms.
        frame->pts = next;
        next += filled;
        filled = 0;
        const bool ok = out.encode(frame.get());
        // av_frame_make_writable() sizes a new buffer from this field, so it must not stay at a
        // short count.
        frame->nb_samples = frameSize;
        return ok;
    }
};

MicFileWriter::MicFileWriter() : d_(std::make_unique<Impl>()) {}
MicFileWriter::~MicFileWriter() = default;

std::unique_ptr<MicFileWriter> MicFileWriter::create(const std::filesystem::path& destination, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<MicFileWriter> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    prepareLibrary();
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return fail("The AAC encoder is not available");
    CodecPtr ctx(avcodec_alloc_context3(aac));
    if (!ctx) return fail("Out of memory");
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->sample_rate = kSampleRate;
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->bit_rate = kBitRate;
    ctx->time_base = AVRational{1, kSampleRate};
    // From here `w` owns the output, so each failing return below also tears down what was opened.
    std::unique_ptr<MicFileWriter> w(new MicFileWriter());
    Impl& d = *w->d_;
    if (const std::string why = d.out.open(destination, std::move(ctx), nullptr); !why.empty()) return fail(why);
    // The context was moved into the output, so it is read back from there; its frame size is
    // known once the encoder is open.
    const AVCodecContext* c = d.out.codec.get();
    d.frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    if (!d.frame) return fail("Out of memory");
    d.frame->format = AV_SAMPLE_FMT_FLTP;
    d.frame->sample_rate = kSampleRate;
    av_channel_layout_copy(&d.frame->ch_layout, &c->ch_layout);
    d.frame->nb_samples = d.frameSize;
    if (av_frame_get_buffer(d.frame.get(), 0) < 0) return fail("Out of memory");
    return w;
}

bool MicFileWriter::write(const float* samples, size_t count) {
    // Counted before the failure check, so position() keeps to the samples handed in even when
    // they are not written.
    position_ += int64_t(count);
    Impl& d = *d_;
    if (d.out.failed) return false;
    size_t at = 0;
    while (at < count) {
        // The encoder may still be reading the buffer sent last; this gives the new frame one of
        // its own if so.
        if (d.filled == 0 && av_frame_make_writable(d.frame.get()) < 0) return false;
        const size_t take = std::min(count - at, size_t(d.frameSize - d.filled));
        auto* plane = reinterpret_cast<float*>(d.frame->data[0]) + d.filled;
        for (size_t i = 0; i < take; ++i) plane[i] = std::clamp(samples[at + i], -1.0f, 1.0f);
        d.filled += int(take);
        at += take;
        if (d.filled == d.frameSize && !d.send()) return false;
    }
    return true;
}

// Feeds a shared block of zeros through write() in pieces: 10000 samples go as 4096, 4096 and
// 1808.
bool MicFileWriter::writeSilence(size_t count) {
    static const std::array<float, 4096> zeros{};
    while (count > 0) {
        const size_t n = std::min(count, zeros.size());
        if (!write(zeros.data(), n)) return false;
        count -= n;
    }
    return true;
}

bool MicFileWriter::finish() {
    // Must come before the output is finished, or the last partly filled frame would be lost.
    d_->send();  // a failure here is the output's, which finish() tells
    return d_->out.finish();
}

const std::string& MicFileWriter::finishProblem() const { return d_->out.finishProblem; }

}  // namespace vantrel
