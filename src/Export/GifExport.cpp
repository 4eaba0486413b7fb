// The GIF path of an export: 15 frames per second of output time, each with
// a palette of its own made by FFmpeg's palette filters, looping forever.
#include "Export/ExportOutput.h"
#include "Export/Exporter.h"
#include "Platform/Media/FFmpegSupport.h"
#include "Platform/Media/FrameGrabber.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <string>

namespace vantrel {

namespace fs = std::filesystem;
using namespace exportio;

namespace {

constexpr int kRate = 15;
// GIF delays are whole hundredths of a second: frame i starts at
// floor(i x 100 / 15), so the delays run 6, 7, 7, ... and keep 15 frames a second.
int64_t gifTime(int64_t i) { return i * 20 / 3; }

struct GraphFree { void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); } };

class GifWriter {
public:
    GifWriter(Exporter& ex, const fs::path& file, const Exporter::Progress& progress)
        : ex_(ex), file_(file), progress_(progress) {}

    void write() {
        const CanvasDims dims = ex_.gifDims();
        const int W = int(dims.canvasW), H = int(dims.canvasH);
        const double total = ex_.total();
        const int64_t n = std::max<int64_t>(1, int64_t(std::ceil(std::isfinite(total) ? total * kRate : 0)));

        openOutput(W, H);
        openGraph(W, H);

        auto grabber = FrameGrabber::open(ex_.videoURL.string());
        if (!grabber) {
            if (grabber.error().kind == MediaError::Kind::noVideo)
                throw Exporter::error(11, "The recording has no video track");
            throw Exporter::error(12, "Could not read the recording");
        }
        auto renderer = ex_.newRenderer();
        FramePtr in(av_frame_alloc());
        if (!in) throw Exporter::error(19, "Could not finish the GIF");

        // A movie that ends before the edit begins has no picture for it.
        const double spanStart = ex_.clock.ranges.empty() ? 0.0 : std::max(0.0, ex_.clock.ranges.front().start - 0.1);
        for (int64_t i = 0; i < n; ++i) {
            if (ex_.cancelled.load()) return;
            const double s = ex_.clock.sourceForOutput(double(i) / kRate);
            auto frame = grabber.value()->frameAt(s);
            if (!frame) break;  // the movie yields no frame at all
            if (frame->time + std::max(frame->duration, 0.0) < spanStart - 1e-6) break;
            // The webcam bubble is never drawn into a GIF.
            const QImage& canvas = renderer->render(frame->image, nullptr, s, dims);
            if (canvas.width() == W && canvas.height() == H) {
                av_frame_unref(in.get());
                in->format = AV_PIX_FMT_BGRA;
                in->width = W;
                in->height = H;
                in->data[0] = const_cast<uint8_t*>(canvas.constBits());
                in->linesize[0] = int(canvas.bytesPerLine());
                in->pts = gifTime(i);
                // Copied into the graph: the renderer reuses its canvas.
                if (av_buffersrc_write_frame(src_, in.get()) < 0) throw Exporter::error(19, "Could not finish the GIF");
                in->data[0] = nullptr;
                ++fed_;
                pump();
            }
            if (progress_) progress_(double(i + 1) / double(n));
        }
        if (ex_.cancelled.load()) return;
        if (fed_ == 0) throw Exporter::error(14, "Could not write a video frame");
        finish();
    }

private:
    void openOutput(int W, int H) {
        auto fail = [] { return Exporter::error(18, "Could not create the GIF"); };
        if (!out_.open(file_.string(), "gif")) throw fail();
        const AVCodec* gif = avcodec_find_encoder(AV_CODEC_ID_GIF);
        if (!gif) throw fail();
        enc_.reset(avcodec_alloc_context3(gif));
        if (!enc_) throw fail();
        enc_->width = W;
        enc_->height = H;
        enc_->pix_fmt = AV_PIX_FMT_PAL8;
        enc_->time_base = {1, 100};
        if (avcodec_open2(enc_.get(), gif, nullptr) < 0) throw fail();
        st_ = avformat_new_stream(out_.get(), nullptr);
        if (!st_ || avcodec_parameters_from_context(st_->codecpar, enc_.get()) < 0) throw fail();
        st_->time_base = enc_->time_base;
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "loop", "0", 0);  // repeat forever
        const int r = avformat_write_header(out_.get(), &opts);
        av_dict_free(&opts);
        if (r < 0) throw fail();
        packet_.reset(av_packet_alloc());
        if (!packet_) throw fail();
    }

    // Each frame gets the 255 colours that suit it best (one index stays
    // transparent for the encoder's unchanged pixels), dithered onto them.
    void openGraph(int W, int H) {
        auto fail = [] { return Exporter::error(18, "Could not create the GIF"); };
        graph_.reset(avfilter_graph_alloc());
        if (!graph_) throw fail();
        const std::string args = "video_size=" + std::to_string(W) + "x" + std::to_string(H) +
                                 ":pix_fmt=" + std::to_string(int(AV_PIX_FMT_BGRA)) + ":time_base=1/100:pixel_aspect=1/1";
        if (avfilter_graph_create_filter(&src_, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr,
                                         graph_.get()) < 0)
            throw fail();
        if (avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph_.get()) < 0)
            throw fail();
        const AVPixelFormat fmts[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
        if (av_opt_set_int_list(sink_, "pix_fmts", fmts, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0) throw fail();
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        if (!outputs || !inputs) {
            avfilter_inout_free(&outputs);
            avfilter_inout_free(&inputs);
            throw fail();
        }
        outputs->name = av_strdup("in");
        outputs->filter_ctx = src_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        const int r = avfilter_graph_parse_ptr(
            graph_.get(), "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1", &inputs,
            &outputs, nullptr);
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        if (r < 0 || avfilter_graph_config(graph_.get(), nullptr) < 0) throw fail();
        filtered_.reset(av_frame_alloc());
        if (!filtered_) throw fail();
    }

    // Moves every frame the graph has ready through the encoder into the file.
    void pump() {
        for (;;) {
            const int r = av_buffersink_get_frame(sink_, filtered_.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            if (r < 0) throw Exporter::error(19, "Could not finish the GIF");
            const int s = avcodec_send_frame(enc_.get(), filtered_.get());
            av_frame_unref(filtered_.get());
            if (s < 0 || !drain()) throw Exporter::error(19, "Could not finish the GIF");
        }
    }

    bool drain() {
        for (;;) {
            const int r = avcodec_receive_packet(enc_.get(), packet_.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            av_packet_rescale_ts(packet_.get(), enc_->time_base, st_->time_base);
            packet_->stream_index = st_->index;
            if (av_interleaved_write_frame(out_.get(), packet_.get()) < 0) return false;
        }
    }

    void finish() {
        auto fail = [] { return Exporter::error(19, "Could not finish the GIF"); };
        if (av_buffersrc_add_frame(src_, nullptr) < 0) throw fail();
        pump();
        if (avcodec_send_frame(enc_.get(), nullptr) < 0 || !drain()) throw fail();
        if (av_write_trailer(out_.get()) < 0) throw fail();
        if (avio_closep(&out_.get()->pb) < 0) throw fail();
    }

    Exporter& ex_;
    fs::path file_;
    const Exporter::Progress& progress_;
    OutputFile out_;
    CodecPtr enc_;
    AVStream* st_ = nullptr;
    PacketPtr packet_;
    std::unique_ptr<AVFilterGraph, GraphFree> graph_;
    AVFilterContext* src_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    FramePtr filtered_;
    int64_t fed_ = 0;
};

}  // namespace

void Exporter::writeGIF(const fs::path& file, const Progress& progress) {
    ffmpeg::quietLogging();
    GifWriter(*this, file, progress).write();
}

}  // namespace vantrel
