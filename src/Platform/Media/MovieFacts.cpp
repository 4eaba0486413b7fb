/*
 * Opens a local file, picks its first real video stream and fills a MovieFacts from the
 * container's fields, trying a second field where the first is unset. Packets are read through
 * only when a count is asked for, and nothing is decoded.
 */
#include "Platform/Media/MovieFacts.h"

#include "Platform/Media/FFmpegSupport.h"

#include <cmath>

namespace vantrel {

using namespace ffmpeg;

MediaResult<MovieFacts> readMovieFacts(const std::filesystem::path& file, bool countPackets) {
    prepareLibrary();
    auto opened = openLocalInput(file.string());
    if (!opened) return opened.error();
    AVFormatContext* fmt = opened.value().get();

    MovieFacts facts;
    int videoIndex = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* s = fmt->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++facts.audioStreams;
        // Cover art is stored as a video stream too; skipping it leaves a song with a cover
        // without video.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && videoIndex < 0 &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            videoIndex = int(i);
    }
    // The container's length is in microseconds: 2500000 gives 2.5 seconds.
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) facts.duration = double(fmt->duration) / AV_TIME_BASE;
    if (videoIndex >= 0) {
        const AVStream* v = fmt->streams[videoIndex];
        facts.width = v->codecpar->width;
        facts.height = v->codecpar->height;
        // A quarter turn swaps the sides: 1920 × 1080 stored with a rotation of 90 is reported as
        // 1080 × 1920.
        if (rotationOf(v) % 180 != 0) std::swap(facts.width, facts.height);
        const AVRational rate = v->avg_frame_rate.num > 0 ? v->avg_frame_rate : v->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) facts.fps = av_q2d(rate);
        if (facts.duration <= 0 && v->duration != AV_NOPTS_VALUE && v->duration > 0)
            facts.duration = seconds(v->duration, v->time_base);
    }
    if (countPackets) {
        // Counting starts from 0 instead of the -1 for "not counted", so a file without video
        // reports 0 packets.
        facts.videoPackets = 0;
        PacketPtr packet(av_packet_alloc());
        if (!packet) return MediaError{MediaError::Kind::unreadable, "Out of memory reading " + file.string()};
        int err = 0;
        while ((err = av_read_frame(fmt, packet.get())) >= 0) {
            if (packet->stream_index == videoIndex) ++facts.videoPackets;
            av_packet_unref(packet.get());
        }
        // Stopping anywhere but at the end would leave a partial count, so it is an error.
        if (err != AVERROR_EOF) return MediaError{MediaError::Kind::unreadable, file.string() + ": " + errorText(err)};
    }
    return facts;
}

}  // namespace vantrel
