/*
 * Checks how the report of an AI edit is stored beside a recording and read back. One sample
 * report with its optional fields filled serves most tests: it is saved, spoiled in one place, or
 * compared after loading. Decoding throws on bad content, while load turns a bad file into an
 * empty result and keeps a copy of it. The last tests cover the sums over the cuts and the date
 * format that the file relies on.
 */
#include "AI/AIEditReport.h"
#include "Platform/Base/AtomicFile.h"

#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vantrel {
namespace {

using test::TempDir;

std::string readText(const std::filesystem::path& p) {
    std::string s;
    readWholeFile(p, s);
    return s;
}

AIEditReport fullReport() {
    AIEditReport r;
    // A whole second, because the stored text has no fraction and the loaded report must equal
    // this one exactly.
    r.date = AIEditReport::Clock::time_point{} + std::chrono::seconds(1738314900);  // 2025-01-31T09:15:00Z
    r.usedModel = true;
    r.cuts = {{"A", 1, 2, CutRange::Reason::silence, ""}, {"B", 5, 6.5, CutRange::Reason::retake, "Said again"}};
    r.restored = {"B"};
    r.cutPoints = {1, 2, -0.0};
    r.overlayIDs = {"ai-1"};
    r.zoomIDs = {"ai-zoom-1"};
    // Present but empty, which is not the same as absent: the round trip must keep the two apart.
    r.speedIDs = std::vector<std::string>{};
    r.captionsAdded = 12;
    r.chapters = {{0, "Intro"}, {30.5, "Setup"}};
    r.title = "Title";
    r.summary = "Summary";
    r.description = "Line one\nLine two";
    r.tags = {"screen recording", "linux"};
    r.creditsUsed = 3;
    r.creditsLeft = 97;
    r.suggested = std::vector<std::string>{"B"};
    r.reviewNotes = std::vector<std::string>{"check 0:30"};
    r.modeUsed = EditMode::maxTrim;
    r.options.notes = "hi";
    return r;
}

TEST(AIEditReportTest, SavesPrettySortedAndReadsBack) {
    TempDir dir;
    const auto r = fullReport();
    r.save(dir.path());
    const auto text = readText(dir / "ai-edit.json");
    EXPECT_NE(text.find("\"date\": \"2025-01-31T09:15:00Z\""), std::string::npos) << text;
    // Keys come out in alphabetical order, "ca" before "ch", whatever the order of the fields.
    EXPECT_LT(text.find("\"captionsAdded\""), text.find("\"chapters\""));
    EXPECT_NE(text.find("\n  \"creditsLeft\": 97,\n"), std::string::npos);
    EXPECT_EQ(AIEditReport::load(dir.path()), r);

    // The empty report leaves its optional fields out and reads back equal
    // but for the fraction of a second.
    AIEditReport empty;
    empty.save(dir.path());
    const Json j = Json::parse(readText(dir / "ai-edit.json"));
    for (const char* key : {"speedIDs", "creditsLeft", "suggested", "reviewNotes", "modeUsed"})
        EXPECT_FALSE(j.contains(key)) << key;
    // Exactly the keys that decoding requires; with the five optional ones a full report has 20.
    EXPECT_EQ(j.size(), 15u);
    auto back = AIEditReport::load(dir.path());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->date, std::chrono::floor<std::chrono::seconds>(empty.date));
    // The file holds whole seconds only, so the date is put back before all other fields are
    // compared at once.
    back->date = empty.date;
    EXPECT_EQ(*back, empty);
}

TEST(AIEditReportTest, DecodingIsStrictAboutTheRequiredKeys) {
    const Json j = fullReport();
    for (const char* key :
         {"date", "usedModel", "cuts", "restored", "cutPoints", "overlayIDs", "zoomIDs", "captionsAdded", "chapters",
          "title", "summary", "description", "tags", "creditsUsed", "options"}) {
        SCOPED_TRACE(key);
        Json missing = j;
        missing.erase(key);
        EXPECT_THROW(missing.get<AIEditReport>(), DecodeError);
    }
    for (const char* key : {"speedIDs", "creditsLeft", "suggested", "reviewNotes", "modeUsed"}) {
        Json missing = j;
        missing.erase(key);
        EXPECT_NO_THROW(missing.get<AIEditReport>()) << key;
    }
    Json extra = j;
    // A key the decoder does not know is passed over, so a file with additional entries still
    // loads.
    extra["somethingNew"] = 1;
    EXPECT_NO_THROW(extra.get<AIEditReport>());
    struct Bad {
        const char* key;
        Json value;
    };
    // One wrong value per row: a date without T and zone, a fractional credit count, a number
    // among the tags, a cut with nothing but an id, a mode name in the wrong case, and text for a
    // boolean.
    for (const auto& b :
         {Bad{"date", "2025-01-31 09:15"}, Bad{"creditsUsed", 1.5}, Bad{"tags", Json::array({1})},
          Bad{"cuts", Json::array({{{"id", "x"}}})}, Bad{"modeUsed", "Auto"}, Bad{"usedModel", "yes"}}) {
        SCOPED_TRACE(b.key);
        Json bad = j;
        bad[b.key] = b.value;
        EXPECT_THROW(bad.get<AIEditReport>(), DecodeError);
    }
}

