/*
 * Checks the recorder's text interfaces and its clock without starting the recorder: command lines
 * going in, JSON lines coming out, sound warnings and the conversion of times. The pure functions
 * are mostly run over tables of input and expected result, so a new case is usually one more row.
 * The command reader and the line writer are run over real pipes, with a second thread at the
 * other end because a pipe holds only a limited amount before a write blocks. In both pipe tests,
 * closing the write end is what tells the reading side that the input is over.
 */
#include "recorder/CommandReader.h"
#include "recorder/JsonText.h"
#include "recorder/ProtocolWriter.h"
#include "recorder/SoundWarning.h"
#include "recorder/TakeClock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>
#include <unistd.h>

using namespace vantrel;

// The match is a case-sensitive prefix test at column zero: "stopped" counts as stop, while "zoo"
// is too short and " stop" starts with a space.
TEST(CommandReader, RecognisesCommandsByTheStartOfTheLine) {
    struct Case {
        const char* line;
        Command command;
    };
    const Case cases[] = {
        {"zoom", Command::zoom},   {"zoo", Command::none},  {"zoomzoom please", Command::zoom},
        {"pause", Command::pause}, {"paus", Command::none}, {"resumeX", Command::resume},
        {"resum", Command::none},  {"stop", Command::stop}, {"stopped", Command::stop},
        {" stop", Command::none},  {"STOP", Command::none}, {"", Command::none},
    };
    for (const auto& c : cases) EXPECT_EQ(parseCommand(c.line), c.command) << '"' << c.line << '"';
}

namespace {
// Feeds `input` through a pipe to the reader and returns the commands it handed on.
std::vector<Command> readAll(const std::string& input) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // Writing on this thread would deadlock on the 100 000-byte inputs: the pipe would fill before
    // readCommands had started to drain it.
    std::thread writer([&] {
        size_t off = 0;
        while (off < input.size()) {
            // A pipe may accept only part of the data, so the loop goes on from the first byte not
            // yet written.
            const ssize_t n = write(fds[1], input.data() + off, input.size() - off);
            if (n <= 0) break;
            off += size_t(n);
        }
        // Without this close, input that has no stop command would leave readCommands waiting for
        // more data.
        close(fds[1]);
    });
    std::vector<Command> got;
    readCommands(fds[0], [&](Command c) { got.push_back(c); });
    close(fds[0]);  // the writer may still be blocked after a stop
    // The thread uses this function's locals by reference, so it has to end before they go out of
    // scope.
    writer.join();
    return got;
}
}  // namespace

TEST(CommandReader, ReadsWholeLinesAndStopsAtStopOrEndOfInput) {
    using C = Command;
    // A 100 000-character line that starts with zoom and holds command words
    // further on is one zoom, never several commands.
    std::string longLine = "zoom";
    while (longLine.size() < 100000) longLine += " stop pause resume zoom";
    std::string filler(100000, 'x');
    // A step of 257 moves the word one place further in each 256-byte block, and the 388 copies
    // cover every offset in such a block. A reader that took a later chunk of a long line for a
    // new line would report a stop here.
    for (size_t i = 300; i + 4 < filler.size(); i += 257) filler.replace(i, 4, "stop");

    struct Case {
        std::string input;
        std::vector<C> want;
    };
    const Case cases[] = {
        {"zoom\npause\nresume\nstop\nzoom\n", {C::zoom, C::pause, C::resume, C::stop}},
        {"zoo\npaus\nresumeX\n", {C::resume, C::stop}},  // end of input stops
        {longLine + "\n", {C::zoom, C::stop}},
        {filler + "\nzoom\n", {C::zoom, C::stop}},
        {"pause", {C::pause, C::stop}},  // last line without a line feed
        {"", {C::stop}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(c.input), c.want) << c.input.substr(0, 40);
}

TEST(Protocol, ErrorTextsStayOneValidJsonLine) {
    const std::string texts[] = {
        "plain",
        "a \"quoted\" name",
        "back\\slash and\nnew line\r\ttab",
        std::string("nul\0byte", 8),
        "bad utf-8 \xff\xfe and \xc3\x28 and good \xc3\xa9",
        "\x7f\x1b[31m",
    };
    for (const auto& t : texts) {
        // The warning carries a prefix before the text, which is why the message is compared by
        // its ending below.
        for (const std::string& line : {ProtocolLines::error(t), ProtocolLines::warn("resume: " + t)}) {
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            nlohmann::json j;
            ASSERT_NO_THROW(j = nlohmann::json::parse(line)) << line;
            // Texts with broken UTF-8 need only parse, since their bytes cannot come back
            // unchanged. This also skips the valid \xc3\xa9 in the mixed text, so it is checked
            // alone after the loop.
            if (t.find('\xff') == std::string::npos && t.find('\xc3') == std::string::npos) {
                EXPECT_TRUE(j["msg"].get<std::string>().ends_with(t)) << line;
            }
        }
    }
    EXPECT_EQ(nlohmann::json::parse(ProtocolLines::error("\xc3\xa9"))["msg"], "\xc3\xa9");
}

TEST(Protocol, LinesHaveTheirExactText) {
    EXPECT_EQ(ProtocolLines::ready(), R"({"t":"ready"})");
    // The start time has six decimals, other times three and positions four, so 1.23456 becomes
    // 1.235 and 0.5 becomes 0.5000.
    EXPECT_EQ(ProtocolLines::started(12345.6789), R"({"t":"started","t0":12345.678900})");
    EXPECT_EQ(ProtocolLines::pointer("c", 1.23456, 0.5, 1, "text"),
              R"({"t":"c","time":1.235,"x":0.5000,"y":1.0000,"cursor":"text"})");
    EXPECT_EQ(ProtocolLines::zoom(2), R"({"t":"z","time":2.000})");
    EXPECT_EQ(ProtocolLines::key(-0.2), R"({"t":"k","time":0.000})");  // never negative
    // A tiny value must not switch to exponent notation; it rounds to 0.000.
    EXPECT_EQ(ProtocolLines::pause(1e-9), R"({"t":"p","time":0.000})");
    EXPECT_EQ(ProtocolLines::stopped(3.0004, 1280, 720, 10, 2, 5),
              R"({"t":"stopped","duration":3.000,"width":1280,"height":720,"moves":10,"clicks":2,"keys":5})");
    // JSON has no NaN, so it is written as zero. The next value checks that 21 digits before the
    // point come out whole.
    EXPECT_EQ(fixedNumber(std::nan(""), 3), "0.000");
    EXPECT_EQ(fixedNumber(1e20, 3), "100000000000000000000.000");
}

TEST(Protocol, LinesFromManyThreadsNeverInterleave) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string received;
    // The four threads send about 3.2 MB, far more than a pipe holds, so reading must go on while
    // they write.
    std::thread reader([&] {
        char buf[65536];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) received.append(buf, size_t(n));
    });
    {
        ProtocolWriter writer(fds[1]);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                // Each thread repeats its own letter, at lengths of 100, 1100, 2100 and 3100, so
                // mixed lines are easy to recognise.
                for (int i = 0; i < 500; ++i) writer.warn(std::string(size_t(100 + t * 1000), char('a' + t)));
            });
        for (auto& th : threads) th.join();
    }
    // The reader's loop ends once this end is closed; after the join, the received text can be
    // read here without a lock.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    size_t lines = 0;
    for (size_t pos = 0; pos < received.size();) {
        const size_t end = received.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        ASSERT_NO_THROW(nlohmann::json::parse(received.substr(pos, end - pos)));
        pos = end + 1;
        ++lines;
    }
    // Four threads with 500 lines each; a lost line would pass the parsing above but fail this
    // count.
    EXPECT_EQ(lines, 2000u);
}

