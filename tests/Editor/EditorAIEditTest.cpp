// The AI edit from the editor, with a planner that answers from a list: runs,
// the undo step, the report file, single cuts, taking it back, failures and
// the stored options.
#include "EditorTestSupport.h"

#include "AI/AIEditPlan.h"
#include "Editor/Services/AIEditorService.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Travels through the store as an opaque Plan; only StubAI::apply takes it out again, with an
// any_cast that throws for another type.
struct StubPlan {
    std::vector<TimeRange> cuts;
};

// Applies a plan the simple way the real planner's apply step does: the
// previous report's cuts and every "ai-" overlay out, the plan's in.
struct StubAI final : AIEditService {
    // Handed out in order, one for each run, with plans as the index. A run with no answer left
    // throws from at(), so an unexpected extra run cannot pass unnoticed.
    std::vector<PlanResult> answers;
    int plans = 0;
    Json defaultOptions() const override { return Json{{"captions", true}, {"mode", "auto"}}; }
    bool readsAsOptions(const Json& o) const override { return o.contains("captions") && o.contains("mode"); }
    void plan(const Session&, const EditorSettings&, const Json&, std::function<void(const std::string&)> progress,
              std::function<void(PlanResult)> completion) override {
        auto answer = answers.at(size_t(plans++));
        // Progress and completion arrive from another thread, so the store has to bring them back
        // to its own. The answer was picked before the thread starts, and all is captured by copy
        // because the detached thread outlives this call.
        std::thread([progress, completion, answer] {
            progress("Measuring the recording\u2026");
            completion(answer);
        }).detach();
    }
    Plan emptyPlan() const override { return StubPlan{}; }
    Json apply(const Plan& plan, const Json&, EditorSettings& s, const std::optional<Json>& previous, double) override {
        // Earlier cuts are found by equal start and end, so ranges the user removed elsewhere
        // stay.
        if (previous)
            for (const auto& c : (*previous)["cuts"])
                std::erase(s.removedRanges, TimeRange{c["start"].get<double>(), c["end"].get<double>()});
        std::erase_if(s.overlays, [](const OverlayItem& o) { return o.id.starts_with("ai-"); });
        Json report{{"cuts", Json::array()}, {"restored", Json::array()}, {"title", "Demo"}};
        int n = 0;
        // Each cut brings one removed range and one overlay, which is why the tests expect equal
        // numbers of both. Ids restart at cut0 in every report.
        for (const auto& r : std::any_cast<const StubPlan&>(plan).cuts) {
            s.removedRanges.push_back(r);
            report["cuts"].push_back({{"id", "cut" + std::to_string(n++)}, {"start", r.start}, {"end", r.end}});
            auto o = sample(OverlayKind::titleCard);
            o.id = "ai-" + o.id;
            s.overlays.push_back(o);
        }
        return report;
    }
    void setCut(const Json& cut, bool restored, EditorSettings& s, Json& report) override {
        const TimeRange r{cut["start"].get<double>(), cut["end"].get<double>()};
        // Taken out in either case, then put back only when cutting, so cutting the same range
        // twice leaves it in the list once.
        std::erase(s.removedRanges, r);
        if (!restored) s.removedRanges.push_back(r);
        if (restored) report["restored"].push_back(cut["id"]);
        else report["restored"] = Json::array();
    }
    std::string youtubeText(const Json& report, const EditorSettings&, double) const override {
        return report["title"].get<std::string>();
    }
    std::optional<Json> loadReport(const fs::path& folder) const override {
        std::string text;
        // A missing file and unreadable JSON both count as no report; with exceptions turned off,
        // a failed parse returns a discarded value.
        if (!readWholeFile(folder / "ai-edit.json", text)) return std::nullopt;
        Json j = Json::parse(text, nullptr, false);
        return j.is_discarded() ? std::nullopt : std::optional<Json>(j);
    }
    // An empty result means the report was written; a text is the reason it was not.
    std::optional<std::string> saveReport(const Json& report, const fs::path& folder) const override {
        if (tryWriteFileAtomically(folder / "ai-edit.json", report.dump())) return std::nullopt;
        return std::string("no room");
    }
};

struct Account final : AccountService {
    int refreshes = 0;
    // Holds the store's callback until a test calls it, so the time spent waiting for the balance
    // can be looked at.
    std::function<void()> pending;
    void refreshCredits(std::function<void()> done) override {
        ++refreshes;
        pending = std::move(done);
    }
};

