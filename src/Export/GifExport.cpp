// The GIF path of an export: 15 frames per second of output time, looping
// forever, all frames on one palette that FFmpeg's palette filters make from
// frames sampled across the whole edit. One palette lets the encoder keep the
// unchanged parts of a frame transparent, which is most of a screen recording,
// and costs a fraction of a palette per frame.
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
// Frames of the edit that the palette is made from.
constexpr int64_t kPaletteSamples = 32;
// GIF delays are whole hundredths of a second: frame i starts at
// floor(i x 100 / 15), so the delays run 6, 7, 7, ... and keep 15 frames a second.
int64_t gifTime(int64_t i) { return i * 20 / 3; }

struct GraphFree {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};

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

        auto grabber = FrameGrabber::open(ex_.videoURL.string());
        if (!grabber) {
            if (grabber.error().kind == MediaError::Kind::noVideo)
                throw Exporter::error(11, "The recording has no video track");
            throw Exporter::error(12, "Could not read the recording");
        }
        auto renderer = ex_.newRenderer();
        grabber_ = std::move(grabber.value());
        // A movie that ends before the edit begins has no picture for it.
        spanStart_ = ex_.clock.ranges.empty() ? 0.0 : std::max(0.0, ex_.clock.ranges.front().start - 0.1);

        FramePtr palette = makePalette(*renderer, dims, n);
        if (ex_.cancelled.load()) return;
        if (!palette) throw Exporter::error(14, "Could not write a video frame");
        openGraph(W, H, palette.get());

        FramePtr in(av_frame_alloc());
        if (!in) throw Exporter::error(19, "Could not finish the GIF");
        for (int64_t i = 0; i < n; ++i) {
            if (ex_.cancelled.load()) return;
            const double s = ex_.clock.sourceForOutput(double(i) / kRate);
            const QImage* canvas = draw(*renderer, s, dims);
            if (!canvas) break;
            if (!feed(src_, *canvas, gifTime(i), in.get())) throw Exporter::error(19, "Could not finish the GIF");
            ++fed_;
            pump();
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

    // The frame at source time s drawn on the GIF canvas, or null when the
    // movie has no picture for it. The webcam bubble is never drawn into a GIF.
    const QImage* draw(FrameRenderer& renderer, double s, const CanvasDims& dims) {
        auto frame = grabber_->frameAt(s);
        if (!frame) return nullptr;  // the movie yields no frame at all
        if (frame->time + std::max(frame->duration, 0.0) < spanStart_ - 1e-6) return nullptr;
        const QImage& canvas = renderer.render(frame->image, nullptr, s, dims);
        if (canvas.width() != int(dims.canvasW) || canvas.height() != int(dims.canvasH)) return nullptr;
        return &canvas;
    }

    // Hands a canvas to a graph input; the graph copies it, since the renderer
    // reuses its canvas.
    static bool feed(AVFilterContext* src, const QImage& canvas, int64_t pts, AVFrame* in) {
        av_frame_unref(in);
        in->format = AV_PIX_FMT_BGRA;
        in->width = canvas.width();
        in->height = canvas.height();
        in->data[0] = const_cast<uint8_t*>(canvas.constBits());
        in->linesize[0] = int(canvas.bytesPerLine());
        in->pts = pts;
        const bool ok = av_buffersrc_write_frame(src, in) >= 0;
        in->data[0] = nullptr;
        return ok;
    }

    static std::string bufferArgs(int w, int h) {
        return "video_size=" + std::to_string(w) + "x" + std::to_string(h) +
               ":pix_fmt=" + std::to_string(int(AV_PIX_FMT_BGRA)) + ":time_base=1/100:pixel_aspect=1/1";
    }

    // The 255 colours that suit frames sampled evenly across the edit best
    // (one index stays transparent for the encoder's unchanged pixels).
    FramePtr makePalette(FrameRenderer& renderer, const CanvasDims& dims, int64_t n) {
        auto fail = [] { return Exporter::error(18, "Could not create the GIF"); };
        std::unique_ptr<AVFilterGraph, GraphFree> graph(avfilter_graph_alloc());
        AVFilterContext *src = nullptr, *gen = nullptr, *sink = nullptr;
        if (!graph) throw fail();
        if (avfilter_graph_create_filter(&src, avfilter_get_by_name("buffer"), "in",
                                         bufferArgs(int(dims.canvasW), int(dims.canvasH)).c_str(), nullptr,
                                         graph.get()) < 0 ||
            avfilter_graph_create_filter(&gen, avfilter_get_by_name("palettegen"), "gen", "max_colors=256", nullptr,
                                         graph.get()) < 0 ||
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph.get()) < 0 ||
            avfilter_link(src, 0, gen, 0) < 0 || avfilter_link(gen, 0, sink, 0) < 0 ||
            avfilter_graph_config(graph.get(), nullptr) < 0)
            throw fail();
        FramePtr in(av_frame_alloc()), palette(av_frame_alloc());
        if (!in || !palette) throw fail();
        const int64_t samples = std::min(n, kPaletteSamples);
        int64_t fed = 0;
        for (int64_t k = 0; k < samples; ++k) {
            if (ex_.cancelled.load()) return nullptr;
            const int64_t i = samples == 1 ? 0 : k * (n - 1) / (samples - 1);
            const double s = ex_.clock.sourceForOutput(double(i) / kRate);
            const QImage* canvas = draw(renderer, s, dims);
            if (!canvas) continue;
            if (!feed(src, *canvas, fed, in.get())) throw fail();
            ++fed;
        }
        if (fed == 0) return nullptr;
        if (av_buffersrc_add_frame(src, nullptr) < 0 || av_buffersink_get_frame(sink, palette.get()) < 0) throw fail();
        return palette;
    }

    // Maps each frame onto the palette with error diffusion, redoing only the
    // rectangle that changed since the frame before.
    void openGraph(int W, int H, AVFrame* palette) {
        auto fail = [] { return Exporter::error(18, "Could not create the GIF"); };
        graph_.reset(avfilter_graph_alloc());
        if (!graph_) throw fail();
        AVFilterContext* pal = nullptr;
        if (avfilter_graph_create_filter(&src_, avfilter_get_by_name("buffer"), "in", bufferArgs(W, H).c_str(), nullptr,
                                         graph_.get()) < 0 ||
            avfilter_graph_create_filter(&pal, avfilter_get_by_name("buffer"), "pal",
                                         bufferArgs(palette->width, palette->height).c_str(), nullptr,
                                         graph_.get()) < 0 ||
            avfilter_graph_create_filter(&use_, avfilter_get_by_name("paletteuse"), "use", "diff_mode=rectangle",
                                         nullptr, graph_.get()) < 0 ||
            avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph_.get()) < 0)
            throw fail();
        const AVPixelFormat fmts[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
        if (av_opt_set_int_list(sink_, "pix_fmts", fmts, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0 ||
            avfilter_link(src_, 0, use_, 0) < 0 || avfilter_link(pal, 0, use_, 1) < 0 ||
            avfilter_link(use_, 0, sink_, 0) < 0 || avfilter_graph_config(graph_.get(), nullptr) < 0)
            throw fail();
        // One palette for every frame: the filter keeps using the last one.
        palette->pts = 0;
        if (av_buffersrc_write_frame(pal, palette) < 0 || av_buffersrc_add_frame(pal, nullptr) < 0) throw fail();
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
    AVFilterContext* use_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    std::unique_ptr<FrameGrabber> grabber_;
    double spanStart_ = 0;
    FramePtr filtered_;
    int64_t fed_ = 0;
};

}  // namespace

void Exporter::writeGIF(const fs::path& file, const Progress& progress) {
    ffmpeg::quietLogging();
    GifWriter(*this, file, progress).write();
}

}  // namespace vantrel