// What the start says about sound asked for and not recorded: never a claim of
// sound the movie lacks, and the long-standing microphone line only where
// system audio runs without the microphone.
TEST(Protocol, SoundWarningsNameWhatIsMissing) {
    using R = AudioCapture::Result;
    const R noServer{.serverError = "Connection refused"};
    struct Case {
        const char* name;
        bool sys, mic;
        R result;
        std::string warning;
    };
    // An empty error text is shown as "unknown". When both sources fail, the microphone's error is
    // the one quoted and "Timeout" is dropped.
    const Case cases[] = {
        {"nothing asked", false, false, {}, ""},
        {"all runs", true, true, {.serverReached = true, .systemAudio = true, .microphone = true}, ""},
        {"no server, both", true, true, noServer,
         "no sound server answered (Connection refused) — recording without the microphone and system audio"},
        {"no server, system audio", true, false, noServer,
         "no sound server answered (Connection refused) — recording without system audio"},
        {"no server, microphone", false, true, noServer,
         "no sound server answered (Connection refused) — recording without the microphone"},
        {"microphone lost beside system audio",
         true,
         true,
         {.serverReached = true, .systemAudio = true, .microphoneError = "No such entity"},
         kMicrophoneWarning},
        {"microphone alone lost",
         false,
         true,
         {.serverReached = true, .microphoneError = "No such entity"},
         "microphone unavailable (No such entity) — recording without sound"},
        {"system audio lost beside the microphone",
         true,
         true,
         {.serverReached = true, .microphone = true, .systemAudioError = "Timeout"},
         "system audio unavailable (Timeout) — recording the microphone only"},
        {"system audio alone lost",
         true,
         false,
         {.serverReached = true, .systemAudioError = ""},
         "system audio unavailable (unknown) — recording without sound"},
        {"both lost",
         true,
         true,
         {.serverReached = true, .systemAudioError = "Timeout", .microphoneError = "No such entity"},
         "microphone and system audio unavailable (No such entity) — recording without sound"},
    };
    for (const auto& c : cases) EXPECT_EQ(soundWarning(c.sys, c.mic, c.result), c.warning) << c.name;
}

TEST(TakeClock, TakeTimeIsNeverNegativeAndZeroBeforeTheStart) {
    TakeClock clock;
    EXPECT_EQ(clock.takeTime(100), 0);
    EXPECT_FALSE(clock.accepting());
    clock.setT0(50);
    EXPECT_DOUBLE_EQ(clock.takeTime(52.5), 2.5);
    // A time one second before the start is clamped to zero instead of giving -1.
    EXPECT_EQ(clock.takeTime(49), 0);
    EXPECT_TRUE(clock.accepting());
    clock.setPaused(true);
    EXPECT_FALSE(clock.accepting());

    // X server timestamps: the low 32 bits of the monotonic clock in milliseconds.
    const double now = 5000000.250;  // beyond 2^32 ms
    // 5 000 000 210 ms does not fit in 32 bits and is cut to 705 032 914, so the lost high part
    // has to be recovered from the current time.
    const auto ms = uint32_t(uint64_t(now * 1000) - 40);
    EXPECT_NEAR(hostTimeOfServerTime(ms, now), now - 0.040, 1e-3);
    // This stamp lies 40 ms ahead of now and must stay there, not be taken for one from the
    // previous wrap of the counter, about 49.7 days earlier.
    EXPECT_NEAR(hostTimeOfServerTime(ms + 80, now), now + 0.040, 1e-3);
}
