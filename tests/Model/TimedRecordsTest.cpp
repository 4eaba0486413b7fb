/*
 * Checks how the small timed records, such as ranges, markers and caption words, pass through
 * JSON. Records are parsed from text, compared, and in places written again. A missing or wrongly
 * typed key makes a record fail, extra keys are dropped, and values are not corrected.
 */
#include "Model/TimedRecords.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace vantrel;

TEST(TimedRecords, ReversedRangeRoundTripsUnchanged) {
    TimeRange r = Json::parse(R"({"start":3,"end":2})").get<TimeRange>();
    EXPECT_EQ(r, (TimeRange{3, 2}));
    EXPECT_EQ(Json(r), Json::parse(R"({"start":3.0,"end":2.0})"));
    // The equal pair collapses and the swapped one stays apart, giving 2, so start and end are not
    // interchangeable.
    std::unordered_set<TimeRange> set{{2, 3}, {2, 3}, {3, 2}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(TimedRecords, UnreadableRecordsFail) {
    const char* bad[] = {
        R"({"id":"a","time":1,"duration":2,"x":0.5,"y":0.5})",               // marker without amount
        R"({"id":"a","time":"1","duration":2,"amount":2,"x":0.5,"y":0.5})",  // time as text
        R"({"id":"a","time":1e999,"duration":2,"amount":2,"x":0.5,"y":0.5})",
    };
    for (const char* text : bad) EXPECT_THROW(Json::parse(text).get<ZoomMarker>(), std::exception) << text;
    // A word needs its end, and the range below its speed; neither is filled in.
    EXPECT_THROW(Json::parse(R"({"text":"hi","start":1})").get<CaptionWord>(), DecodeError);
    EXPECT_THROW(Json::parse(R"({"id":"s","start":1,"end":2})").get<SpeedRange>(), DecodeError);
}

TEST(TimedRecords, SpeedRangeIgnoresExtraKeys) {
    auto r = Json::parse(R"({"id":"s","start":1,"end":2,"speed":2,"note":"x"})").get<SpeedRange>();
    EXPECT_EQ(r, (SpeedRange{"s", 1, 2, 2}));
    EXPECT_FALSE(Json(r).contains("note"));
}

TEST(TimedRecords, CaptionWordListAbsentDiffersFromEmpty) {
    auto plain = Json::parse(R"({"id":"c","startTime":0,"endTime":1,"text":"hi"})").get<CaptionSegment>();
    auto empty = Json::parse(R"({"id":"c","startTime":0,"endTime":1,"text":"hi","words":[]})").get<CaptionSegment>();
    // Absent and empty word lists must stay distinct when read, written and compared.
    EXPECT_FALSE(plain.words.has_value());
    EXPECT_FALSE(Json(plain).contains("words"));
    ASSERT_TRUE(empty.words.has_value());
    EXPECT_TRUE(Json(empty).contains("words"));
    EXPECT_NE(plain, empty);
}
