/*
 * Opens local media files through FFmpeg, sets up decoders for their streams and turns stream
 * metadata into values the media layer can use. InputStream::openInput goes through
 * openLocalInput, which readies the library, checks the path and reads the headers, then settles
 * on one stream. Only after that succeeds can openStreamDecoder or the time queries run, since
 * they use the stream it stored. Failures to open come back as MediaError values with the path or
 * cause in the message.
 */
#include "Platform/Media/FFmpegSupport.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <vector>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mem.h>
}

namespace vantrel::ffmpeg {

// Threads that arrive together on first use wait in call_once until both settings are made, so
// none goes on with FFmpeg's default allocation limit.
void prepareLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Read once per process, so a later change has no effect; an empty value counts as unset.
        const char* debug = std::getenv("VANTREL_MEDIA_DEBUG");
        av_log_set_level(debug && *debug ? AV_LOG_VERBOSE : AV_LOG_QUIET);
        av_max_alloc(kMaxAllocation);
    });
}

// Both limits are inclusive and both must hold: 16384 x 4096 is exactly 67108864 pixels and
// passes, while 16384 x 16384 respects the side limit but has four times the pixels allowed.
bool pictureSizeUsable(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           int64_t(width) * height <= kMaxPicturePixels;
}

std::string errorText(int averror) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    // The result is ignored because av_strerror writes a generic text even for a code it does not
    // know.
    av_strerror(averror, buf, sizeof buf);
    return buf;
}

MediaResult<FormatPtr> openLocalInput(const std::string& path) {
    prepareLibrary();
    namespace fs = std::filesystem;
    if (path.empty()) return MediaError{MediaError::Kind::missingFile, "No file was given"};

    std::error_code ec;
    // Links are followed, so the regular file test below applies to their target. With an error
    // code passed in, a path that cannot be examined counts as missing instead of throwing.
    const auto status = fs::status(path, ec);
    const bool exists = !ec && fs::exists(status);
    // "http://…", "concat:a|b", "subfile,,…": a scheme or protocol prefix is
    // never followed. Only a real file of that exact name is read.
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.\\-]*[:,]");
    // A missing "a:b.mov" is reported as notLocal, not missingFile; an existing file of that name
    // gets past this test.
    if (!exists && std::regex_search(path, scheme))
        return MediaError{MediaError::Kind::notLocal, "Only local files can be opened: " + path};
    if (!exists) return MediaError{MediaError::Kind::missingFile, "No file at " + path};
    // A FIFO or device would block or stream forever.
    if (!fs::is_regular_file(status)) return MediaError{MediaError::Kind::missingFile, "Not a regular file: " + path};

    AVDictionary* opts = nullptr;
    // Playlists and container references inside the file inherit this list,
    // so a local file cannot make FFmpeg reach the network or other protocols.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    // The "file:" prefix makes FFmpeg take the whole name as a path, even one
    // that contains a colon.
    const std::string url = "file:" + path;
    int r = avformat_open_input(&raw, url.c_str(), nullptr, &opts);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // the opening worked.
    av_dict_free(&opts);
    // A failed avformat_open_input leaves no context to close, which is why the owning pointer is
    // made only afterwards.
    if (r < 0) return MediaError{MediaError::Kind::unreadable, "Not a readable movie (" + errorText(r) + "): " + path};
    FormatPtr fmt(raw);
    // Reading the stream headers may decode a frame: one whose declared size
    // is absurd is refused by the decoder before its picture is allocated.
    std::vector<AVDictionary*> streamOptions(fmt->nb_streams, nullptr);
    for (auto& o : streamOptions) av_dict_set_int(&o, "max_pixels", kMaxPicturePixels, 0);
    r = avformat_find_stream_info(fmt.get(), streamOptions.empty() ? nullptr : streamOptions.data());
    for (auto& o : streamOptions) av_dict_free(&o);
    if (r < 0)
        return MediaError{MediaError::Kind::unreadable,
                          "The movie's streams cannot be read (" + errorText(r) + "): " + path};
    return fmt;
}

MediaResult<CodecPtr> openDecoder(const AVStream* stream, int threads) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return MediaError{MediaError::Kind::decodeFailed, std::string("No decoder for the stream's codec ") +
                                                              avcodec_get_name(stream->codecpar->codec_id)};
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) return MediaError{MediaError::Kind::decodeFailed, "Out of memory"};
    int r = avcodec_parameters_to_context(ctx.get(), stream->codecpar);
    if (r < 0) return MediaError{MediaError::Kind::decodeFailed, "Unusable stream parameters: " + errorText(r)};
    // Copying the parameters does not bring the time base along; the decoder needs it to interpret
    // packet timestamps.
    ctx->pkt_timebase = stream->time_base;
    ctx->thread_count = threads;
    // Set before the codec is opened, so the limit is in force from its first step.
    ctx->max_pixels = kMaxPicturePixels;
    r = avcodec_open2(ctx.get(), codec, nullptr);
    if (r < 0) return MediaError{MediaError::Kind::decodeFailed, "The decoder does not start: " + errorText(r)};
    return ctx;
}

