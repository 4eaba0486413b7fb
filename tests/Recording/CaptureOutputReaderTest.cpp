// The reading side of the capture protocol: bytes in any chunking, lines of
// every type, and output that is no protocol at all.
#include "Recorder/CaptureOutputReader.h"

#include <gtest/gtest.h>

using namespace vantrel;
namespace E = RecorderEvents;

namespace {

// Pairs a reader with the list of events it reports, so that a test can feed bytes to consume()
// and compare what was reported at once with what collected() gathered. The callback holds this
// object's address, so a Reader has to stay where it was built.
struct Reader {
    CaptureOutputReader reader;
    std::vector<RecorderEvent> events;
    Reader() {
        reader.onEvent = [this](const RecorderEvent& e) { events.push_back(e); };
    }
};

TEST(CaptureOutputReader, LinesSplitAcrossChunksAreHandledWholeAndInOrder) {
    Reader r;
    // The chunk ends inside a click line. Only the "started" line is complete, so one event comes
    // out and the half line waits as pending bytes.
    r.reader.consume("{\"t\":\"started\",\"t0\":12.5}\n{\"t\":\"c\",\"time\":0.5,");
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], RecorderEvent(E::Started{12.5}));
    EXPECT_GT(r.reader.pendingBytes(), 0u);
    r.reader.consume(
        "\"x\":0.25,\"y\":0.75,\"cursor\":\"arrow\"}\n{\"t\":\"z\",\"time\":1}\n{\"t\":\"c\",\"time\":2,\"x\":0,\"y\":"
        "1}\n");
    ASSERT_EQ(r.events.size(), 4u);
    // Progress carries the number of clicks so far, not a time: the click at 0.5 s gives 1, the
    // one at 2 s gives 2.
    EXPECT_EQ(r.events[1], RecorderEvent(E::Progress{1}));
    EXPECT_EQ(r.events[2], RecorderEvent(E::ZoomMarked{1}));
    EXPECT_EQ(r.events[3], RecorderEvent(E::Progress{2}));
    EXPECT_EQ(r.reader.pendingBytes(), 0u);
    EXPECT_EQ(r.reader.collected().clickTimestamps, (std::vector<double>{0.5, 2}));
    EXPECT_EQ(r.reader.collected().clickPositions[0], (ClickPoint{0.25, 0.75}));
}

TEST(CaptureOutputReader, EveryLineTypeCollectsOrReports) {
    Reader r;
    r.reader.consume(
        "{\"t\":\"started\"}\n"
        "{\"t\":\"m\",\"time\":0.1,\"x\":0.1,\"y\":0.2,\"cursor\":\"text\"}\n"
        "{\"t\":\"m\",\"time\":0.2,\"x\":0.3,\"y\":0.4}\n"
        "{\"t\":\"k\",\"time\":0.3}\n"
        "{\"t\":\"s\",\"time\":0.4}\n"
        "{\"t\":\"p\",\"time\":0.5}\n"
        "{\"t\":\"r\",\"time\":0.5}\n"
        "{\"t\":\"warn\",\"msg\":\"careful\"}\n"
        "{\"t\":\"error\",\"msg\":\"broken\"}\n"
        "{\"t\":\"stopping\"}\n"
        "{\"t\":\"stopped\",\"duration\":2.25,\"width\":1280,\"height\":720,\"moves\":9,\"clicks\":0,\"keys\":1}\n");
    // Eleven lines give six events. Moves, keys and scrolls are only collected, and the "error"
    // line shows in errorMessage() alone. A "started" line without "t0" is still reported, with no
    // start time.
    const std::vector<RecorderEvent> expectedHead = {E::Started{std::nullopt}, E::PausedChanged{true},
                                                     E::PausedChanged{false}, E::Warn{"careful"}, E::Stopping{}};
    ASSERT_EQ(r.events.size(), 6u);
    for (size_t i = 0; i < expectedHead.size(); ++i) EXPECT_EQ(r.events[i], expectedHead[i]) << i;
    const auto& stopped = std::get<E::Stopped>(r.events[5]).result;
    EXPECT_EQ(stopped.duration, 2.25);
    EXPECT_EQ(stopped.width, 1280);
    EXPECT_EQ(stopped.height, 720);
    // Two samples, from the two "m" lines read; the 9 moves that the "stopped" line claims do not
    // count.
    ASSERT_EQ(stopped.cursorPositions.size(), 2u);
    EXPECT_EQ(stopped.cursorPositions[0], (CursorSample{0.1, 0.1, 0.2, "text"}));
    // A move without a cursor name has none; the "text" of the move before is not carried over.
    EXPECT_EQ(stopped.cursorPositions[1].cursorType, std::nullopt);
    EXPECT_EQ(stopped.keyTimestamps, std::vector<double>{0.3});
    EXPECT_EQ(stopped.scrollTimestamps, std::vector<double>{0.4});
    EXPECT_EQ(r.reader.errorMessage(), "broken");
    // After "stopped" nothing more is read.
    r.reader.consume("{\"t\":\"z\",\"time\":3}\n");
    EXPECT_EQ(r.events.size(), 6u);
}

