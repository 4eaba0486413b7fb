/*
 * Covers music that comes from files and the track functions on top of it. The loop tests feed
 * made-up samples to loopedMusic and compute the expected mix by hand; the others place files in
 * temporary folders, point environment variables at them, and then ask BundledMusic for a path or
 * MusicSynth for samples or a written file. Environment variables belong to the whole process, so
 * the tests put back or unset what they change before they end.
 */
#include "Audio/MusicSynth.h"

#include "Audio/FloatAudioFile.h"
#include "AudioTestSupport.h"
#include "Platform/Base/VantrelError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

using namespace vantrel;
using namespace vantrel::test;

namespace {

StereoSamples generate(vantrel::detail::MusicStream& s) {
    StereoSamples out;
    out.left.resize(s.frameCount());
    out.right.resize(s.frameCount());
    s.generate(out.left.data(), out.right.data(), out.left.size());
    return out;
}

// Fails both when nothing is thrown and when the code differs. Another exception type is not
// caught here and reaches the test framework, which fails the test.
void expectCode61(auto&& fn) {
    try {
        fn();
        ADD_FAILURE() << "no error";
    } catch (const VantrelError& e) {
        EXPECT_EQ(e.code(), 61);
    }
}

}  // namespace

TEST(BundledMusic, LoopsWithAnOverlapAndFadesTheEnd) {
    // 40 s of music at a 1 kHz rate rendered for 100 s: overlap 3 s, passes at
    // 0, 37 and 74 s; the incoming pass fades in while the previous plays on.
    const double r = 1000;
    StereoSamples src;
    // The slow ramp gives each frame its own value, so a shifted pass shows, and the opposite
    // signs tell left from right.
    for (int i = 0; i < 40000; ++i) {
        src.left.push_back(float(0.1 + 1e-6 * i));
        src.right.push_back(float(-0.1 - 1e-6 * i));
    }
    auto out = generate(*vantrel::detail::loopedMusic(src, 100000, r));
    ASSERT_EQ(out.left.size(), 100000u);
    // The fade-in gain is a quarter sine wave: 0 at the first frame, about 0.707 at 1500 and 1 at
    // 3000.
    auto g = [](int i) { return std::sin(double(i) / 3000 * M_PI / 2); };
    EXPECT_EQ(out.left[36999], src.left[36999]);
    for (int pass : {1, 2})
        for (int i : {0, 1, 1500, 2999, 3000, 10000}) {
            // For pass 1 and i = 1500, j is 38500: the new pass adds 0.1015 * 0.707 to the old
            // one's 0.1385, about 0.2103. The old pass keeps its full level until its 40000 frames
            // run out, so the overlap is not a crossfade.
            int j = pass * 37000 + i;
            float expect = float(src.left[i] * g(i > 2999 ? 3000 : i));
            if (i < 3000) expect = float(src.left[i] * g(i)) + src.left[37000 + i];
            EXPECT_NEAR(out.left[j], expect, 1e-6) << pass << " " << i;
        }
    // End fade over the last 1.5 s: the very last frame is 0, k/n before it.
    EXPECT_EQ(out.left[99999], 0.0f);
    // Frame 99249 is 750 frames before the last, so its gain is 750 / 1500. The pass that began at
    // 74000 plays its source frame 25249 there.
    EXPECT_NEAR(out.right[99999 - 750], src.right[(99999 - 750) - 74000] * 0.5f, 1e-6);
    EXPECT_EQ(out.left[98499], float(src.left[98499 - 74000]));

    // A 2 s piece loops with a quarter of it (0.5 s) as overlap.
    StereoSamples two{std::vector<float>(2000, 0.5f), std::vector<float>(2000, 0.5f)};
    auto looped = generate(*vantrel::detail::loopedMusic(two, 5000, r));
    EXPECT_FLOAT_EQ(looped.left[1499], 0.5f);
    // The second pass starts at frame 1500, so 1750 is halfway through the 500-frame overlap: 0.5
    // + 0.5 * 0.707, about 0.854.
    EXPECT_FLOAT_EQ(looped.left[1750], float(0.5 + 0.5 * std::sin(250.0 / 500 * M_PI / 2)));
    EXPECT_FLOAT_EQ(looped.left[2100], 0.5f);

    // Longer music is cut; 30 s rendered for 20 s keeps the first 18.5 s as is.
    StereoSamples thirty{std::vector<float>(30000, 0.25f), std::vector<float>(30000, 0.25f)};
    auto cut = generate(*vantrel::detail::loopedMusic(thirty, 20000, r));
    ASSERT_EQ(cut.left.size(), 20000u);
    EXPECT_EQ(cut.left[18499], 0.25f);
    EXPECT_FLOAT_EQ(cut.left[19000], 0.25f * 999 / 1500);
}

