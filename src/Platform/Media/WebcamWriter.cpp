#include "Platform/Media/WebcamWriter.h"

#include "Platform/Media/CameraFrameImpl.h"
#include "Platform/Media/CaptureOutput.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace vantrel {

using namespace ffmpeg;

namespace {
// Ticks of 1/90000 s, the usual clock of camera movies.
constexpr AVRational kTimeBase{1, 90000};
}  // namespace

struct WebcamWriter::Impl {
    CaptureOutput out;
    FramePtr scaled;  // when a frame's size differs from the movie's
    SwsContext* sws = nullptr;
    int64_t lastPts = AV_NOPTS_VALUE;
    ~Impl() { sws_freeContext(sws); }
};

WebcamWriter::WebcamWriter() : d_(std::make_unique<Impl>()) {}
WebcamWriter::~WebcamWriter() = default;

std::unique_ptr<WebcamWriter> WebcamWriter::create(const std::filesystem::path& destination, int width, int height,
                                                   std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<WebcamWriter> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (width <= 0 || height <= 0 || width % 2 || height % 2) return fail("Unusable picture size");
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return fail("No H.264 encoder in this build");
    CodecPtr ctx(avcodec_alloc_context3(codec));
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = kTimeBase;
    ctx->framerate = {30, 1};
    ctx->bit_rate = kBitRate;
    ctx->gop_size = 60;
    // No reordering: every frame is written as it comes, so a file cut short
    // by a lost camera still ends on its last frame.
    ctx->max_b_frames = 0;
    ctx->color_range = AVCOL_RANGE_MPEG;
    ctx->colorspace = AVCOL_SPC_BT709;
    ctx->color_primaries = AVCOL_PRI_BT709;
    ctx->color_trc = AVCOL_TRC_BT709;
    AVDictionary* opts = nullptr;
    // Fast enough to keep up with a live camera beside the screen's encoder.
    av_dict_set(&opts, "preset", "veryfast", 0);
    // Each frame leaves the encoder as it goes in, rather than most of a
    // second later: what a crash cuts off is only the fragment being filled.
    av_dict_set(&opts, "tune", "zerolatency", 0);
    std::unique_ptr<WebcamWriter> w(new WebcamWriter());
    const std::string why = w->d_->out.open(destination, std::move(ctx), &opts);
    av_dict_free(&opts);
    if (!why.empty()) return fail(why);
    return w;
}

bool WebcamWriter::write(const CameraFrame& frame, double time) {
    if (!frame.d) return false;
    AVCodecContext* c = d_->out.codec.get();
    const AVFrame* src = frame.d->frame.get();
    FramePtr copy(av_frame_alloc());
    if (src->width == c->width && src->height == c->height) {
        av_frame_ref(copy.get(), src);
    } else {
        copy->format = AV_PIX_FMT_YUV420P;
        copy->width = c->width;
        copy->height = c->height;
        if (av_frame_get_buffer(copy.get(), 0) < 0) return false;
        d_->sws = sws_getCachedContext(d_->sws, src->width, src->height, AV_PIX_FMT_YUV420P, c->width, c->height,
                                       AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!d_->sws) return false;
        sws_scale(d_->sws, src->data, src->linesize, 0, src->height, copy->data, copy->linesize);
    }
    int64_t pts = ticks(time, kTimeBase);
    if (d_->lastPts != AV_NOPTS_VALUE && pts <= d_->lastPts) pts = d_->lastPts + 1;
    copy->pts = pts;
    copy->pict_type = AV_PICTURE_TYPE_NONE;
    if (!d_->out.encode(copy.get())) return false;
    d_->lastPts = pts;
    ++frames_;
    return true;
}

bool WebcamWriter::finish() { return frames_ > 0 && d_->out.finish(); }

const std::string& WebcamWriter::finishProblem() const { return d_->out.finishProblem; }

}  // namespace vantrel
