/*
 * Copies the packets of several recorded parts into one MP4 by moving each part's timestamps to
 * where the parts before it end. joinParts first sorts the parts into usable, kept and too short,
 * then writes a temporary file, and touches the originals only after that file is complete. Parts
 * that joined are deleted last. joinLeftParts rebuilds the list of parts from the file names on
 * disk and turns the result into an exit status. The FFmpeg inputs are owned by a smart pointer,
 * while the output is released by hand.
 */
#include "recorder/PartJoiner.h"

#include "recorder/CommandLine.h"
#include "recorder/PartWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace vantrel {

namespace {

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// Opens a local movie file and reads its stream information.
Input openInput(const std::string& path, std::string& error) {
    AVFormatContext* ctx = nullptr;
    AVDictionary* opts = nullptr;
    // FFmpeg would otherwise read a prefix such as "http:" in the path as a protocol; with this
    // list only plain files open.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    int rc = avformat_open_input(&ctx, path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        error = ffmpegError(rc);
        return nullptr;
    }
    // Ownership starts only here because avformat_open_input frees the context itself when it
    // fails.
    Input in(ctx);
    if ((rc = avformat_find_stream_info(ctx, nullptr)) < 0) {
        error = ffmpegError(rc);
        return nullptr;
    }
    return in;
}

const AVStream* streamOfType(const AVFormatContext* c, AVMediaType type) {
    for (unsigned i = 0; i < c->nb_streams; ++i)
        if (c->streams[i]->codecpar->codec_type == type) return c->streams[i];
    return nullptr;
}

bool sameParameters(const AVCodecParameters* a, const AVCodecParameters* b) {
    if (!a || !b) return a == b;
    // Extradata holds the decoder setup, which the joined file stores once per stream, so equal
    // sizes and formats are not enough if these bytes differ.
    return a->codec_type == b->codec_type && a->codec_id == b->codec_id && a->format == b->format &&
           a->width == b->width && a->height == b->height && a->sample_rate == b->sample_rate &&
           a->ch_layout.nb_channels == b->ch_layout.nb_channels && a->extradata_size == b->extradata_size &&
           (a->extradata_size == 0 || std::memcmp(a->extradata, b->extradata, size_t(a->extradata_size)) == 0);
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Seconds that the video of a movie covers (the audio when it has no video).
double coveredSeconds(const AVFormatContext* c) {
    const AVStream* s = streamOfType(c, AVMEDIA_TYPE_VIDEO);
    if (!s) s = streamOfType(c, AVMEDIA_TYPE_AUDIO);
    // A stream duration of 46080 in a time base of 1/15360 gives 3 seconds; without one, the
    // container's duration in AV_TIME_BASE units is used.
    if (s && s->duration > 0) return double(s->duration) * av_q2d(s->time_base);
    return c->duration > 0 ? double(c->duration) / AV_TIME_BASE : 0;
}

}  // namespace

double movieDuration(const std::string& path) {
    std::string error;
    Input in = openInput(path, error);
    return in ? coveredSeconds(in.get()) : 0;
}

