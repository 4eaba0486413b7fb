// What a take's warnings say about a microphone that could not be opened:
// a sentence about the take, and each cause told once. Before the capture
// program starts it records the microphone in the recorder's stead and tells
// what it could not record; once it runs without it, the take goes without the
// microphone and says why, in the one sentence about a missing sound server
// when that is the cause.
#include "StoreFixture.h"

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr const char* kAdvice = "Start your sound server (PulseAudio or PipeWire), then record again.";

std::string warnLine(const std::string& message) { return "out {\"t\":\"warn\",\"msg\":\"" + message + "\"}\n"; }

}  // namespace

TEST_F(StoreTest, AMicrophoneLostOnceTheTakeBeganIsToldInOneSentenceAboutTheTake) {
    using W = RecorderStore::Warning;
    struct Case {
        const char* name;
        MicFailure failure;
        bool systemAudio;
        std::string captureLine;  // what the capture program says about the sound, if anything
        std::vector<W> warnings;
    };
    const Case cases[] = {
        {"no microphone",
         {MicFailure::Kind::noMicrophone, {}},
         true,
         {},
         {{"This take was recorded without the microphone: none was found.", {}}}},
        {"busy",
         {MicFailure::Kind::busy, {}},
         false,
         {},
         {{"This take was recorded without the microphone: it was busy.", {}}}},
        // The capture program, asked for system audio only, finds no server either.
        {"no server, system audio too",
         {MicFailure::Kind::noSoundServer, "Connection refused"},
         true,
         "no sound server answered (Connection refused) — recording without system audio",
         {{"No sound server answered (Connection refused), so this take was recorded without the microphone and "
           "system audio.",
           kAdvice}}},
        {"no server, microphone alone",
         {MicFailure::Kind::noSoundServer, "Connection refused"},
         false,
         {},
         {{"No sound server answered (Connection refused), so this take was recorded without the microphone.",
           kAdvice}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices->withMic = true;
        devices->mic->holdPrepare = true;
        devices->mic->micFailure = c.failure;
        make();
        store->setCountdown(false);
        store->setSystemAudio(c.systemAudio);
        fake.script(takeScript("2.5", c.captureLine.empty() ? "" : warnLine(c.captureLine)));
        store->start(false);
        ASSERT_TRUE(waitFor(Kind::recording));
        // The microphone went to the recorder: the capture program was not asked for it.
        ASSERT_GE(fake.log().size(), 5u);
        EXPECT_EQ(fake.log()[4], "arg 0");
        // The capture program's sentence first, then the recorder's failure.
        if (!c.captureLine.empty()) ASSERT_TRUE(pumpUntil([&] { return !store->warnings().empty(); }));
        ASSERT_TRUE(devices->mic->answerPrepare);
        devices->mic->answerPrepare();
        devices->mic->answerPrepare = nullptr;
        EXPECT_EQ(store->warnings(), c.warnings);
        stopAndWait();
        EXPECT_EQ(store->phase(), Phase::idle());
        EXPECT_EQ(store->warnings(), c.warnings) << "after the take";
        EXPECT_FALSE(metaJson().contains("mic"));
        fake.resetLog();
    }
}

TEST_F(StoreTest, AMicrophoneLostBeforeTheTakeBeganIsLeftToTheCaptureProgramsSentence) {
    devices->withMic = true;
    devices->mic->micFailure = MicFailure{MicFailure::Kind::noSoundServer, "Connection refused"};
    make();  // with the countdown: the recorder answers while it runs
    const std::string line =
        "no sound server answered (Connection refused) — recording without the microphone and system audio";
    fake.script(takeScript("2.5", warnLine(line)));
    store->start(false);
    clock.advance(3 * RecorderStore::countdownStep);
    ASSERT_TRUE(waitFor(Kind::recording));
    EXPECT_EQ(fake.log()[4], "arg 1") << "the capture program records the microphone";
    ASSERT_TRUE(pumpUntil([&] { return !store->warnings().empty(); }));
    const std::vector<RecorderStore::Warning> once = {
        {"No sound server answered (Connection refused), so this take was recorded without the microphone and "
         "system audio.",
         kAdvice}};
    EXPECT_EQ(store->warnings(), once);
    stopAndWait();
    EXPECT_EQ(store->warnings(), once);

    // The next take begins with none of it.
    devices->mic->micFailure.reset();
    store->start(false);
    EXPECT_TRUE(store->warnings().empty());
    store->cancelCountdown();
}
