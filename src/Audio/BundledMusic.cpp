/*
 * Turns a track's stem into a playable stream: the stem is looked up as an .m4a file through an
 * ordered list of folders, a bounded stretch of it is decoded into memory, and that is wrapped in
 * a stream that cuts or loops it. The stream keeps its own position, so successive blocks join
 * without a seam, and rendering to a whole buffer is that same stream drained in one call. A
 * missing file or a failed decode comes back as an empty result, with the reason in `error` where
 * one was passed.
 */
#include "Audio/BundledMusic.h"

#include "Platform/Media/AudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace vantrel {

namespace {

uint64_t outputFrames(double duration, double r) {
    // A part frame counts as a whole one, so 2.5 frames become 3, and a zero duration still yields
    // one frame.
    double n = std::ceil(duration * r);
    return n >= 1 ? uint64_t(n) : 1;
}

// Output frame j is the sum of the passes that cover it: pass p starts at
// p x advance and fades in over its first `overlap` frames (all but the first
// pass), while the previous pass plays on at full level underneath.
class LoopedMusic final : public detail::MusicStream {
public:
    LoopedMusic(StereoSamples src, uint64_t frames, double r) : src_(std::move(src)) {
        frames_ = frames;
        M_ = src_.left.size();
        if (M_ < frames_) {
            // The overlap is 3 s but at most a quarter of the source, so no more than two passes
            // ever sound together. At 48000 Hz a 10 s source has M_ = 480000, overlap_ =
            // min(120000, 144000) = 120000 and advance_ = 360000.
            overlap_ = std::min<uint64_t>(M_ / 4, uint64_t(std::trunc(3 * r)));
            advance_ = M_ - overlap_;
        }
        // Music shorter than 1.5 s fades over its whole length.
        fade_ = std::min<uint64_t>(frames_, uint64_t(std::trunc(1.5 * r)));
    }

    // j_ carries on from call to call, so the block size does not change the result. The caller
    // must not ask for more than frames_ in total: past that, fromEnd wraps and the direct copy
    // reads beyond the source.
    void generate(float* left, float* right, size_t n) override {
        for (size_t k = 0; k < n; ++k, ++j_) {
            float l = 0, r = 0;
            if (M_ >= frames_) {
                l = src_.left[j_];
                r = src_.right[j_];
            } else {
                uint64_t pMax = j_ / advance_;
                // The earliest pass still sounding is (j_ + 1 - M_) / advance_ rounded up, tested
                // first because the unsigned subtraction would wrap. With M_ = 100 and advance_ =
                // 75, frame 80 is covered by passes 0 and 1, frame 100 by pass 1 alone.
                uint64_t pMin = j_ + 1 > M_ ? (j_ + 1 - M_ + advance_ - 1) / advance_ : 0;
                for (uint64_t p = pMin; p <= pMax; ++p) {
                    uint64_t i = j_ - p * advance_;
                    if (i >= M_) continue;
                    // With overlap_ = 25, the sixth frame of a later pass (i = 5) gets sin(0.2 x
                    // 90 degrees), about 0.31. Pass 0 is exempt, so the music starts at full
                    // level.
                    double g = (p > 0 && i < overlap_) ? std::sin(double(i) / double(overlap_) * M_PI / 2) : 1.0;
                    l += float(src_.left[i] * g);
                    r += float(src_.right[i] * g);
                }
            }
            // Counts down to 0 on the last frame, which is therefore silent. With fade_ = 72000,
            // the frame 36000 before the last is halved.
            uint64_t fromEnd = frames_ - 1 - j_;
            if (fromEnd < fade_) {
                float s = float(double(fromEnd) / double(fade_));
                l *= s;
                r *= s;
            }
            left[k] = l;
            right[k] = r;
        }
    }

private:
    StereoSamples src_;
    // advance_ stays 1 when the source is long enough to be cut, as it is then not used.
    uint64_t M_ = 0, overlap_ = 0, advance_ = 1, fade_ = 0, j_ = 0;
};

std::filesystem::path executableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : exe.parent_path();
}

