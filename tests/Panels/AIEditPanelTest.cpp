// The AI edit panel and its report card over a store with the real AI edit
// service and an account on the fake web service: the line under the run
// button, the account button, the options, a run that fails, the report's
// chips, rows and buttons, and pictures of each state.
#include "AI/AIEditReport.h"
#include "Cloud/CloudAIEdit.h"
#include "Cloud/CloudTestSupport.h"
#include "Design/CardIconButton.h"
#include "Design/InspectorAction.h"
#include "Design/KeyCap.h"
#include "Design/KeyedRowList.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Design/VOption.h"
#include "Design/VSegmented.h"
#include "Design/VTextField.h"
#include "Design/WrapRow.h"
#include "Editor/Services/AIEditorService.h"
#include "Editor/Inspector/AIEditPanel.h"
#include "Editor/Inspector/AIReportCard.h"
#include "Editor/Inspector/DetailTile.h"
#include "Panels/PanelsTestSupport.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLineEdit>

namespace vantrel::test {
namespace {

using Toggle = AIEditPanel::Toggle;

// Fills CutRange in the order of its fields: id, start and end in seconds, reason, note. Cuts
// given no note carry an empty one.
CutRange cut(const char* id, double start, double end, CutRange::Reason reason, const char* note = "") {
    return CutRange{id, start, end, reason, note};
}

// Three cuts: one applied, one put back, one open suggestion; 42.5 s cut.
AIEditReport sampleReport() {
    // The 42.5 s are a's 39.5 (0.8 to 40.3) plus d's 3 (80 to 83). The tests below lean on these
    // numbers, so a changed time or id here changes the chips, the play positions and the states
    // they expect.
    AIEditReport r;
    r.usedModel = true;
    r.cuts = {cut("a", 0.8, 40.3, CutRange::Reason::silence, "A long pause while the page loads"),
              cut("b", 62, 64.8, CutRange::Reason::retake), cut("c", 70, 75, CutRange::Reason::filler),
              cut("d", 80, 83, CutRange::Reason::tangent)};
    // A cut listed here is in the report but not taken out of the video. What tells b from c is
    // the next list: c is also a suggestion, so it counts as still open, while b was applied once
    // and then put back.
    r.restored = {"b", "c"};
    r.suggested = std::vector<std::string>{"c"};
    r.overlayIDs = {"o1", "o2"};
    r.zoomIDs = {"z1"};
    r.title = "Exporting a custom size";
    r.summary = "Took out a long pause and a retake; the demo itself stays as it was.";
    r.description = "How the new export works.";
    r.tags = {"export", "video"};
    r.reviewNotes = std::vector<std::string>{"The cut at 1:02 may clip the start of a sentence."};
    // The mode asked for is auto and the mode used is balanced. Only this pairing makes the card
    // name the pick; with balanced in both places the line goes away.
    r.modeUsed = EditMode::balanced;
    r.options.mode = EditMode::auto_;
    r.creditsUsed = 2;
    r.creditsLeft = 15;
    return r;
}

// The account is declared before the store, so it is destroyed after it. That order matters
// because a store opened with `cloud` has a service built on a reference to the account.
struct AIFixture : CloudTest, Fixture {
    std::unique_ptr<VantrelAccount> account;
    std::unique_ptr<EditorStore> store;

