// The AI fixtures, the AI engine checks on them, and the canned plan and
// transcript editing driven through an editor.
#include "SnapshotTestSupport.h"
#include "StoreFixture.h"

#include "AI/ServerPlan.h"
#include "Cloud/VantrelAccount.h"
#include "Editor/Services/AIEditorService.h"
#include "Editor/Store/EditorStore.h"
#include "Platform/Core/SettingsStore.h"
#include "Platform/Secrets/Keychain.h"
#include "Snapshot/AISnapshots.h"

#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::test;

TEST(AIFixtures, ScriptedTranscriptAndCannedPlanAgree) {
    const auto words = AISnapshots::scriptedWords();
    // The count stops the test before the fixed indexes below are read; the editor tests further
    // down expect the same 35 words from a store.
    ASSERT_EQ(words.size(), 35u);
    EXPECT_EQ(words[1].text, "um");
    EXPECT_EQ(words[25].text, "40%");
    EXPECT_EQ(words[20].text, "main,");
    // Word 29 ends the phrase "Type the commit" that the transcript check cuts, so its end, 10.32,
    // is also where that phrase ends. Moving these times shifts the ranges the store checks below
    // rely on.
    EXPECT_NEAR(words[29].start, 10.10, 1e-9);
    EXPECT_NEAR(words[29].end, 10.32, 1e-9);
    // The false start is said again right after.
    for (int i : {0, 2, 3, 4, 5}) EXPECT_EQ(words[size_t(i)].text, words[size_t(i < 2 ? 6 : i + 5)].text);

    const auto json = nlohmann::json::parse(AISnapshots::cannedPlan());
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    // Counts the top-level keys of the plan, so a field added or dropped there fails here even if
    // decoding would accept it.
    EXPECT_EQ(keys.size(), 10u);
    ASSERT_EQ(json["tokens"].size(), words.size());
    // Times are compared exactly, without the tolerance used above: each must come out of the JSON
    // text as the very same double the transcript holds.
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(json["tokens"][i]["text"], words[i].text);
        EXPECT_EQ(json["tokens"][i]["start"].get<double>(), words[i].start);
        EXPECT_EQ(json["tokens"][i]["end"].get<double>(), words[i].end);
    }
    // The unknown tool survives decoding; only the conversion drops it.
    const auto plan = json.get<ServerPlan>();
    ASSERT_EQ(plan.overlays.size(), 4u);
    EXPECT_EQ(plan.overlays[3].tool, "notATool");
    EXPECT_FALSE(plan.cuts[1].sure);
}

TEST(AIEngineChecks, PassOnTheSyntheticRecording) {
    auto keychain = Keychain::inMemory();
    // The account gets a plain pointer to the in-memory keychain, so the keychain is declared
    // first and outlives it. The callback that takes a URL does nothing.
    VantrelAccount account({keychain.get(), &SettingsStore::shared(), &Scheduler::system(), {}, [](const QUrl&) {}});
    LogCapture log;
    const auto failures = AISnapshots::checkEngine(SyntheticRecording::makeMeta(), account);
    const std::string text = log.finish();
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures) << "\n" << text;
    // Looks only for fragments of the log, in whatever order they appear; the arrow must match the
    // logged character exactly.
    for (const char* line :
         {"ai local: fillers [1] ", "ai server plan: ", "ai apply: 12.00s → ", "0:00 Intro", "ai frames: "})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(AIStoreChecks, TranscriptCutAndRestoreThroughTheEditor) {
    StoreFixture f;
    auto store = f.open();
    // A copy taken before the check, so that the cut and restore cannot change what the result is
    // compared with.
    const auto before = store->settings().removedRanges;
    LogCapture log;
    const auto failures = AISnapshots::checkTranscript(*store);
    const std::string text = log.finish();
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    // One range over "Type the commit" (9.60-10.32 s, within 0.05 s).
    EXPECT_NE(text.find("transcript: cut words 27–29 (Type → commit) → 9.5"), std::string::npos) << text;
    EXPECT_EQ(store->settings().removedRanges, before);
    EXPECT_EQ(store->transcriptWords().size(), 35u);
    EXPECT_FALSE(store->transcriptSelection());
    // The ranges are back as they were, yet two steps remain: the restore is an edit of its own
    // after the cut, where an undo would have brought the depth back to 0.
    EXPECT_EQ(store->undoDepth(), 2);
}

TEST(AIStoreChecks, WordsAlreadyCutStopTheCheckAndChangeNothing) {
    // The phrase runs from 9.60 to 10.32. The first range covers its beginning; the second
    // overlaps its last word by only 0.02 s, from 10.30 to 10.32, and that is already enough to
    // stop the check.
    for (const TimeRange& cut : {TimeRange{9.55, 9.9}, TimeRange{10.3, 10.6}}) {
        SCOPED_TRACE(cut.start);
        StoreFixture f;
        auto store = f.open({cut});
        const EditorSettings settings = store->settings();
        EXPECT_EQ(AISnapshots::checkTranscript(*store),
                  (std::vector<std::string>{"transcript test words are already cut"}));
        EXPECT_EQ(store->settings(), settings);
        EXPECT_EQ(store->undoDepth(), 0);
        EXPECT_EQ(store->transcriptWords().size(), 35u);
    }
}

TEST(AIStoreChecks, CannedPlanIsOneUndoStepWithItsReport) {
    StoreFixture f;
    auto store = f.open();
    ASSERT_TRUE(AISnapshots::applyCanned(*store));
    // The cut and the overlays land together, so a single undo takes back the whole plan.
    EXPECT_EQ(store->undoDepth(), 1);
    ASSERT_TRUE(store->aiReport());
    EXPECT_EQ((*store->aiReport())["creditsUsed"], 1);
    EXPECT_EQ((*store->aiReport())["creditsLeft"], 19);
    EXPECT_EQ(store->settings().removedRanges.size(), 1u);  // the false start; the stumble is only suggested
    EXPECT_EQ(store->settings().overlays.size(), 4u);
    EXPECT_TRUE(std::filesystem::exists(f.folder / "ai-edit.json"));
    EXPECT_EQ(store->aiOptions()["removeSilences"], false);
}
