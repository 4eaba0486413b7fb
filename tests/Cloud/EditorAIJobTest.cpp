// The editor's AI edit with the application's engines, end to end: the store
// plans through the AI edit pipeline and the web service's job steps (served
// by the fake), applies the plan as one undo step and keeps its report.
#include "Cloud/CloudTestSupport.h"
#include "Cloud/FakeAIJob.h"
#include "Editor/Services/ApplicationServices.h"
#include "Editor/Store/EditorStore.h"

#include "Support/RunCommand.h"

#include <QtCore/QThreadPool>

#include <filesystem>

using namespace vantrel;
using namespace vantrel::test;

// The first run succeeds and is undone. The second is refused at its start step, so one store is
// seen both with a finished plan and with an error.
TEST_F(CloudTest, TheEditorsAIEditRunsThroughTheWebServiceAndIsApplied) {
    FakeAIJob fake(web_);
    auto account = signedIn();
    // Temporary files made during the edit land inside dir_ and go away with it.
    const std::string tmp = dir_.filePath("tmp").toStdString();
    std::filesystem::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);

    Session session;
    session.directory = dir_.filePath("take").toStdString();
    std::filesystem::create_directories(session.directory);
    // The clip is real media, because the fake decodes what is uploaded. It has a moving test
    // picture and a steady tone, cut to 12 s.
    run("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=5 -f lavfi -i "
        "\"sine=frequency=440:sample_rate=48000\" -t 12 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "
        "-shortest '" +
        (session.directory / "screen.mp4").string() + "'");
    // The metadata is filled in by hand and has to agree with the clip above. This 12 is the
    // duration the start step is later checked for.
    session.meta.duration = 12;
    session.meta.width = 640;
    session.meta.height = 360;
    session.meta.hasAudio = true;
    session.meta.clickTimestamps = {2};
    session.meta.clickPositions = {{0.5, 0.5}};

    EditorServices given;
    given.scheduler = &scheduler_;
    given.settingsStore = &settings_;
    auto store = std::make_unique<EditorStore>(session, applicationServices(given, *account));
    // This is a copy, so turning captions off has no effect until setAIOptions hands it back.
    Json options = store->aiOptions();
    EXPECT_EQ(options["useModel"], true);
    options["captions"] = false;
    store->setAIOptions(options);

    store->runAIEdit();
    EXPECT_TRUE(store->aiRunning());
    // The bound is six times waitUntil's default, since the run works on real media and makes
    // several requests. A timeout ends the test here, because the checks below need a finished
    // run.
    ASSERT_TRUE(waitUntil([&] { return !store->aiRunning(); }, 120000));
    EXPECT_EQ(store->aiError(), std::nullopt);
    ASSERT_TRUE(store->aiReport());
    EXPECT_EQ((*store->aiReport())["usedModel"], true);
    // The 2 comes from the fake's default start answer, and the title below from samplePlan().
    EXPECT_EQ((*store->aiReport())["creditsUsed"], 2);
    EXPECT_EQ((*store->aiReport())["title"], "A title");
    // The plan cuts 2.0 to 3.0. The check asks only that one removed range covers it, so 1.9 to
    // 3.1 would pass and 2.1 to 3.0 would not.
    const auto& removed = store->settings().removedRanges;
    EXPECT_TRUE(
        std::any_of(removed.begin(), removed.end(), [](const TimeRange& r) { return r.start <= 2.0 && r.end >= 3.0; }));
    EXPECT_TRUE(std::filesystem::exists(session.directory / "ai-edit.json"));
    // These are the four balance numbers of the start answer: limit 10, left 4, bonus 1, total 5.
    EXPECT_EQ(account->credits(), (AICredits{10, 4, 1, 5}));
    EXPECT_EQ(fake.startDurations(), (std::vector<double>{12}));
    // At 12 s the sound is far below the 600 s chunk limit, so one upload carries it.
    EXPECT_EQ(fake.chunks().size(), 1u);
    EXPECT_EQ(fake.planBodies().size(), 1u);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(fake.problems().empty()) << fake.problems().front();

    // The AI edit is one undo step.
    store->undo();
    EXPECT_TRUE(store->settings().removedRanges.empty());

    // Out of credits: the message shows and the balance is fetched afresh.
    fake.startReplies = {FakeAIJob::json({{"needed", 3}}, 402)};
    web_.on("api/ai/credits",
            FakeAIJob::json({{"balance", {{"monthlyLimit", 10}, {"monthlyLeft", 0}, {"bonus", 0}, {"total", 0}}}}));
    // This is the second start, index 1. The new list has one entry, so the index is clamped to 0
    // and the 402 is sent.
    store->runAIEdit();
    ASSERT_TRUE(waitUntil([&] { return !store->aiRunning(); }, 120000));
    EXPECT_EQ(store->aiError(),
              "You're out of AI credits (this edit needs 3). Get more to keep editing, or run the free quick clean.");
    // The count covers the whole test, so it also shows that the first run took its balance from
    // the start answer without asking this page.
    EXPECT_EQ(web_.count("api/ai/credits"), 1);
    EXPECT_EQ(account->credits(), (AICredits{10, 0, 0, 0}));

    // The store goes while the account, scheduler and settings it was given still exist. Pool
    // tasks are then waited for, so none is still running when TMPDIR is unset.
    store.reset();
    QThreadPool::globalInstance()->waitForDone();
    ::unsetenv("TMPDIR");
}