// Decodes at most `maxSeconds` of the file as stereo at `sampleRate`.
std::optional<StereoSamples> decode(const std::filesystem::path& url, double maxSeconds, double sampleRate,
                                    std::string* error) {
    auto decoder = AudioDecoder::open(url.string(), AudioFormat{int(std::lround(sampleRate)), 2});
    if (!decoder) {
        if (error) *error = decoder.error().message;
        return std::nullopt;
    }
    double limitFrames = std::ceil(maxSeconds * sampleRate);
    // Written as a negation so that NaN is refused too.
    if (!(limitFrames >= 1)) {
        if (error) *error = "nothing to read";
        return std::nullopt;
    }
    // The cap keeps the conversion from double to size_t within range.
    size_t limit = size_t(std::min(limitFrames, 1e12));
    StereoSamples out;
    std::vector<float> chunk(2 * 16384);
    while (out.left.size() < limit) {
        // Counts are in frames while the chunk holds interleaved pairs, hence its 2 x 16384
        // floats. The second bound stops the last read exactly at the limit.
        size_t n = decoder.value()->read(chunk.data(), std::min<size_t>(16384, limit - out.left.size()));
        if (n == 0) break;
        for (size_t i = 0; i < n; ++i) {
            out.left.push_back(chunk[2 * i]);
            out.right.push_back(chunk[2 * i + 1]);
        }
    }
    if (out.left.empty()) {
        const auto& e = decoder.value()->error();
        if (error) *error = e ? e->message : "the file holds no sound";
        return std::nullopt;
    }
    return out;
}

}  // namespace

namespace BundledMusic {

std::filesystem::path resourceFolder() {
    auto beside = executableFolder() / "Resources" / "Music";
    std::error_code ec;
    if (std::filesystem::is_directory(beside, ec)) return beside;
#ifdef VANTREL_BUILD_MUSIC_DIR
    return VANTREL_BUILD_MUSIC_DIR;
#else
    return beside;
#endif
}

// The data folders are read as the XDG base directory rules say: an unset or
// empty variable takes its default, and a relative path in it counts for
// nothing.
std::filesystem::path userFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data && std::filesystem::path(data).is_absolute())
        return std::filesystem::path(data) / "vantrel" / "music";
    const char* home = std::getenv("HOME");
    if (!home || !*home || !std::filesystem::path(home).is_absolute()) return {};
    return std::filesystem::path(home) / ".local" / "share" / "vantrel" / "music";
}

// The order is the precedence: `url` takes the first match, so a shipped track wins over a user's
// file of the same stem. Folders are listed without checking that they exist.
std::vector<std::filesystem::path> folders() {
    std::vector<std::filesystem::path> found{resourceFolder()};
    if (const char* env = std::getenv("VANTREL_MUSIC_DIR"); env && *env) found.emplace_back(env);
    if (auto user = userFolder(); !user.empty()) found.push_back(std::move(user));
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string_view list = dirs && *dirs ? dirs : "/usr/local/share/:/usr/share/";
    for (size_t from = 0; from <= list.size();) {
        // A missing colon gives npos, which min turns into the end of the list. For "/a:/b" the
        // pieces are [0, 2) and [3, 5), then from = 6 ends the loop; empty pieces are not absolute
        // and drop out.
        const size_t colon = std::min(list.find(':', from), list.size());
        const std::filesystem::path dir(list.substr(from, colon - from));
        if (dir.is_absolute()) found.push_back(dir / "vantrel" / "music");
        from = colon + 1;
    }
    return found;
}

std::optional<std::filesystem::path> url(std::string_view stem) {
    std::string file = std::string(stem) + ".m4a";
    for (const auto& folder : folders()) {
        std::error_code ec;
        auto candidate = folder / file;
        // The error_code overload makes a folder that cannot be examined count as a miss instead
        // of throwing, so the search goes on.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<StereoSamples> render(std::string_view stem, double duration, double sampleRate) {
    auto stream = detail::bundledMusicStream(stem, duration, sampleRate);
    if (!stream) return std::nullopt;
    StereoSamples out;
    out.left.resize(stream->frameCount());
    out.right.resize(stream->frameCount());
    stream->generate(out.left.data(), out.right.data(), out.left.size());
    return out;
}

}  // namespace BundledMusic

namespace detail {

std::unique_ptr<MusicStream> loopedMusic(StereoSamples source, uint64_t frames, double sampleRate) {
    // An empty source would leave advance_ at 0, which `generate` divides by, and the right side
    // is indexed by the left side's length.
    if (source.left.empty() || source.right.size() != source.left.size()) return nullptr;
    return std::make_unique<LoopedMusic>(std::move(source), frames, sampleRate);
}

std::unique_ptr<MusicStream> bundledMusicStream(std::string_view stem, double duration, double sampleRate,
                                                std::string* error) {
    if (!std::isfinite(sampleRate) || sampleRate < 1) {
        if (error) *error = "invalid sample rate";
        return nullptr;
    }
    // An unusable duration is not an error: it becomes 0 and gives a stream of one frame.
    if (!std::isfinite(duration) || duration < 0) duration = 0;
    auto file = BundledMusic::url(stem);
    if (!file) {
        if (error) *error = "the file " + std::string(stem) + ".m4a is not installed";
        return nullptr;
    }
    // Only as much as the result can use: the duration plus one second.
    auto decoded = decode(*file, duration + 1, sampleRate, error);
    if (!decoded) return nullptr;
    return loopedMusic(std::move(*decoded), outputFrames(duration, sampleRate), sampleRate);
}

}  // namespace detail

}  // namespace vantrel