TEST(BundledMusic, DecodesAGeneratedFileAndLoopsItInTime) {
    // A 40 s file, silent but for a 440 Hz burst at 3.5-3.7 s, rendered for
    // 100 s: the burst comes back at 40.5 s and 77.5 s.
    TempDir dir;
    std::vector<float> s(40 * 48000, 0.0f);
    auto burst = sine(440, 0.5, 48000, 9600);
    std::copy(burst.begin(), burst.end(), s.begin() + 168000);
    writeWav(dir / "src.wav", 48000, {s});
    ASSERT_TRUE(
        ffmpeg("-i '" + (dir / "src.wav").string() + "' -c:a aac -b:a 128k '" + (dir / "beach.m4a").string() + "'"));
    MusicDirEnv env(dir.path());
    auto out = MusicSynth::render(MusicTrack::beach, 100, 48000);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->left.size(), 4800000u);
    for (double at : {3.5, 40.5, 77.5}) {
        size_t i = size_t(at * 48000);
        // A sine of amplitude 0.5 has a mean square of 0.125, which is -9.03 dB. The windows stay
        // 480 frames or more away from the burst's edges, where lossy coding smears the sound.
        EXPECT_NEAR(rmsDb(out->left, i + 480, i + 9000), -9.03, 0.5) << at;
        EXPECT_LT(rmsDb(out->left, i - 9600, i - 480), -60) << at;
        EXPECT_EQ(out->left, out->right);
    }
}

TEST(BundledMusic, LookupOrderResourceFolderFirst) {
    TempDir dir;
    // The process id keeps test processes that run side by side from finding each other's file in
    // the resource folder, which they may share.
    const std::string stem = "order-check-" + std::to_string(::getpid());
    MusicDirEnv env(dir.path());
    EXPECT_FALSE(BundledMusic::url(stem));
    std::ofstream(dir / (stem + ".m4a")) << "x";
    EXPECT_EQ(BundledMusic::url(stem), dir / (stem + ".m4a"));
    fs::path resources = BundledMusic::resourceFolder();
    fs::create_directories(resources);
    std::ofstream(resources / (stem + ".m4a")) << "x";
    EXPECT_EQ(BundledMusic::url(stem), resources / (stem + ".m4a"));
    // The resource folder outlives the test and is searched first, so a file left there would make
    // the last check fail.
    fs::remove(resources / (stem + ".m4a"));
    unsetenv("VANTREL_MUSIC_DIR");
    EXPECT_FALSE(BundledMusic::url(stem));
}