// Expects a fresh object: the video search runs only while streamIndex is still -1.
std::optional<MediaError> InputStream::openInput(const std::string& file, AVMediaType type) {
    path = file;
    auto opened = openLocalInput(file);
    if (!opened) return opened.error();
    fmt = std::move(opened.value());
    if (type == AVMEDIA_TYPE_AUDIO) {
        // Failures are various negative codes, folded into the -1 that means no stream was chosen.
        streamIndex = std::max(av_find_best_stream(fmt.get(), type, -1, -1, nullptr, 0), -1);
    } else {
        // Cover art inside audio files is a "video" stream of one picture.
        for (unsigned i = 0; i < fmt->nb_streams && streamIndex < 0; ++i) {
            const AVStream* st = fmt->streams[i];
            if (st->codecpar->codec_type == type && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
                streamIndex = int(i);
        }
    }
    if (streamIndex < 0) {
        if (type == AVMEDIA_TYPE_AUDIO)
            return MediaError{MediaError::Kind::noAudio, "The file has no audio track: " + file};
        return MediaError{MediaError::Kind::noVideo, "The movie has no video track: " + file};
    }
    stream = fmt->streams[streamIndex];
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (int(i) != streamIndex) fmt->streams[i]->discard = AVDISCARD_ALL;
    // The packet is allocated by the member's initializer, which cannot report a failure, so it is
    // checked here.
    if (!packet) return MediaError{MediaError::Kind::decodeFailed, "Out of memory"};
    return std::nullopt;
}

std::optional<MediaError> InputStream::openStreamDecoder(int threads) {
    auto opened = openDecoder(stream, threads);
    // openDecoder knows only the stream, so the path is added here and the kind of error is kept.
    if (!opened) return MediaError{opened.error().kind, opened.error().message + ": " + path};
    dec = std::move(opened.value());
    return std::nullopt;
}

double InputStream::startSeconds() const {
    // A start of 1024 in a time base of 1/48000 gives about 0.021 seconds.
    return stream->start_time != AV_NOPTS_VALUE ? seconds(stream->start_time, stream->time_base) : 0.0;
}

double InputStream::durationSeconds() const {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) return seconds(stream->duration, stream->time_base);
    // The file's duration is in microseconds, so 2500000 gives 2.5. An unknown one is negative and
    // fails the test.
    if (fmt->duration > 0) return double(fmt->duration) / AV_TIME_BASE;
    return 0;
}

int rotationOf(const AVStream* st) {
    const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix) return 0;
    const double ccw = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // A degenerate matrix yields NaN, which lround cannot turn into a meaningful number.
    if (!std::isfinite(ccw)) return 0;
    // The matrix holds the counter-clockwise angle; a player turns the other way.
    long quarter = std::lround(-ccw / 90.0);
    // The remainder of a negative number is negative in C++, hence the added 4: 90
    // counter-clockwise gives quarter -1, then 3, so 270 clockwise.
    return static_cast<int>(((quarter % 4) + 4) % 4) * 90;
}

ColorMatrix matrixOf(AVColorSpace space, int width, int height) {
    switch (space) {
        case AVCOL_SPC_BT709: return ColorMatrix::bt709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: return ColorMatrix::bt601;
        case AVCOL_SPC_SMPTE240M: return ColorMatrix::smpte240m;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: return ColorMatrix::bt2020;
        case AVCOL_SPC_FCC: return ColorMatrix::fcc;
        // Tags not listed above land here too. Either dimension can decide: 960 x 720 is bt709 by
        // its height, 720 x 576 is bt601.
        default:
            // Untagged streams: HD pictures are BT.709 by convention, SD ones BT.601.
            return (width >= 1280 || height > 576) ? ColorMatrix::bt709 : ColorMatrix::bt601;
    }
}

int swsColorspace(ColorMatrix m) {
    switch (m) {
        case ColorMatrix::bt601: return SWS_CS_ITU601;
        case ColorMatrix::bt709: return SWS_CS_ITU709;
        case ColorMatrix::smpte240m: return SWS_CS_SMPTE240M;
        case ColorMatrix::bt2020: return SWS_CS_BT2020;
        case ColorMatrix::fcc: return SWS_CS_FCC;
    }
    // Reached only when the value matches none of the cases above.
    return SWS_CS_ITU709;
}

}  // namespace vantrel::ffmpeg
