#include "AI/ScreenMotion.h"
#include "Platform/Media/KeyFrameSampler.h"

#include "Support/RunCommand.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vantrel {
namespace {

using test::run;
using test::TempDir;

// Movies made once for the suite: a key frame every second, as the capture
// program writes them, or one every ten seconds.
class ScreenMotionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        const std::string ff = "ffmpeg -nostdin -hide_banner -loglevel error -y ";
        const std::string x264 = " -c:v libx264 -preset ultrafast -pix_fmt yuv420p ";
        // A grey screen that never changes.
        run(ff + "-f lavfi -i color=c=gray:s=320x180:r=10 -t 10" + x264 + "-g 10 " + dir_->file("static.mp4"));
        // Black and white swapping every second; a 10.02 s and a sparse-key copy.
        const std::string flip =
            "-f lavfi -i \"color=c=black:s=320x180:r=50,geq=lum='if(mod(floor(T),2),235,16)':"
            "cb=128:cr=128\" ";
        run(ff + flip + "-t 10.02" + x264 + "-g 50 " + dir_->file("flip.mp4"));
        run(ff + flip + "-t 10" + x264 + "-g 500 " + dir_->file("sparse.mp4"));
        // Over a minute of swapping, small: samples fall in more than one chunk of work.
        run(ff +
            "-f lavfi -i \"color=c=black:s=64x36:r=10,geq=lum='if(mod(floor(T),2),235,16)':cb=128:cr=128\" "
            "-t 70" +
            x264 + "-g 10 " + dir_->file("long-flip.mp4"));
        std::ofstream(dir_->file("garbage.mp4")) << std::string(4096, 'x');
        std::ofstream(dir_->file("empty.mp4"));
    }
    static void TearDownTestSuite() { delete dir_; }
    static std::string file(const char* name) { return dir_->file(name); }
    static TempDir* dir_;
};
TempDir* ScreenMotionTest::dir_ = nullptr;

TEST_F(ScreenMotionTest, StaticScreenIsStill) {
    auto motion = ScreenMotion::measure(file("static.mp4"), 10.0);
    ASSERT_TRUE(motion);
    ASSERT_EQ(motion->perSecond.size(), 10u);
    for (float v : motion->perSecond) EXPECT_LT(v, 0.5f);
    EXPECT_EQ(motion->movingShare(), 0.0);
}

TEST_F(ScreenMotionTest, ChangingScreenAndEntryCounts) {
    for (int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        auto motion = ScreenMotion::measure(file("flip.mp4"), 10.02, workers);
        ASSERT_TRUE(motion);
        // 10.02 s: eleven samples, the last just inside the video (9.97 s,
        // where the key frame of 10 s lies within reach).
        ASSERT_EQ(motion->perSecond.size(), 11u);
        EXPECT_EQ(motion->perSecond[0], 0.0f);
        for (size_t i = 1; i < 11; ++i) EXPECT_GT(motion->perSecond[i], 200.0f) << i;
        EXPECT_NEAR(motion->movingShare(), 10.0 / 11.0, 1e-9);
    }
    auto shortOne = ScreenMotion::measure(file("flip.mp4"), 0.3);
    ASSERT_TRUE(shortOne);
    EXPECT_EQ(shortOne->perSecond, std::vector<float>{0.0f});
    EXPECT_FALSE(ScreenMotion::measure(file("flip.mp4"), 0));
    EXPECT_FALSE(ScreenMotion::measure(file("flip.mp4"), -1));
    // Work is spread over chunks of seconds; the seams must not show: the
    // first second of each chunk is measured against the last of the one before.
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        auto longer = ScreenMotion::measure(file("long-flip.mp4"), 70, workers);
        ASSERT_TRUE(longer);
        ASSERT_EQ(longer->perSecond.size(), 70u);
        EXPECT_EQ(longer->perSecond[0], 0.0f);
        for (size_t i = 1; i < 70; ++i) EXPECT_GT(longer->perSecond[i], 200.0f) << i;
    }
}

TEST_F(ScreenMotionTest, KeyFramesOnlyWhenTheyLieClose) {
    // One decode per sample on a movie with a key frame every second.
    auto sampler = KeyFrameSampler::open(file("flip.mp4"));
    ASSERT_TRUE(sampler.ok());
    for (int i = 0; i < 10; ++i) {
        auto picture = sampler.value()->pictureNear(i, 0.4);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 64);
        EXPECT_EQ(picture->height, 36);
        EXPECT_EQ(picture->pixels.size(), 64u * 36u);
        EXPECT_NEAR(picture->pixels[100], i % 2 ? 255 : 0, 2);
    }
    EXPECT_EQ(sampler.value()->stats().keyFrameDecodes, 10);
    EXPECT_EQ(sampler.value()->stats().decodedFrames, 10);

    // Key frames ten seconds apart: the frames are decoded from the one before.
    auto motion = ScreenMotion::measure(file("sparse.mp4"), 10.0);
    ASSERT_TRUE(motion);
    ASSERT_EQ(motion->perSecond.size(), 10u);
    for (size_t i = 1; i < 10; ++i) EXPECT_GT(motion->perSecond[i], 200.0f) << i;
}

TEST_F(ScreenMotionTest, UnreadableVideosGiveZeros) {
    for (const char* name : {"garbage.mp4", "empty.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        auto motion = ScreenMotion::measure(file(name), 5.5);
        ASSERT_TRUE(motion);
        EXPECT_EQ(motion->perSecond, std::vector<float>(6, 0.0f));
    }
}

TEST(ScreenMotion, ScenesShareAndJson) {
    const ScreenMotion m{{0, 2, 1.2f, 5}};
    EXPECT_EQ(m.sceneChanges(1.2f), (std::vector<double>{1.0, 3.0}));
    EXPECT_DOUBLE_EQ(m.movingShare(), 0.5);
    EXPECT_EQ(ScreenMotion{}.movingShare(), 0.0);
    const Json j = m;
    EXPECT_EQ(j.dump(), R"({"perSecond":[0.0,2.0,1.2,5.0]})");
    EXPECT_EQ(j.get<ScreenMotion>(), m);
    EXPECT_THROW(Json::parse("{}").get<ScreenMotion>(), std::exception);
    EXPECT_THROW(Json::parse(R"({"perSecond":[1,"x"]})").get<ScreenMotion>(), std::exception);
}

}  // namespace
}  // namespace vantrel