TEST(BundledMusic, TheUsersAndTheSystemsDataFoldersFollowTheTestFolder) {
    // The variables as they were, given back at the end.
    struct Saved {
        std::string name;
        // Empty when the variable was not set, so that the destructor can tell that from a
        // variable set to an empty text.
        std::optional<std::string> value;
        explicit Saved(std::string n) : name(std::move(n)) {
            if (const char* v = std::getenv(name.c_str())) value = v;
        }
        ~Saved() {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    };
    const Saved saved[] = {Saved("HOME"), Saved("XDG_DATA_HOME"), Saved("XDG_DATA_DIRS"), Saved("VANTREL_MUSIC_DIR")};
    TempDir dir;
    const std::string stem = "data-folders-" + std::to_string(::getpid());
    const fs::path home = dir / "home", data = dir / "data", testFolder = dir / "tests";
    const fs::path first = dir / "system1", second = dir / "system2";
    auto place = [&](const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / (stem + ".m4a")) << "x";
        return folder / (stem + ".m4a");
    };
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("VANTREL_MUSIC_DIR");
    // Empty and relative entries count for nothing.
    setenv("XDG_DATA_DIRS", (":" + first.string() + ":relative/share::" + second.string() + ":").c_str(), 1);
    EXPECT_EQ(BundledMusic::userFolder(), home / ".local/share/vantrel/music");
    EXPECT_FALSE(BundledMusic::url(stem));

    struct Step {
        const char* what;
        std::function<fs::path()> change;  // gives the file that is found after it
    };
    // Steps build on one another: files placed earlier stay, so each new file must win over those
    // before it. The order therefore runs from the lowest rank to the highest.
    const Step steps[] = {
        {"a system data folder", [&] { return place(second / "vantrel/music"); }},
        {"an earlier system data folder", [&] { return place(first / "vantrel/music"); }},
        {"the user's data folder by default", [&] { return place(home / ".local/share/vantrel/music"); }},
        {"a relative XDG_DATA_HOME counts for nothing",
         [&] {
             setenv("XDG_DATA_HOME", "relative/share", 1);
             return home / ".local/share/vantrel/music" / (stem + ".m4a");
         }},
        {"the user's XDG_DATA_HOME",
         [&] {
             setenv("XDG_DATA_HOME", data.c_str(), 1);
             EXPECT_EQ(BundledMusic::userFolder(), data / "vantrel/music");
             return place(data / "vantrel/music");
         }},
        {"the test folder comes first",
         [&] {
             setenv("VANTREL_MUSIC_DIR", testFolder.c_str(), 1);
             return place(testFolder);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const fs::path expected = step.change();
        EXPECT_EQ(BundledMusic::url(stem), expected);
    }
    // Without XDG_DATA_DIRS the system's folders are /usr/local/share and /usr/share.
    unsetenv("XDG_DATA_DIRS");
    const auto folders = BundledMusic::folders();
    // Just the last two entries are compared, since the user's and the test's folders come before
    // the system's.
    EXPECT_EQ(std::vector<fs::path>(folders.end() - 2, folders.end()),
              (std::vector<fs::path>{"/usr/local/share/vantrel/music", "/usr/share/vantrel/music"}));
}

TEST(MusicTracks, MissingNoneAndCorruptTracksRenderNothingAndWriteCode61) {
    TempDir dir;
    MusicDirEnv env(dir.path());
    std::ofstream(dir / "figaro.m4a") << "not audio at all";
    auto target = dir / "music.caf";
    std::ofstream(target) << "previous";
    // The three fail in different ways: none stands for no music, figaro has a file that cannot be
    // decoded, and nocturne has no file in the test folder.
    for (MusicTrack t : {MusicTrack::none, MusicTrack::figaro, MusicTrack::nocturne}) {
        EXPECT_FALSE(MusicSynth::render(t, 5, 48000)) << rawValue(t);
        EXPECT_FALSE(MusicSynth::previewBuffer(t, 1)) << rawValue(t);
        expectCode61([&] { MusicSynth::writeTrack(t, target, 5, 48000); });
    }
    std::string kept;
    std::getline(std::ifstream(target), kept);
    EXPECT_EQ(kept, "previous");  // a failed render leaves the old file alone
}

TEST(MusicTracks, SynthesisedTrackFileMatchesTheRender) {
    TempDir dir;
    auto zero = MusicSynth::render(MusicTrack::oceanWash, 0, 48000);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->left.size(), 1u);
    auto preview = MusicSynth::previewBuffer(MusicTrack::pianoKeys, 0.5);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->sampleRate, 48000);
    EXPECT_EQ(preview->channels.size(), 2u);
    EXPECT_EQ(preview->frameLength(), 24000u);

    auto rendered = MusicSynth::render(MusicTrack::nightDrive, 3.3, 44100);
    MusicSynth::writeTrack(MusicTrack::nightDrive, dir / "m.caf", 3.3, 44100);
    FloatAudioFileReader r(dir / "m.caf");
    EXPECT_EQ(r.sampleRate(), 44100);
    std::vector<std::vector<float>> all;
    // The limit of 1048576 frames exceeds the 145530 of 3.3 s at 44.1 kHz, so one read should
    // return the whole file. Equal floats afterwards show that writing loses no precision.
    ASSERT_EQ(r.read(all, 1 << 20), rendered->left.size());
    EXPECT_EQ(all[0], rendered->left);
    EXPECT_EQ(all[1], rendered->right);
}