struct AIEdit : ::testing::Test {
    Fixture f;
    std::shared_ptr<StubAI> ai = std::make_shared<StubAI>();
    std::shared_ptr<Account> account = std::make_shared<Account>();
    std::unique_ptr<EditorStore> store;
    // Can be called again to reopen the same folder. The new store is built before the old one is
    // destroyed, and both share the same stub services.
    void open() {
        EditorServices s;
        s.aiEditor = ai;
        s.account = account;
        store = f.open(s);
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void waitDone() {
        ASSERT_TRUE(waitFor([&] { return !store->aiRunning(); }));
    }
};

TEST_F(AIEdit, OneRunIsOneUndoStepAndLeavesItsReport) {
    ai->answers = {StubPlan{{{2, 3}, {5, 6}}}, StubPlan{{{7, 8}}}};
    open();
    store->edit([](EditorSettings& s) { s.trimStart = 0.5; });
    store->seek(4);
    // Taken after the trim edit, which is a step of its own: the two undos below must stop here
    // and leave the trim in place.
    const auto before = store->settings();
    store->runAIEdit();
    store->runAIEdit();  // a second start while one runs changes nothing
    EXPECT_TRUE(store->aiRunning());
    EXPECT_EQ(store->aiStage(), "Starting\u2026");
    waitDone();
    EXPECT_EQ(ai->plans, 1);
    EXPECT_EQ(store->aiStage(), "");
    EXPECT_EQ(store->settings().removedRanges.size(), 2u);
    EXPECT_EQ(store->settings().overlays.size(), 2u);
    // The playhead was at 4 s, and the kept span starts at the 0.5 s trim.
    EXPECT_EQ(store->currentTime(), 0.5) << "the playhead goes to the start of the kept span";
    ASSERT_TRUE(store->aiReport());
    EXPECT_TRUE(fs::exists(f.folder / "ai-edit.json"));
    EXPECT_EQ(store->youtubeText(), "Demo");

    store->runAIEdit();  // a second edit replaces the first one's items
    waitDone();
    // The cuts at 2 to 3 and 5 to 6 are gone because the store passes the earlier report on to
    // apply, which removes what it lists.
    EXPECT_EQ(store->settings().removedRanges, (std::vector<TimeRange>{{7, 8}}));
    EXPECT_EQ(store->settings().overlays.size(), 1u);

    store->undo();
    store->undo();
    EXPECT_EQ(store->settings(), before) << "each run is one step";
    EXPECT_TRUE(store->aiReport()) << "undo restores settings only";

    // Reopening finds the report on disk.
    open();
    EXPECT_EQ(store->aiReport(), (*ai).loadReport(f.folder));
}

TEST_F(AIEdit, SingleCutsAndTakingItBack) {
    ai->answers = {StubPlan{{{2, 3}}}};
    open();
    store->clearAIEdit();  // no report: nothing
    // The empty object has no start or end to read, so without a report the call has to stop
    // before it reaches the service.
    store->setAICut(Json::object(), true);
    EXPECT_EQ(store->undoDepth(), 0);

    // A caption that did not come from the AI edit, there to show below that taking the edit back
    // leaves it alone.
    store->edit([](EditorSettings& s) { s.captions = {{"c", 1, 2, "kept", std::nullopt}}; });
    store->runAIEdit();
    waitDone();
    // Copied out, because setAICut changes the report it came from.
    const Json cut = (*store->aiReport())["cuts"][0];
    store->setAICut(cut, true);
    EXPECT_TRUE(store->settings().removedRanges.empty());
    EXPECT_EQ((*store->aiReport())["restored"].size(), 1u);
    store->setAICut(cut, false);
    EXPECT_EQ(store->settings().removedRanges.size(), 1u);

    const int depth = store->undoDepth();
    // Taking the edit back is one undo step for the settings, and it also drops the report from
    // memory and from disk.
    store->clearAIEdit();
    EXPECT_EQ(store->undoDepth(), depth + 1);
    EXPECT_TRUE(store->settings().removedRanges.empty());
    EXPECT_TRUE(store->settings().overlays.empty());
    EXPECT_EQ(store->settings().captions.size(), 1u);
    EXPECT_FALSE(store->aiReport());
    EXPECT_FALSE(fs::exists(f.folder / "ai-edit.json"));
    EXPECT_EQ(store->youtubeText(), "");
}

TEST_F(AIEdit, FailuresEndAsAMessage) {
    // The flag beside the error decides what follows: with false the run simply ends, with true
    // the store first asks the account for a fresh balance.
    ai->answers = {AIEditService::Failure{VantrelError(70, "Sign in to Vantrel to use AI Edit."), false},
                   AIEditService::Failure{VantrelError(73, "You're out of AI credits."), true}};
    open();
    const auto before = store->settings();
    store->runAIEdit();
    waitDone();
    EXPECT_EQ(store->aiError(), "Sign in to Vantrel to use AI Edit.");
    EXPECT_EQ(store->settings(), before);
    EXPECT_FALSE(store->aiReport());
    store->dismissAIError();
    EXPECT_FALSE(store->aiError());

    store->runAIEdit();
    ASSERT_TRUE(waitFor([&] { return account->refreshes == 1; }));
    // Lets queued work run first, so the check shows that the store is really waiting and not
    // merely that it has not got round to finishing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->aiRunning()) << "running until the balance is fresh";
    EXPECT_EQ(store->aiError(), "You're out of AI credits.");
    account->pending();
    waitDone();
    EXPECT_EQ(store->aiStage(), "");
}

TEST_F(AIEdit, OptionsAreStoredOnEveryAssignment) {
    open();
    EXPECT_EQ(store->aiOptions(), ai->defaultOptions());
    Json mine{{"captions", false}, {"mode", "maxTrim"}};
    store->setAIOptions(mine);
    EXPECT_EQ(EditorStore::loadAIOptions(f.prefs, *ai), mine);
    // The text is valid JSON but has no "captions" key, so readsAsOptions refuses it. The defaults
    // then replace it whole, and its mode "long" is not kept.
    f.prefs.setValue(EditorStore::aiOptionsKey, QByteArray(R"({"mode": "long"})"));
    EXPECT_EQ(EditorStore::loadAIOptions(f.prefs, *ai), ai->defaultOptions()) << "a missing key gives the defaults";
    f.prefs.setValue(EditorStore::aiOptionsKey, QByteArray("{broken"));
    EXPECT_EQ(EditorStore::loadAIOptions(f.prefs, *ai), ai->defaultOptions());
}

// With the real AI edit subsystem: a report that cannot be written never
// takes the applied edit with it.
TEST(AIEditReportFile, AReportThatCannotBeWrittenLeavesTheEditAppliedAndSaved) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> spoil;
        bool projectSaved;
    };
    // A folder under the report's name blocks that one file and the project can still be saved.
    // With the recording folder gone neither can be written, so both errors must appear.
    const Case cases[] = {
        {"a folder where the report goes", [](const fs::path& d) { fs::create_directory(d / "ai-edit.json"); }, true},
        {"the recording folder gone", [](const fs::path& d) { fs::remove_all(d); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EditorServices services;
        services.aiEditor = std::make_shared<AIEditorService>();
        auto store = f.open(services);
        c.spoil(f.folder);
        AIEditPlan plan;
        plan.cuts = {CutRange::make(2, 3, CutRange::Reason::silence)};
        // Applies a ready plan directly, so the real service is tested without planning anything.
        // The report write fails inside this call, yet the cut and the report in memory must both
        // be there afterwards.
        store->applyAIPlan(AIEditService::Plan(plan), store->aiOptions(), std::nullopt);
        EXPECT_EQ(store->settings().removedRanges, (std::vector<TimeRange>{{2, 3}}));
        EXPECT_TRUE(store->aiReport());
        ASSERT_TRUE(store->aiError());
        EXPECT_NE(store->aiError()->find("report could not be saved"), std::string::npos) << *store->aiError();
        // Moves virtual time on and lets the store settle before looking at the project save,
        // which is judged separately from the report.
        f.clock.advance(1);
        settle(*store);
        if (c.projectSaved) {
            EXPECT_FALSE(store->saveError());
            EXPECT_EQ(EditorSettings::load(f.folder).settings.removedRanges, store->settings().removedRanges);
        } else {
            EXPECT_TRUE(store->saveError()) << "the failed project save is reported too";
        }
    }
}

}  // namespace
}  // namespace vantrel::test