    // The store is settled before its members go. The theme is one shared object for the whole
    // process, so a preset left by the pictures would carry over into the next test.
    void TearDown() override {
        if (store) settle(*store);
        Theme::shared().apply(Theme::Preset::vezar);
    }
    // With `cloud`, edits with the model go to the fake web service through the account.
    EditorStore& openStore(double duration = 120, std::optional<AIEditReport> report = std::nullopt,
                           bool cloud = false) {
        // The old store must be settled and gone before the report on disk is changed, and the
        // report must be in place before the new store opens, as that is how the store comes to
        // have it. Without a report the file is removed, so one saved by an earlier call in the
        // same test does not turn up again.
        if (store) settle(*store);
        store.reset();
        meta = sampleMeta(duration);
        if (report) report->save(folder);
        else AIEditReport::remove(folder);
        EditorServices s;
        // The cloud edit keeps hold of `*account`, so a test that passes `cloud` has to set the
        // account first. Without it the service is made with no cloud edit at all.
        s.aiEditor = cloud ? std::make_shared<AIEditorService>(std::make_shared<CloudAIEdit>(*account))
                           : std::make_shared<AIEditorService>();
        store = open(std::move(s));
        return *store;
    }
    // Reads through the panel's own function, so the tests see the options as a newly made panel
    // would, not as the widgets show them.
    AIEditOptions options() const { return AIEditPanel::readOptions(*store); }
};

// Each case opens a store of its own length and compares the whole line, so the price, the balance
// and the wording are checked together.
TEST_F(AIFixture, TheLineUnderTheRunButtonAndTheAccountButton) {
    account = signedIn();
    struct Case {
        double duration;
        std::optional<int64_t> balance;
        const char* line;
        const char* button;  // null: none
    };
    // The price steps up between 0.4 s and 301 s and is still 2 credits at 600 s, which fits one
    // credit for each five minutes begun. An unknown balance leaves out the "left" part and the
    // button. The offer to get more already shows with 3 left, although this edit costs 2, but not
    // with 4.
    const Case cases[] = {
        {0.4, std::nullopt, "Uses 1 credit \u00b7 takes about a minute", nullptr},
        {301, 4, "Uses 2 credits \u00b7 4 left \u00b7 takes about a minute", nullptr},
        {600, 3, "Uses 2 credits \u00b7 3 left \u00b7 takes about a minute", "Get 20 more credits"},
        {600, 0, "Uses 2 credits \u00b7 0 left \u00b7 takes about a minute", "Get 20 more credits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        // The last of the four numbers is the one the line shows as left. Setting nullopt takes
        // the balance away again, so that case differs from a balance of 0, which does show the
        // offer.
        account->setCredits(c.balance ? std::optional(AICredits{0, 0, 0, *c.balance}) : std::nullopt);
        openStore(c.duration);
        // The host lives for one turn of the loop and takes its panel with it, so both are gone
        // before the next openStore drops the store they were built on.
        auto* panel = new AIEditPanel(*store, *account);
        PanelHost host(panel);
        EXPECT_EQ(panel->modeHint()->text(), c.line);
        EXPECT_EQ(panel->accountButton()->isVisible(), c.button != nullptr);
        if (c.button) EXPECT_EQ(panel->accountButton()->options().title, c.button);
    }
    // The quick clean needs no account and costs nothing.
    auto* panel = new AIEditPanel(*store, *account);
    // This is still the store of the last case, 600 s with 0 credits, so the offer would show.
    // Turning the model off has to remove it along with the price.
    PanelHost host(panel);
    QTest::mouseClick(panel->toggle(Toggle::useModel), Qt::LeftButton);
    EXPECT_FALSE(options().useModel);
    EXPECT_EQ(panel->modeHint()->text(), "Quick clean on this computer: silences, fillers and obvious retakes. Free.");
    EXPECT_FALSE(panel->accountButton()->isVisible());
}

// One button carries the whole sign-in: the first click starts it, and a second click while it
// waits cancels it and brings the first title back.
TEST_F(AIFixture, SigningInFromThePanelAndCancelling) {
    account = makeAccount();
    openStore(120);
    auto* panel = new AIEditPanel(*store, *account);
    PanelHost host(panel);
    EXPECT_EQ(panel->modeHint()->text(),
              "Sign in for the full edit: it listens to every word and watches the screen. Without it you get the "
              "free quick clean.");
    // A hidden button would take the rest of the test with it, so the test stops here if it does
    // not show.
    ASSERT_TRUE(panel->accountButton()->isVisible());
    EXPECT_EQ(panel->accountButton()->options().title, "Sign in to Vantrel");
    host.save("ai-signed-out");
    QTest::mouseClick(panel->accountButton(), Qt::LeftButton);
    EXPECT_TRUE(account->signingIn());
    // The click must open exactly one page; the fixture collects what the account asks to have
    // opened.
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(panel->accountButton()->options().title, "Waiting for the browser\u2026");
    QTest::mouseClick(panel->accountButton(), Qt::LeftButton);
    EXPECT_FALSE(account->signingIn());
    EXPECT_EQ(panel->accountButton()->options().title, "Sign in to Vantrel");
}

// After nearly every click the options are read back from the store, not from the widgets, so a
// change that only reached the screen would fail here.
TEST_F(AIFixture, OptionsAreStoredAtEachChangeAndModesResetTheirPresets) {
    account = makeAccount();
    openStore(120);
    auto* panel = new AIEditPanel(*store, *account);
    PanelHost host(panel);
    EXPECT_TRUE(panel->modeTile(EditMode::auto_)->isOn());

    // Hiding "Keep silent demo parts" keeps its value.
    QTest::mouseClick(panel->toggle(Toggle::keepSilentDemo), Qt::LeftButton);
    // The value is moved off its starting state first. If hiding the row reset it, the "Off" read
    // below, once the row is back, would be "On".
    EXPECT_FALSE(options().keepSilentDemo);
    QTest::mouseClick(panel->toggle(Toggle::removeSilences), Qt::LeftButton);
    EXPECT_FALSE(panel->toggle(Toggle::keepSilentDemo)->isVisible());
    QTest::mouseClick(panel->toggle(Toggle::removeSilences), Qt::LeftButton);
    EXPECT_TRUE(panel->toggle(Toggle::keepSilentDemo)->isVisible());
    EXPECT_EQ(panel->toggle(Toggle::keepSilentDemo)->options().trailing, "Off");
    EXPECT_EQ(panel->toggle(Toggle::removeSilences)->options().trailing, "On");

    // Chapters and notes are changed before the mode is, to show that a mode sets only its own
    // presets. Both must come through the click on gameplay unchanged.
    QTest::mouseClick(panel->toggle(Toggle::chapters), Qt::LeftButton);
    QTest::keyClicks(panel->notes()->lineEdit(), "for new users");
    QTest::mouseClick(panel->modeTile(EditMode::gameplay), Qt::LeftButton);
    AIEditOptions o = options();
    EXPECT_EQ(o.mode, EditMode::gameplay);
    // From here to the density are the presets of gameplay. The checks after them cover what the
    // mode leaves alone: captions and the model stay on, chapters stay off and the typed notes
    // stay.
    EXPECT_FALSE(o.speedRamps);
    EXPECT_FALSE(o.removeFillers);
    EXPECT_FALSE(o.cutRetakes);
    EXPECT_FALSE(o.zooms);
    EXPECT_EQ(o.density, AIEditOptions::Density::light);
    EXPECT_TRUE(o.captions);
    EXPECT_FALSE(o.chapters);
    EXPECT_TRUE(o.useModel);
    EXPECT_EQ(o.notes, "for new users");
    EXPECT_TRUE(panel->modeTile(EditMode::gameplay)->isOn());
    EXPECT_FALSE(panel->modeTile(EditMode::auto_)->isOn());

    // The chosen mode again after a change by hand brings its presets back.
    QTest::mouseClick(panel->toggle(Toggle::zooms), Qt::LeftButton);
    // Zooms were off through the preset, so one click turns them on. The click on the tile that is
    // already chosen must then do its work again and not be skipped as no change.
    EXPECT_TRUE(options().zooms);
    QTest::mouseClick(panel->modeTile(EditMode::gameplay), Qt::LeftButton);
    EXPECT_FALSE(options().zooms);

    // The looks follow the captions toggle; the choice is kept.
    const auto rects = panel->captionLooks()->segmentRects();
    // The segments have no widgets of their own, so the click goes to the middle of the first
    // one's rectangle, which is the pill look.
    QTest::mouseClick(panel->captionLooks(), Qt::LeftButton, {}, rects[0].center().toPoint());
    EXPECT_EQ(options().captionLook, CaptionLook::pill);
    QTest::mouseClick(panel->toggle(Toggle::captions), Qt::LeftButton);
    EXPECT_FALSE(panel->captionLooks()->isVisible());
    EXPECT_EQ(options().captionLook, CaptionLook::pill);
    // Options are preferences, not project edits.
    EXPECT_EQ(store->undoDepth(), 0);

    // The next window starts with them.
    const AIEditOptions kept = options();
    // A second store takes the place of the first and must read the same options, compared as a
    // whole, so they cannot live only in the first store or its panel.
    openStore(120);
    EXPECT_EQ(options(), kept);
}

TEST_F(AIFixture, ARunShowsItsStageThenItsFailureUntilDismissed) {
    // Signed in, with a web service that knows none of the edit's requests.
    account = signedIn();
    // The last argument gives the store a service that goes through the account, so the run really
    // sends its requests to the fake service.
    openStore(120, std::nullopt, true);
    // Starts from the default options, whatever the preferences held. With the model turned off
    // the run would be the quick clean and would not reach the web service.
    store->setAIOptions(Json(AIEditOptions{}));
    auto* panel = new AIEditPanel(*store, *account);
    PanelHost host(panel);
    EXPECT_EQ(panel->runButton()->options().title, "Edit my video");

    QTest::mouseClick(panel->runButton(), Qt::LeftButton);
    // The run has to be marked as going by the time the click returns. The checks up to the
    // picture rely on that: they do not wait, so they see the first stage before the failure can
    // arrive.
    ASSERT_TRUE(store->aiRunning());
    // The run button is also the progress display. It takes its title from the store's stage and
    // stays disabled, so a second run cannot be started from it.
    EXPECT_EQ(panel->runButton()->options().title, QString::fromStdString(store->aiStage()));
    EXPECT_EQ(panel->runButton()->options().systemImage, "waveform");
    EXPECT_FALSE(panel->runButton()->isEnabled());
    host.save("ai-running");

    // The service does not take the job, so the run fails and says why.
    ASSERT_TRUE(waitFor([&] { return !store->aiRunning(); }, 60));
    // Stops the test if there is no error, because the text check below dereferences it.
    ASSERT_TRUE(store->aiError());
    EXPECT_TRUE(panel->errorRow()->isVisible());
    EXPECT_EQ(panel->errorText()->text(), QString::fromStdString(*store->aiError()));
    EXPECT_TRUE(panel->runButton()->isEnabled());
    EXPECT_EQ(panel->runButton()->options().title, "Edit my video");
    host.save("ai-failed");
    QTest::mouseClick(panel->dismissButton(), Qt::LeftButton);
    // Dismissing clears the error in the store itself, not just the row, so a panel made later
    // would not show it again.
    EXPECT_FALSE(store->aiError());
    EXPECT_FALSE(panel->errorRow()->isVisible());
}

// These texts come from static functions of the card, so a report is enough and no store, account
// or widget is made.
TEST(AIReportTexts, ChipsCostAndTimes) {
    AIEditReport r = sampleReport();
    // 42.5 s reads as 42. The two cuts are a and d, the ones not put back, and the one to check is
    // c. Animations count the overlay ids and zooms the zoom ids; the word stays plural for one.
    EXPECT_EQ(AIReportCard::chipTexts(r),
              QStringList({"\u221242s", "2 cuts", "1 to check", "2 animations", "1 zooms"}));
    r.suggested = std::vector<std::string>{"a"};  // every suggestion applied: nothing to check
    // An empty list gives no chip, the same as no list. With one id in it the chip appears, after
    // all the others.
    r.speedIDs = std::vector<std::string>{};
    EXPECT_EQ(AIReportCard::chipTexts(r), QStringList({"\u221242s", "2 cuts", "2 animations", "1 zooms"}));
    r.speedIDs = std::vector<std::string>{"s"};
    EXPECT_EQ(AIReportCard::chipTexts(r).last(), "1 speed-ups");

    struct Cost {
        bool usedModel;
        int64_t used;
        std::optional<int64_t> left;
        const char* line;
    };
    // The model flag decides first: without it the line is the free one, even with 3 credits used
    // and 2 left in the report. A model run that used 0 credits gives an empty line although 15
    // are left. With no balance known, the line ends after the price.
    const Cost costs[] = {
        {true, 2, 15, "Used 2 credits \u00b7 15 left"},
        {true, 1, std::nullopt, "Used 1 credit"},
        {true, 0, 15, ""},
        {false, 3, 2, "Free quick clean on this computer"},
    };
    for (const Cost& c : costs) {
        r.usedModel = c.usedModel;
        r.creditsUsed = c.used;
        r.creditsLeft = c.left;
        EXPECT_EQ(AIReportCard::costLine(r), c.line);
    }
    // The clock times drop the fraction, so 64.8 s reads 1:04, while the length keeps a tenth:
    // 64.8 - 62 gives 2.8s.
    EXPECT_EQ(AIReportCard::cutTimes(cut("x", 62, 64.8, CutRange::Reason::silence)), "1:02 \u2013 1:04 \u00b7 2.8s");
}

// The account is not signed in here; working through a finished report needs no sign-in.
TEST_F(AIFixture, TheReportCardPutsCutsBackCopiesAndUndoes) {
    account = makeAccount();
    openStore(120, sampleReport());
    // Clears what an earlier test or program left, so the comparison further down can only pass
    // through the click on the copy button.
    QGuiApplication::clipboard()->clear();
    // Held by pointer because the test later swaps the whole host for a new one to see which state
    // outlives the panel.
    auto panel = std::make_unique<PanelHost>(new AIEditPanel(*store, *account));
    auto* ai = panel->findChild<AIEditPanel*>();
    AIReportCard* card = ai->reportCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(ai->runButton()->options().title, "Edit again");
    // The list shows every cut in the report's order, put back or not, so each one can still be
    // switched.
    EXPECT_EQ(card->cuts()->ids(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(cutState(card->report(), "a"), CutState::applied);
    EXPECT_EQ(cutState(card->report(), "b"), CutState::restored);
    EXPECT_EQ(cutState(card->report(), "c"), CutState::openSuggestion);
    // The auto choice's pick is named on the card.
    QStringList hints;
    for (VHint* h : card->findChildren<VHint*>())
        if (h->isVisibleTo(card)) hints << h->text();
    EXPECT_TRUE(hints.contains("Auto picked: Balanced")) << hints.join(" | ").toStdString();
    panel->save("ai-report");

    // Play from 1.5 s before a cut, never before the start.
    QTest::mouseClick(card->playButton("a"), Qt::LeftButton);
    // Cut a starts at 0.8 s, so 1.5 s earlier would be -0.7 and is held at 0. Cut b starts at 62
    // s, which gives 60.5.
    EXPECT_DOUBLE_EQ(store->currentTime(), 0);
    QTest::mouseClick(card->playButton("b"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(store->currentTime(), 60.5);

    // Cutting the open suggestion applies it; putting it back makes it one again.
    const int steps = store->undoDepth();
    EXPECT_EQ(card->toggleButton("c")->options().help, "Cut this");
    QTest::mouseClick(card->toggleButton("c"), Qt::LeftButton);
    card = ai->reportCard();
    EXPECT_EQ(cutState(card->report(), "c"), CutState::applied);
    // Applying a suggestion changes the project, so unlike the options it is one undo step.
    EXPECT_EQ(store->undoDepth(), steps + 1);
    EXPECT_EQ(card->toggleButton("c")->options().help, "Put this part back");
    QTest::mouseClick(card->toggleButton("c"), Qt::LeftButton);
    // c is still in the list of suggestions, so putting it back makes it open again and not merely
    // restored as b is.
    EXPECT_EQ(cutState(ai->reportCard()->report(), "c"), CutState::openSuggestion);
    EXPECT_EQ(card->toggleButton("b")->options().help, "Cut it again");

    // Copy puts the store's text on the clipboard and says so until the
    // panel is made again.
    ASSERT_FALSE(store->youtubeText().empty());
    ASSERT_TRUE(card->copyButton()->isVisible());
    QTest::mouseClick(card->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(store->youtubeText()));
    EXPECT_EQ(card->copyButton()->options().title, "Copied");
    // Changes the report through the store, behind the card's back. The card updates itself, and
    // that update must not reset the button's title.
    store->setAICut(Json(sampleReport().cuts[0]), true);
    EXPECT_EQ(ai->reportCard()->copyButton()->options().title, "Copied");
    panel = std::make_unique<PanelHost>(new AIEditPanel(*store, *account));
    // The old host took its panel and card with it, so `ai` has to be looked up again and `card`
    // must not be used from here on.
    ai = panel->findChild<AIEditPanel*>();
    EXPECT_EQ(ai->reportCard()->copyButton()->options().title, "Copy YouTube text");

    QTest::mouseClick(ai->reportCard()->undoButton(), Qt::LeftButton);
    // Undoing the edit removes the report from the store. The panel then has no card at all, not a
    // hidden one, and its run button goes back to the first title.
    EXPECT_FALSE(store->aiReport());
    EXPECT_EQ(ai->reportCard(), nullptr);
    EXPECT_EQ(ai->runButton()->options().title, "Edit my video");
}

TEST_F(AIFixture, TheAutoPickAndNotesShowOnlyWhenTheyApply) {
    account = makeAccount();
    AIEditReport r = sampleReport();
    openStore(120, r);
    auto* panel = new AIEditPanel(*store, *account);
    PanelHost host(panel);
    // Collects only the hints on show. A hint that was emptied but not hidden would therefore turn
    // up as an empty string, which the loop below looks for.
    auto texts = [&] {
        QStringList t;
        for (VHint* h : panel->reportCard()->findChildren<VHint*>())
            if (h->isVisible()) t << h->text();
        return t;
    };
    EXPECT_TRUE(texts().contains("Auto picked: Balanced"));
    EXPECT_TRUE(texts().contains("Checked its own cut: The cut at 1:02 may clip the start of a sentence."));
    // The mode asked for now equals the mode used, so nothing was picked, and the list of notes is
    // there but empty.
    r.options.mode = EditMode::balanced;
    r.reviewNotes = std::vector<std::string>{};
    // The same card gets a second report, so this checks that lines already on show are taken
    // away, not just that they are never made.
    panel->reportCard()->setReport(r);
    for (const QString& t : texts()) {
        EXPECT_FALSE(t.isEmpty()) << "a blank line is left in the card";
        EXPECT_FALSE(t.startsWith("Auto picked")) << t.toStdString();
        EXPECT_FALSE(t.startsWith("Checked its own cut")) << t.toStdString();
    }
}

TEST_F(AIFixture, Pictures) {
    account = signedIn();
    account->setCredits(AICredits{0, 0, 0, 2});
    for (auto [preset, name] : {std::pair{Theme::Preset::vezar, "vezar"}, std::pair{Theme::Preset::violet, "violet"},
                                std::pair{Theme::Preset::vezarDark, "vezar-dark"}}) {
        // The preset is applied before the panel is made, so each picture shows a panel built
        // under its own theme.
        Theme::shared().apply(preset);
        openStore(120, sampleReport());
        PanelHost host(new AIEditPanel(*store, *account));
        host.save(QStringLiteral("ai-report-") + name);
    }
    Theme::shared().apply(Theme::Preset::vezar);
    PanelHost studio(new AIEditPanel(*store, *account), true);
    studio.save("ai-report-studio");
    // Opening without a report removes the one the pictures above used, so the last picture shows
    // the panel before any edit.
    openStore(120);
    PanelHost idle(new AIEditPanel(*store, *account));
    idle.save("ai-idle-signed-in");
}

}  // namespace
}  // namespace vantrel::test