TEST(CaptureOutputReader, GarbageAndMalformedLinesChangeNothing) {
    Reader r;
    // Each line fails at a different step: no JSON, JSON that is no object, a type that is absent,
    // not a string or unknown, then fields that are missing or of the wrong type.
    const char* lines[] = {
        "",
        "not json",
        "[1,2,3]",
        "\"text\"",
        "{}",
        "{\"t\":5}",
        "{\"t\":\"unknown\"}",
        "{\"t\":\"m\",\"time\":\"0.1\",\"x\":0.1,\"y\":0.2}",
        "{\"t\":\"c\",\"time\":0.1,\"x\":0.1}",
        "{\"t\":\"z\"}",
        "{\"t\":\"k\",\"time\":null}",
        "{\"t\":\"warn\",\"msg\":3}",
        "{\"t\":\"c\",\"time\":0.1,\"x\":0.1,\"y\":0.2",  // cut short
        "\xff\xfe{\"t\":\"z\",\"time\":1}",
    };
    for (const char* l : lines) {
        SCOPED_TRACE(l);
        r.reader.consume(std::string(l) + "\n");
    }
    EXPECT_TRUE(r.events.empty());
    // Comparing the whole result also catches half-kept lines: the click without "y" must not
    // leave its time behind, or click times and positions would no longer pair up by index.
    EXPECT_EQ(r.reader.collected(), RecorderResult{});
    // An "error" without a usable message still counts as an error.
    r.reader.consume("{\"t\":\"error\"}\n");
    EXPECT_EQ(r.reader.errorMessage(), "unknown recorder error");
    // A "stopped" line with unusable numbers reports zeros.
    r.reader.consume("{\"t\":\"stopped\",\"duration\":\"x\",\"width\":1.5,\"height\":99999999999}\n");
    // Bad numbers do not cost the event itself, which tells that the recording has ended.
    ASSERT_EQ(r.events.size(), 1u);
    const auto& result = std::get<E::Stopped>(r.events[0]).result;
    EXPECT_EQ(result.duration, 0);
    // 1.5 is not cut down to 1.
    EXPECT_EQ(result.width, 0);
    // 99999999999 is above 2147483647, the largest 32-bit int, and gives 0 rather than a wrapped
    // or clamped value.
    EXPECT_EQ(result.height, 0);
}

TEST(CaptureOutputReader, AnOverLongLineIsSkippedAndTheBufferStaysSmall) {
    Reader r;
    // A quarter of the limit, so that no chunk is too long by itself and the limit is passed only
    // as they add up.
    const std::string junk(CaptureOutputReader::maxLineLength / 4, 'x');
    for (int i = 0; i < 12; ++i) r.reader.consume(junk);  // three times the limit, no line feed
    EXPECT_LE(r.reader.pendingBytes(), CaptureOutputReader::maxLineLength);
    // The end of the long line, then a good line in the same chunk.
    r.reader.consume("{\"t\":\"z\",\"time\":1}\n{\"t\":\"z\",\"time\":2}\n");
    // The first "z" object is the tail of the junk line and goes with it up to the line feed; only
    // the second, at time 2, is read.
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.reader.collected().zoomTimestamps, std::vector<double>{2});
    // Whole in one chunk, a well-formed line that long is skipped all the
    // same, and only the lines handled are seen as lines.
    std::vector<std::string> seen;
    r.reader.onLine = [&](std::string_view line) { seen.emplace_back(line); };
    // The padding alone fills the limit, so the line exceeds it. It is valid JSON, so only its
    // length can rule it out.
    const std::string padded =
        "{\"t\":\"z\",\"time\":3,\"pad\":\"" + std::string(CaptureOutputReader::maxLineLength, 'x') + "\"}";
    r.reader.consume(padded + "\n{\"t\":\"z\",\"time\":4}\n");
    EXPECT_EQ(r.reader.collected().zoomTimestamps, (std::vector<double>{2, 4}));
    EXPECT_EQ(seen, std::vector<std::string>{"{\"t\":\"z\",\"time\":4}"});
}

}  // namespace