TEST(AIEditReportTest, AnUnreadableFileIsIgnoredAndKeptAside) {
    TempDir dir;
    // A file that does not exist is no error and leaves no copy behind.
    EXPECT_FALSE(AIEditReport::load(dir.path()));
    EXPECT_FALSE(std::filesystem::exists(dir / "ai-edit.json.bak"));

    // Three kinds of damage: JSON that breaks off, a whole document followed by a stray character,
    // and valid JSON that lacks a required key.
    for (const std::string broken : {std::string("{\"date\": "), Json(fullReport()).dump().substr(0) + "x", [] {
                                         Json j = fullReport();
                                         j.erase("options");
                                         return j.dump();
                                     }()}) {
        { std::ofstream(dir / "ai-edit.json", std::ios::binary) << broken; }
        bool kept = false;
        EXPECT_FALSE(AIEditReport::load(dir.path(), &kept));
        EXPECT_TRUE(kept);
        // The copy holds the same bytes, and in each round the newer broken file takes the place
        // of the earlier copy.
        EXPECT_EQ(readText(dir / "ai-edit.json.bak"), broken);
    }
    // Saving over it works and the copy stays.
    fullReport().save(dir.path());
    EXPECT_TRUE(AIEditReport::load(dir.path()));
    EXPECT_TRUE(std::filesystem::exists(dir / "ai-edit.json.bak"));
    EXPECT_TRUE(AIEditReport::remove(dir.path()));
    EXPECT_FALSE(std::filesystem::exists(dir / "ai-edit.json"));
}

TEST(AIEditReportTest, ANumberThatIsNotFiniteIsNotSavedOverTheOldFile) {
    TempDir dir;
    fullReport().save(dir.path());
    const auto before = readText(dir / "ai-edit.json");
    auto bad = fullReport();
    bad.cutPoints.push_back(std::nan(""));
    // JSON has no form for NaN. The save must fail before it touches the file, so the previous
    // report survives.
    EXPECT_THROW(bad.save(dir.path()), DecodeError);
    EXPECT_EQ(readText(dir / "ai-edit.json"), before);
}

TEST(AIEditReportTest, ActiveCutsAndSecondsCut) {
    AIEditReport r;
    r.cuts = {{"a", 0, 2, CutRange::Reason::silence, ""},
              {"b", 4, 5, CutRange::Reason::filler, ""},
              {"c", 9, 8, CutRange::Reason::mistake, ""}};
    // Adds end minus start: 2 + 1 - 1 = 2.
    EXPECT_DOUBLE_EQ(r.secondsCut(), 2.0);  // the reversed cut lowers the sum
    // An id that belongs to no cut is ignored.
    r.restored = {"zzz"};
    EXPECT_EQ(r.activeCuts().size(), 3u);
    r.restored = {"a", "b", "c"};
    EXPECT_TRUE(r.activeCuts().empty());
    EXPECT_EQ(r.secondsCut(), 0);

    auto a = fullReport(), b = fullReport();
    // The order of the tags counts for equality.
    std::swap(b.tags[0], b.tags[1]);
    EXPECT_NE(a, b);
}

TEST(AIEditReportTest, DatesReadWithZoneOffsets) {
    const auto z = parseIso8601("2025-01-31T09:15:00Z");
    ASSERT_TRUE(z);
    // One hour ahead of UTC, so 10:15 there is the same instant as 09:15Z. Writing gives the UTC
    // form.
    EXPECT_EQ(parseIso8601("2025-01-31T10:15:00+01:00"), z);
    EXPECT_EQ(iso8601(*z), "2025-01-31T09:15:00Z");
    // Refused are a time without a zone, a day that does not exist, a fraction of a second, and
    // text that is no date.
    for (const char* bad : {"2025-01-31T09:15:00", "2025-02-30T09:15:00Z", "2025-01-31T09:15:00.5Z", "x"})
        EXPECT_FALSE(parseIso8601(bad)) << bad;
}

}  // namespace
}  // namespace vantrel
