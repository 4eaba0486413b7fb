// The synthetic recording: its scripted tables, its sound, what the screen
// shows at the moments the clicks and keys change it, and the folder it writes.
#include "SnapshotTestSupport.h"

#include "Platform/Media/FrameGrabber.h"
#include "Platform/Media/MovieFacts.h"

#include <nlohmann/json.hpp>

#include <cmath>

using namespace vantrel;
using namespace vantrel::test;
namespace SR = vantrel::SyntheticRecording;

// Sample i lies at i/60 s, so index 93 is 1.55 s and the last one, 719, is 11.983 s; the index
// bounds below can be read as times that way.
TEST(SyntheticRecording, PointerSamplesFollowTheScript) {
    const VantrelMeta m = SR::makeMeta();
    // t grows by adding 1/60 while it stays within 12 s: the 721st value
    // overshoots by the sum's rounding, so there are 720 samples.
    ASSERT_EQ(m.cursorPositions.size(), 720u);
    EXPECT_EQ(m.cursorPositions.front(), (CursorSample{0, 0.55, 0.62, "arrow"}));
    EXPECT_NEAR(m.cursorPositions.back().time, 11.9833, 1e-3);
    for (size_t i = 0; i < m.cursorPositions.size(); ++i) {
        // As times, the "pointer" shape holds from 187/60 = 3.12 s to 284/60 = 4.73 s, around the
        // clicks at 3.4 and 4.0 s, and "text" from 9.55 to 10.97 s, around the click at 10.1 s.
        // Both ends are inclusive.
        const std::string want = (i >= 187 && i <= 284) ? "pointer" : (i >= 573 && i <= 658) ? "text" : "arrow";
        ASSERT_EQ(m.cursorPositions[i].cursorType, want) << "sample " << i;
    }
    // Just before a click the pointer is where the click lands.
    EXPECT_NEAR(m.cursorPositions[93].x, 0.13, 1e-9);  // 1.55 s
    EXPECT_NEAR(m.cursorPositions[93].y, 0.30, 1e-9);

    EXPECT_EQ(m.clickTimestamps, (std::vector<double>{1.6, 3.4, 4.0, 7.2, 10.1}));
    ASSERT_EQ(m.clickPositions.size(), 5u);
    EXPECT_EQ(m.clickPositions[3], (ClickPoint{0.46, 0.55}));
    ASSERT_TRUE(m.keyTimestamps);
    ASSERT_EQ(m.keyTimestamps->size(), 12u);
    // The comparison is exact, so the expected time is formed with fma, which rounds once; i *
    // 0.09 + 10.4 rounds twice and may differ in the last bit. The keys run from 10.4 to 11 × 0.09
    // + 10.4 = 11.39 s.
    for (int i = 0; i < 12; ++i) EXPECT_EQ((*m.keyTimestamps)[size_t(i)], std::fma(double(i), 0.09, 10.4));
    EXPECT_EQ(m.scrollTimestamps, (std::vector<double>{8.0, 8.3, 8.6}));
}

TEST(SyntheticRecording, SoundIsSpeechLikeAndNeverClips) {
    // 516 chunks of 1024 and one of 816 make 529200 samples, which is 12 s at 44100 a second. The
    // count and the last element together show that the short chunk comes at the end.
    const auto chunks = SR::chunkSizes();
    ASSERT_EQ(chunks.size(), 517u);
    EXPECT_EQ(std::count(chunks.begin(), chunks.end(), 1024), 516);
    EXPECT_EQ(chunks.back(), 816);

    int peak = 0;
    double loudPause = 0, loudSpeech = 0;
    for (int64_t i = 0; i < SR::sampleCount; ++i) {
        const int v = std::abs(int(SR::sample(i)));
        peak = std::max(peak, v);
        const double t = double(i) / SR::sampleRate;
        // Both windows stay clear of the edges of the pause, so the change of level there counts
        // on neither side.
        if (t > 4.0 && t < 6.5) loudPause = std::max(loudPause, double(v));
        if (t > 1.0 && t < 3.5) loudSpeech = std::max(loudSpeech, double(v));
    }
    // The exact peak pins the level; the limits below are shares of it, about 574 for the pause
    // and 9190 for the speech.
    EXPECT_EQ(peak, 11487);
    // The speech pauses from about 3.9 to 6.6 s at 4 % of its level.
    EXPECT_LT(loudPause, 0.05 * 11487);
    EXPECT_GT(loudSpeech, 0.8 * 11487);
}

