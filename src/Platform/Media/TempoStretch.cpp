/*
 * Runs stereo float sound through an FFmpeg filter graph: a buffer source, one or more atempo
 * filters in a row and a buffer sink. make() builds the graph from the factors chain() gives;
 * push() then feeds samples in blocks and collects whatever output is ready. The filters hold some
 * sound back, so finish() has to be called after the last push() to get the tail. The graph and
 * the running time stamp carry over between calls, which means blocks must be pushed in order.
 */
#include "Platform/Media/TempoStretch.h"

#include "Platform/Media/FFmpegSupport.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vantrel {

struct TempoStretch::Impl {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* src = nullptr;
    AVFilterContext* sink = nullptr;
    AVFrame* frame = nullptr;
    int sampleRate = 48000;
    // Samples fed so far, which is the next block's time stamp in the source's 1/sampleRate time
    // base.
    int64_t pts = 0;
    // Freeing the graph also frees the filters in it, so src, sink and the tempo filters need no
    // release of their own.
    ~Impl() {
        if (frame) av_frame_free(&frame);
        if (graph) avfilter_graph_free(&graph);
    }
};

TempoStretch::~TempoStretch() = default;

// Splits the rate into factors whose product is the rate. 250 gives 100 and 2.5; 0.2 gives 0.5,
// 0.5 and 0.8. Zero, negative, infinite and NaN rates give a single 1.0, which leaves the speed
// alone and keeps the loops from running forever.
std::vector<double> TempoStretch::chain(double rate) {
    std::vector<double> out;
    if (!(rate > 0) || !std::isfinite(rate)) return {1.0};
    while (rate > 100.0) {
        out.push_back(100.0);
        rate /= 100.0;
    }
    while (rate < 0.5) {
        out.push_back(0.5);
        rate /= 0.5;
    }
    out.push_back(rate);
    return out;
}

// On failure the half-built object is dropped on return, and its Impl frees the graph and frame.
std::unique_ptr<TempoStretch> TempoStretch::make(double rate, int sampleRate, std::string* error) {
    auto fail = [&](const char* why) -> std::unique_ptr<TempoStretch> {
        if (error) *error = why;
        return nullptr;
    };
    ffmpeg::prepareLibrary();
    std::unique_ptr<TempoStretch> t(new TempoStretch());
    t->d_ = std::make_unique<Impl>();
    Impl& d = *t->d_;
    d.sampleRate = sampleRate;
    d.graph = avfilter_graph_alloc();
    d.frame = av_frame_alloc();
    if (!d.graph || !d.frame) return fail("out of memory");
    d.graph->nb_threads = 1;
    char args[160];
    std::snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=fltp:channel_layout=stereo", sampleRate,
                  sampleRate);
    if (avfilter_graph_create_filter(&d.src, avfilter_get_by_name("abuffer"), "in", args, nullptr, d.graph) < 0)
        return fail("cannot make the audio filter input");
    if (avfilter_graph_create_filter(&d.sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, d.graph) <
        0)
        return fail("cannot make the audio filter output");
    static const AVSampleFormat fmts[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_NONE};
    // Holds the sink to planar floats, because drain() reads its frames as two separate float
    // planes.
    av_opt_set_int_list(d.sink, "sample_fmts", fmts, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
    AVFilterContext* last = d.src;
    int index = 0;
    for (double f : chain(rate)) {
        AVFilterContext* at = nullptr;
        char opt[64];
        // 17 significant digits are enough to carry a double through text unchanged.
        std::snprintf(opt, sizeof opt, "tempo=%.17g", f);
        std::string name = "tempo" + std::to_string(index++);
        if (avfilter_graph_create_filter(&at, avfilter_get_by_name("atempo"), name.c_str(), opt, nullptr, d.graph) <
                0 ||
            avfilter_link(last, 0, at, 0) < 0)
            return fail("cannot make the tempo filter");
        last = at;
    }
    if (avfilter_link(last, 0, d.sink, 0) < 0 || avfilter_graph_config(d.graph, nullptr) < 0)
        return fail("cannot configure the tempo filter");
    return t;
}

// Appends output until the sink needs more input (EAGAIN) or has ended (EOF); both count as
// success. The vectors are added to, not cleared.
bool TempoStretch::drain(std::vector<float>& outL, std::vector<float>& outR) {
    Impl& d = *d_;
    for (;;) {
        int rc = av_buffersink_get_frame(d.sink, d.frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        const float* l = reinterpret_cast<const float*>(d.frame->extended_data[0]);
        const float* r = reinterpret_cast<const float*>(d.frame->extended_data[1]);
        outL.insert(outL.end(), l, l + d.frame->nb_samples);
        outR.insert(outR.end(), r, r + d.frame->nb_samples);
        av_frame_unref(d.frame);
    }
}

// Cuts the input into blocks of at most 8192 and drains after each, so little output waits in the
// graph: 20,000 samples go in as 8192, 8192 and 3616. With n of 0 nothing is fed and the result is
// true.
bool TempoStretch::push(const float* left, const float* right, size_t n, std::vector<float>& outL,
                        std::vector<float>& outR) {
    Impl& d = *d_;
    constexpr size_t kMax = 8192;
    for (size_t at = 0; at < n; at += kMax) {
        size_t k = std::min(kMax, n - at);
        AVFrame* f = av_frame_alloc();
        if (!f) return false;
        f->format = AV_SAMPLE_FMT_FLTP;
        f->sample_rate = d.sampleRate;
        av_channel_layout_default(&f->ch_layout, 2);
        f->nb_samples = int(k);
        f->pts = d.pts;
        d.pts += int64_t(k);
        if (av_frame_get_buffer(f, 0) < 0) {
            av_frame_free(&f);
            return false;
        }
        std::memcpy(f->extended_data[0], left + at, k * sizeof(float));
        std::memcpy(f->extended_data[1], right + at, k * sizeof(float));
        // KEEP_REF makes the source take its own reference, so this frame is ours to free whether
        // or not the call worked.
        int rc = av_buffersrc_add_frame_flags(d.src, f, AV_BUFFERSRC_FLAG_KEEP_REF);
        av_frame_free(&f);
        if (rc < 0 || !drain(outL, outR)) return false;
    }
    return true;
}

// A null frame marks the end of input, which makes the filters release what they still hold. No
// push() may follow.
bool TempoStretch::finish(std::vector<float>& outL, std::vector<float>& outR) {
    if (av_buffersrc_add_frame_flags(d_->src, nullptr, 0) < 0) return false;
    return drain(outL, outR);
}

}  // namespace vantrel