JoinResult joinParts(const std::vector<std::string>& parts, const std::string& outPath) {
    JoinResult result;
    struct Part {
        std::string path;
        Input in;
        double seconds{};
    };
    std::vector<Part> usable;
    const AVFormatContext* reference = nullptr;
    std::vector<std::string> tooShort;
    for (const auto& path : parts) {
        std::string error;
        Input in = openInput(path, error);
        if (!in) {
            result.warnings.push_back("join: " + baseName(path) + ": " + error);
            result.kept.push_back(path);
            continue;
        }
        const double seconds = coveredSeconds(in.get());
        // Parts under 10 ms are dropped without a warning and disappear once the join succeeds.
        if (seconds < 0.01) {
            tooShort.push_back(path);
            continue;
        }
        // Parts are compared with the first usable one, not the first listed, because the output
        // streams are copied from it.
        if (reference) {
            const bool match =
                in->nb_streams == reference->nb_streams &&
                sameParameters(
                    streamOfType(in.get(), AVMEDIA_TYPE_VIDEO) ? streamOfType(in.get(), AVMEDIA_TYPE_VIDEO)->codecpar
                                                               : nullptr,
                    streamOfType(reference, AVMEDIA_TYPE_VIDEO) ? streamOfType(reference, AVMEDIA_TYPE_VIDEO)->codecpar
                                                                : nullptr) &&
                sameParameters(
                    streamOfType(in.get(), AVMEDIA_TYPE_AUDIO) ? streamOfType(in.get(), AVMEDIA_TYPE_AUDIO)->codecpar
                                                               : nullptr,
                    streamOfType(reference, AVMEDIA_TYPE_AUDIO) ? streamOfType(reference, AVMEDIA_TYPE_AUDIO)->codecpar
                                                                : nullptr);
            if (!match) {
                result.warnings.push_back("join: " + baseName(path) + ": its encoding differs from the first part");
                result.kept.push_back(path);
                continue;
            }
        }
        usable.push_back(Part{path, std::move(in), seconds});
        // The pointer stays valid when the vector grows, since only the owning Part moves, not the
        // context on the heap.
        if (!reference) reference = usable.back().in.get();
    }
    if (usable.empty()) {
        result.error = "no part could be read";
        return result;
    }

    // Lying in the same directory lets the final rename replace outPath in one step.
    const std::string tmpPath = outPath + ".joining.mp4";
    AVFormatContext* out = nullptr;
    int rc = avformat_alloc_output_context2(&out, nullptr, "mp4", tmpPath.c_str());
    if (rc < 0 || !out) {
        result.error = ffmpegError(rc);
        return result;
    }
    auto fail = [&](const std::string& why) {
        result.error = why;
        if (out->pb) avio_closep(&out->pb);
        avformat_free_context(out);
        ::unlink(tmpPath.c_str());  // never leave a partial joined movie behind
        return result;
    };

    // One output stream per stream of the first part, in its order.
    const AVFormatContext* ref = usable.front().in.get();
    for (unsigned i = 0; i < ref->nb_streams; ++i) {
        AVStream* s = avformat_new_stream(out, nullptr);
        if (!s || avcodec_parameters_copy(s->codecpar, ref->streams[i]->codecpar) < 0) return fail("out of memory");
        // The tag of the source container is cleared so that the muxer picks one that fits MP4.
        s->codecpar->codec_tag = 0;
        s->time_base = ref->streams[i]->time_base;
        s->avg_frame_rate = ref->streams[i]->avg_frame_rate;
    }
    if ((rc = avio_open(&out->pb, tmpPath.c_str(), AVIO_FLAG_WRITE)) < 0) return fail(ffmpegError(rc));
    if ((rc = avformat_write_header(out, nullptr)) < 0) return fail(ffmpegError(rc));

    // Both are in output time base units per stream; INT64_MIN means that nothing has been written
    // yet.
    std::vector<int64_t> lastDts(ref->nb_streams, INT64_MIN);
    std::vector<int64_t> lastEnd(ref->nb_streams, INT64_MIN);
    double offset = 0;  // seconds of the parts already written
    AVPacket* pkt = av_packet_alloc();
    for (Part& part : usable) {
        AVFormatContext* in = part.in.get();
        // Packets of each stream are shifted so that the part's video starts
        // where the previous parts end.
        std::vector<int64_t> shift(in->nb_streams);
        int64_t firstVideoPts = AV_NOPTS_VALUE;
        if (const AVStream* v = streamOfType(in, AVMEDIA_TYPE_VIDEO)) firstVideoPts = v->start_time;
        for (unsigned i = 0; i < in->nb_streams; ++i) {
            const AVStream* s = in->streams[i];
            const double start = firstVideoPts != AV_NOPTS_VALUE
                                     ? double(firstVideoPts) * av_q2d(streamOfType(in, AVMEDIA_TYPE_VIDEO)->time_base)
                                     : 0;
            // All streams move by the same number of seconds, which keeps sound and picture in
            // step. With 10 s already written and video starting at 0.5 s, the shift is 9.5 s:
            // 456000 ticks for a 1/48000 stream, 145920 for a 1/15360 one.
            shift[i] = int64_t(std::llround((offset - start) / av_q2d(s->time_base)));
        }
        while ((rc = av_read_frame(in, pkt)) >= 0) {
            const unsigned si = unsigned(pkt->stream_index);
            if (si >= out->nb_streams) {
                av_packet_unref(pkt);
                continue;
            }
            AVStream* os = out->streams[si];
            const AVStream* is = in->streams[si];
            if (pkt->pts != AV_NOPTS_VALUE) pkt->pts += shift[si];
            if (pkt->dts != AV_NOPTS_VALUE) pkt->dts += shift[si];
            // The muxer may have replaced the time base asked for when it wrote the header, so
            // timestamps are converted to the one in force.
            av_packet_rescale_ts(pkt, is->time_base, os->time_base);
            const int64_t dts = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
            // The first audio packets of a later part overlap the end of the one
            // before (encoder priming); they are left out.
            if (is->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && lastEnd[si] != INT64_MIN && dts < lastEnd[si]) {
                av_packet_unref(pkt);
                continue;
            }
            // The muxer needs rising decode times within a stream, so a packet that repeats or
            // goes back is left out.
            if (lastDts[si] != INT64_MIN && dts <= lastDts[si]) {
                av_packet_unref(pkt);
                continue;
            }
            // Noted before the write, because av_interleaved_write_frame takes over the packet's
            // data and leaves it blank.
            lastDts[si] = dts;
            lastEnd[si] = dts + pkt->duration;
            pkt->stream_index = int(si);
            pkt->pos = -1;
            if ((rc = av_interleaved_write_frame(out, pkt)) < 0) {
                av_packet_free(&pkt);
                return fail(ffmpegError(rc));
            }
        }
        if (rc != AVERROR_EOF) {
            // A part damaged in its middle: what was read of it stays in.
            result.warnings.push_back("join: " + baseName(part.path) + ": " + ffmpegError(rc));
        }
        // The part's measured length is added, not the end of its last packet, so a part that
        // broke off early still takes its full time and later parts keep their place.
        offset += part.seconds;
    }
    av_packet_free(&pkt);
    if ((rc = av_write_trailer(out)) < 0) return fail(ffmpegError(rc));
    // Write errors stay recorded in the I/O context, so a full disk is noticed here before the
    // temporary file replaces anything.
    if (out->pb->error < 0) return fail(ffmpegError(out->pb->error));
    avio_closep(&out->pb);
    avformat_free_context(out);
    out = nullptr;

    // ref and reference point to these contexts and must not be used after this.
    for (auto& part : usable) part.in.reset();
    // The first part is at outPath; when it could not be joined itself it is
    // kept under its part name before the joined movie takes its place.
    const bool firstJoined = usable.front().path == parts.front();
    bool movedAside = false;
    // Only a kept first part is moved aside; one that was too short is simply replaced by the
    // joined movie.
    if (!firstJoined && std::find(result.kept.begin(), result.kept.end(), parts.front()) != result.kept.end()) {
        const std::string aside = outPath + ".part0.mp4";
        if (std::rename(outPath.c_str(), aside.c_str()) != 0) {
            ::unlink(tmpPath.c_str());
            result.error = std::string("cannot keep the first part: ") + std::strerror(errno);
            return result;
        }
        movedAside = true;
        for (auto& k : result.kept)
            if (k == parts.front()) k = aside;
    }
    if (std::rename(tmpPath.c_str(), outPath.c_str()) != 0) {
        result.error = std::strerror(errno);
        ::unlink(tmpPath.c_str());
        // Puts the first part back under its own name; only if that fails too is the output path
        // left without a movie.
        if (movedAside && std::rename((outPath + ".part0.mp4").c_str(), outPath.c_str()) != 0)
            result.firstPartLost = true;
        return result;
    }
    // outPath is skipped because it now names the joined movie.
    for (const auto& part : usable)
        if (part.path != outPath) ::unlink(part.path.c_str());
    for (const auto& path : tooShort)
        if (path != outPath) ::unlink(path.c_str());
    result.ok = true;
    result.duration = offset;
    return result;
}

int joinLeftParts(const std::string& outPath) {
    std::vector<std::string> parts{outPath};
    // Counting stops at the first gap: with part1 and part3 on disk, only part1 is joined.
    for (int n = 1;; ++n) {
        const std::string part = outPath + ".part" + std::to_string(n) + ".mp4";
        if (::access(part.c_str(), F_OK) != 0) break;
        parts.push_back(part);
    }
    if (parts.size() < 2) return ExitStatus::stopped;
    const JoinResult result = joinParts(parts, outPath);
    for (const auto& w : result.warnings) std::fprintf(stderr, "vantrel-recorder: %s\n", w.c_str());
    if (!result.ok) {
        std::fprintf(stderr, "vantrel-recorder: join: %s\n", result.error.c_str());
        return ExitStatus::captureError;
    }
    // A kept part counts as an error even though the joined movie was written.
    return result.kept.empty() ? ExitStatus::stopped : ExitStatus::captureError;
}

}  // namespace vantrel
