/*
 * Maps a chosen track to one of two kinds of music, recorded files or synthesised songs, behind a
 * common stream interface, and delivers it either as a whole buffer in memory or block by block
 * into a float audio file.
 */
#include "Audio/MusicSynth.h"

#include "Audio/AudioMix.h"
#include "Audio/SynthSong.h"
#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/VantrelError.h"

#include <algorithm>

namespace vantrel::MusicSynth {

namespace detail {

std::unique_ptr<vantrel::detail::MusicStream> stream(MusicTrack track, double duration, double sampleRate,
                                                     std::string* error) {
    if (track == MusicTrack::none) {
        if (error) *error = "no music chosen";
        return nullptr;
    }
    std::string_view raw = rawValue(track);
    // The prefix selects a recorded file and the rest is its stem: "cc0-abc" would look for
    // abc.m4a. Other names go to the synthesiser unchanged.
    if (raw.starts_with("cc0-")) return vantrel::detail::bundledMusicStream(raw.substr(4), duration, sampleRate, error);
    auto song = vantrel::detail::SynthSong::make(raw, duration, sampleRate);
    if (!song && error) *error = "invalid sample rate";
    return song;
}

}  // namespace detail

std::optional<StereoSamples> render(MusicTrack track, double duration, double sampleRate) {
    auto s = detail::stream(track, duration, sampleRate);
    if (!s) return std::nullopt;
    StereoSamples out;
    out.left.resize(size_t(s->frameCount()));
    out.right.resize(size_t(s->frameCount()));
    // The buffers hold exactly frameCount() frames, so this single call drains the stream.
    s->generate(out.left.data(), out.right.data(), out.left.size());
    return out;
}

std::optional<PcmBuffer> previewBuffer(MusicTrack track, double seconds) {
    auto r = render(track, seconds, 48000);
    if (!r) return std::nullopt;
    PcmBuffer b;
    b.sampleRate = 48000;
    b.channels = {std::move(r->left), std::move(r->right)};
    return b;
}

void writeTrack(MusicTrack track, const std::filesystem::path& to, double duration, double sampleRate) {
    std::string why;
    // Made before the writer, so a track that cannot be rendered creates no file.
    auto s = detail::stream(track, duration, sampleRate, &why);
    if (!s) throw VantrelError(AudioMix::kEventTrackError, "The music could not be rendered: " + why);
    try {
        FloatAudioFileWriter writer(to, sampleRate, 2);
        constexpr uint64_t kBlock = 1 << 15;
        std::vector<float> l(kBlock), r(kBlock);
        for (uint64_t done = 0; done < s->frameCount();) {
            // `generate` may not be asked for more than remains: 48000 frames are written as 32768
            // and then 15232.
            size_t n = size_t(std::min(kBlock, s->frameCount() - done));
            s->generate(l.data(), r.data(), n);
            const float* planes[2] = {l.data(), r.data()};
            writer.append(planes, n);
            done += n;
        }
        // Without this the destructor would abandon the file. It sits inside the try so that a
        // failed rename is reported like a failed write.
        writer.commit();
    } catch (const FileWriteError& e) {
        throw VantrelError(AudioMix::kEventTrackError, std::string("The music could not be written: ") + e.what());
    }
}

}  // namespace vantrel::MusicSynth