TEST(SyntheticRecording, ScreenReactsAtTheScriptedMoments) {
    // One image serves all the probes, so drawScreen has to paint over what the moment before
    // left: row 0 is grey at 1.6 s and must be white at 1.7 s.
    QImage frame(SR::screenWidth, SR::screenHeight, QImage::Format_RGB32);
    struct Probe {
        double t;
        int x, y;
        QRgb want;
        const char* what;
    };
    // At the very time of a click (1.6 and 7.2 s) the old state still shows. The press at 3.4 s is
    // still down 0.3 s later and up again 0.4 s later. At 10.9 s six of the twelve key times, 10.4
    // to 10.85 s, have passed, which fits half the text.
    const Probe probes[] = {
        {1.6, 250, 207, 0xEEF0F4, "row 0 still selected at the click"},
        {1.7, 250, 255, 0xEEF0F4, "row 1 selected after it"},
        {1.7, 250, 207, 0xFFFFFF, "row 0 no longer selected"},
        {3.39, 1080, 115, 0x111111, "button before the press"},
        {3.7, 1080, 115, 0x2B2F36, "button still pressed"},
        {3.8, 1080, 115, 0x111111, "button released"},
        {4.3, 1080, 115, 0x2B2F36, "pressed again"},
        {6.0, 1042, 300, 0xF59E0B, "first status still amber"},
        {6.1, 1042, 300, 0x22C55E, "then green"},
        {7.2, 400, 470, 0xFFFFFF, "fourth row not selected at the click"},
        {7.3, 400, 470, 0xEEF4FF, "selected after it"},
        {10.4, 700, 761, 0xC4C8D0, "placeholder while no key was pressed"},
        {10.4, 800, 761, 0xFFFFFF, "placeholder ends at 160"},
        {10.9, 815, 761, 0x2A2F37, "half the text at 10.9 s"},
        {10.9, 826, 761, 0xFFFFFF, "not beyond 216"},
        {11.4, 1030, 761, 0x2A2F37, "all of it from 11.4 s"},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        SR::drawScreen(frame, p.t);
        EXPECT_EQ(frame.pixel(p.x, p.y) & 0xFFFFFF, p.want) << std::hex << frame.pixel(p.x, p.y);
    }
    QImage cam(SR::webcamWidth, SR::webcamHeight, QImage::Format_RGB32);
    SR::drawWebcam(cam, 0);
    EXPECT_EQ(cam.pixel(240, 160) & 0xFFFFFF, 0xC68B59u);  // the face
}

TEST(SyntheticRecording, WritesTheFolder) {
    TempDir dir;
    const auto folder = dir / "20261012-094100";
    std::filesystem::create_directories(folder);
    // This text is no movie, so the facts read below can only come from a file that make wrote in
    // its place. The notes beside it must survive: make may not clear the folder.
    std::ofstream(folder / "screen.mov") << "an older movie";
    std::ofstream(folder / "notes.txt") << "kept";
    const Session s = SR::make(folder);

    EXPECT_EQ(s.directory, folder);
    // Dated as every opening of the folder dates it: by the start its name records.
    EXPECT_EQ(s.date, Session::Clock::from_time_t(1791798060));  // 12 Oct 2026, 09:41 UTC
    EXPECT_EQ(s.date, Session::load(folder)->date);
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
    const auto screen = readMovieFacts(folder / "screen.mov", true);
    ASSERT_TRUE(screen) << screen.error().message;
    EXPECT_EQ(screen.value().videoPackets, 360);
    EXPECT_EQ(screen.value().width, 1440);
    EXPECT_EQ(screen.value().audioStreams, 1);
    EXPECT_NEAR(screen.value().duration, 12, 0.1);
    const auto cam = readMovieFacts(folder / "webcam.mov", true);
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam.value().videoPackets, 360);
    EXPECT_EQ(cam.value().audioStreams, 0);
    EXPECT_EQ(cam.value().width, 480);

    // The movie shows what the painter drew: the pressed button at 3.7 s.
    auto grabber = FrameGrabber::open((folder / "screen.mov").string());
    ASSERT_TRUE(grabber);
    const auto frame = grabber.value()->frameAt(3.7);
    ASSERT_TRUE(frame);
    const QColor button = frame->image.pixelColor(1080, 115);
    // Encoding shifts colours a little, hence the tolerance of 6. It stays well below the step
    // from the idle button, 0x11, to the pressed one: 26 levels in red and 37 in blue.
    EXPECT_NEAR(button.red(), 0x2B, 6);
    EXPECT_NEAR(button.blue(), 0x36, 6);

    std::ifstream in(folder / VantrelMeta::fileName);
    const auto json = nlohmann::json::parse(in);
    // The microphone's key is left out altogether, while a zero offset and an empty list are
    // written. Reading the file back must give the description that make returned.
    EXPECT_FALSE(json.contains("mic"));
    EXPECT_EQ(json.at("webcamOffset"), 0);
    EXPECT_EQ(json.at("zoomTimestamps"), nlohmann::json::array());
    EXPECT_EQ(VantrelMeta::fromJson(json), s.meta);
}
