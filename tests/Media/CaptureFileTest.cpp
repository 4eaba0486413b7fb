// The microphone's file as a crash leaves it and as a stop finishes it: the
// recording file copied in the middle of a take still finishes into a file
// that plays what was recorded up to then, at the same times as the file a
// stop finishes.
#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/CaptureFile.h"
#include "Platform/Media/MicFileWriter.h"

#include "../Support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = MicFileWriter::kSampleRate;
constexpr double kBurstAt = 0.5;

// The whole file as mono samples, and where its burst of sound begins.
struct Heard {
    double duration = 0;
    double onset = -1;
};
Heard hear(const fs::path& file) {
    auto decoder = AudioDecoder::open(file.string(), AudioFormat{kRate, 1});
    EXPECT_TRUE(decoder.ok()) << file;
    if (!decoder.ok()) return {};
    std::vector<float> all;
    for (std::vector<float> chunk; !(chunk = (*decoder)->read(4096)).empty();)
        all.insert(all.end(), chunk.begin(), chunk.end());
    Heard h;
    h.duration = double(all.size()) / kRate;
    for (size_t i = 0; i < all.size(); ++i)
        if (std::abs(all[i]) > 0.2) {
            h.onset = double(i) / kRate;
            break;
        }
    return h;
}

TEST(CaptureFile, AMicrophoneFileCutOffMidTakeFinishesLikeAStoppedOne) {
    TempDir dir, crashed;
    const fs::path file = fs::path(dir.path()) / "mic.m4a";
    auto writer = MicFileWriter::create(file);
    ASSERT_TRUE(writer);
    // Silence, a burst at half a second, silence: 2.6 seconds in chunks of 10 ms.
    std::vector<float> chunk(kRate / 100);
    for (int n = 0; n < 260; ++n) {
        for (size_t i = 0; i < chunk.size(); ++i) {
            const double t = double(n) / 100 + double(i) / kRate;
            chunk[i] = t >= kBurstAt && t < kBurstAt + 0.1 ? float(0.8 * std::sin(2 * M_PI * 1000 * t)) : 0.0f;
        }
        ASSERT_TRUE(writer->write(chunk.data(), chunk.size()));
        // What is on the disk at 1.6 s, as a crash would leave it.
        if (n == 160)
            fs::copy_file(CaptureFile::partialOf(file), CaptureFile::partialOf(fs::path(crashed.path()) / "mic.m4a"));
    }
    ASSERT_TRUE(writer->finish());
    EXPECT_FALSE(fs::exists(CaptureFile::partialOf(file)));
    const Heard stopped = hear(file);
    EXPECT_NEAR(stopped.duration, 2.6, 0.03);
    EXPECT_NEAR(stopped.onset, kBurstAt, 0.002) << "the encoder's lead-in is not played";

    const fs::path recovered = fs::path(crashed.path()) / "mic.m4a";
    ASSERT_EQ(CaptureFile::finish(recovered), "");
    EXPECT_FALSE(fs::exists(CaptureFile::partialOf(recovered)));
    const Heard cut = hear(recovered);
    EXPECT_GE(cut.duration, 1.0) << "no more than the last half second is lost";
    EXPECT_LE(cut.duration, 1.61);
    EXPECT_NEAR(cut.onset, kBurstAt, 0.002) << "the same times as the stopped file";
}

TEST(CaptureFile, ARecordingThatReachedTheDiskInNoFragmentIsLeftAsItWas) {
    TempDir dir;
    const fs::path file = fs::path(dir.path()) / "webcam.mov";
    // Nothing recorded, or a header alone: nothing to finish.
    EXPECT_NE(CaptureFile::finish(file), "");
    EXPECT_FALSE(fs::exists(file));
    auto writer = MicFileWriter::create(fs::path(dir.path()) / "mic.m4a");
    ASSERT_TRUE(writer);
    std::vector<float> tenth(kRate / 10, 0.1f);
    ASSERT_TRUE(writer->write(tenth.data(), tenth.size()));
    const fs::path early = fs::path(dir.path()) / "early.m4a";
    fs::copy_file(CaptureFile::partialOf(fs::path(dir.path()) / "mic.m4a"), CaptureFile::partialOf(early));
    EXPECT_NE(CaptureFile::finish(early), "");
    EXPECT_FALSE(fs::exists(early));
    EXPECT_TRUE(fs::exists(CaptureFile::partialOf(early))) << "what was recorded stays";
}

}  // namespace
