/*
 * Checks how the capture program's arguments become a mode and recording options, and the number
 * and display-identifier helpers. The recording arguments are positional: output path, display,
 * frame rate, cursor, microphone, x, y, width, height and an optional system audio switch. Numbers
 * are read leniently from their leading part, but a frame rate or display size that cannot be used
 * turns the whole command line into the usage mode.
 */
#include "recorder/CommandLine.h"
#include "src/Platform/Base/DisplayIdentifier.h"

#include <gtest/gtest.h>

using namespace vantrel;
using Mode = CommandLine::Mode;

namespace {
// The braces choose the vector's iterator-range constructor, because a pointer to const char* does
// not convert to std::string.
std::vector<std::string> args(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }
}  // namespace

// A flag must match as a whole, so --probe2 is not a probe. --join also needs a non-empty path
// after it, and a recording needs at least nine arguments.
TEST(CommandLine, ChoosesModeFromFirstArgumentOnly) {
    struct Case {
        std::vector<std::string> argv;
        Mode mode;
    };
    const Case cases[] = {
        {{}, Mode::usage},
        {args({"--probe"}), Mode::probe},
        {args({"--probe", "x", "y"}), Mode::probe},
        {args({"--cursor-probe"}), Mode::cursorProbe},
        {args({"--cursor-self-test", "1"}), Mode::cursorSelfTest},
        {args({"--probe2"}), Mode::usage},
        {args({"--join", "/r/screen.mp4"}), Mode::join},
        {args({"--join"}), Mode::usage},
        {args({"--join", ""}), Mode::usage},
        {args({"out.mp4", "1", "30", "0", "0", "0", "0", "1280"}), Mode::usage},  // eight arguments
        {args({"out.mp4", "1", "30", "0", "0", "0", "0", "1280", "720"}), Mode::record},
        // A flag in second position is an ordinary argument: the display identifier, read as 0.
        {args({"out.mp4", "--probe", "30", "0", "0", "0", "0", "1280", "720"}), Mode::record},
    };
    for (const auto& c : cases) {
        // Names the failing case by its first argument and argument count; the empty list has no
        // first argument to index.
        SCOPED_TRACE(c.argv.empty() ? std::string("(none)") : c.argv[0] + " +" + std::to_string(c.argv.size()));
        EXPECT_EQ(parseCommandLine(c.argv).mode, c.mode);
    }
    EXPECT_EQ(parseCommandLine(args({"o", "--probe", "30", "0", "0", "0", "0", "1", "1"})).options.displayID, 0u);
    EXPECT_EQ(parseCommandLine(args({"--join", "/r/screen.mp4"})).options.outPath, "/r/screen.mp4");
}

TEST(CommandLine, ReadsRecordingArgumentsLeniently) {
    // Trailing text such as "fps" or "px" is dropped, and the eleventh argument is ignored.
    const auto cl = parseCommandLine(args(
        {"/tmp/a b/screen.mp4", "4086546338", "60fps", "1", "0", "-1920.5", "12px", "1920", "1080", "0", "extra"}));
    ASSERT_EQ(cl.mode, Mode::record);
    RecordOptions want;
    want.outPath = "/tmp/a b/screen.mp4";
    // This identifier is above 2147483647, so it survives only if it is not squeezed into a signed
    // 32-bit integer.
    want.displayID = 4086546338u;
    want.fps = 60;
    want.showsCursor = true;
    want.mic = false;
    want.dispX = -1920.5;
    want.dispY = 12;
    want.dispW = 1920;
    want.dispH = 1080;
    want.sysAudio = false;
    EXPECT_EQ(cl.options, want);

    // System audio: absent means on, 0 off, any other integer on.
    const auto base = args({"o", "1", "30", "0", "1", "0", "0", "1280", "720"});
    EXPECT_TRUE(parseCommandLine(base).options.sysAudio);
    for (const char* last : {"1", "7", "-2"}) {
        // Each pass starts from a fresh copy, so the value tried is always the tenth argument.
        auto a = base;
        a.push_back(last);
        EXPECT_TRUE(parseCommandLine(a).options.sysAudio) << last;
    }
    auto off = base;
    off.push_back("0");
    EXPECT_FALSE(parseCommandLine(off).options.sysAudio);
    EXPECT_TRUE(parseCommandLine(base).options.mic);
}

TEST(CommandLine, RejectsFrameRatesAndSizesThatCannotBeRecorded) {
    // fps 0, negative, unreadable; zero or negative display sizes; NaN.
    const std::vector<std::vector<std::string>> bad = {
        args({"o", "1", "0", "0", "0", "0", "0", "1280", "720"}),
        args({"o", "1", "-30", "0", "0", "0", "0", "1280", "720"}),
        args({"o", "1", "abc", "0", "0", "0", "0", "1280", "720"}),
        args({"o", "1", "30", "0", "0", "0", "0", "0", "720"}),
        args({"o", "1", "30", "0", "0", "0", "0", "1280", "0"}),
        args({"o", "1", "30", "0", "0", "0", "0", "-1280", "720"}),
        args({"o", "1", "30", "0", "0", "0", "0", "nan", "720"}),
        args({"o", "1", "30", "0", "0", "0", "0", "1280", "1e999"}),
    };
    // Each row has nine arguments, so it is refused for its values and not for its length. "1e999"
    // is beyond the range of a double and stands for an infinite height.
    for (const auto& a : bad) EXPECT_EQ(parseCommandLine(a).mode, Mode::usage) << a[2] << " " << a[7] << "x" << a[8];
}

// Reading skips leading blanks, accepts a sign and stops at the first character that does not fit.
// Text without a leading number gives 0, and an integer too large is held at INT64_MAX.
TEST(CommandLine, LeadingNumbers) {
    EXPECT_EQ(leadingInteger("42abc"), 42);
    EXPECT_EQ(leadingInteger("  -7"), -7);
    EXPECT_EQ(leadingInteger("abc"), 0);
    EXPECT_EQ(leadingInteger("99999999999999999999999"), INT64_MAX);
    EXPECT_DOUBLE_EQ(leadingNumber("1.5px"), 1.5);
    EXPECT_DOUBLE_EQ(leadingNumber("+2"), 2);
    EXPECT_DOUBLE_EQ(leadingNumber(".5"), 0.5);
    EXPECT_DOUBLE_EQ(leadingNumber("x1"), 0);
}

TEST(CommandLine, DisplayIdentifiersAreFnv1aOfMonitorNames) {
    // The same values the application's display list computes.
    EXPECT_EQ(displayIdentifier("screen"), 1438993425u);
    EXPECT_EQ(displayIdentifier("DP-1"), 498784119u);
    // With no bytes to mix in, the hash stays at the 32-bit FNV offset basis.
    EXPECT_EQ(displayIdentifier(""), 2166136261u);
}
