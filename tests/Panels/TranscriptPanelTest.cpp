// The transcript panel over a store with words: the chips' layout, current
// word and tooltips, clicks and Shift-clicks, the Cut/Restore button, the
// empty, loading and failed states, the shared width cache, and pictures.
#include "Design/CardIconButton.h"
#include "Design/InspectorAction.h"
#include "Design/KeyCap.h"
#include "Design/VBtn.h"
#include "Editor/Inspector/CappedScrollArea.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Inspector/TranscriptPanel.h"
#include "Editor/Inspector/WordChips.h"
#include "Editor/Inspector/WordWidths.h"
#include "Editor/Services/SpeechAdapters.h"
#include "Panels/PanelsTestSupport.h"

#include <QtWidgets/QScrollBar>

namespace vantrel::test {
namespace {

// Checks the transcript panel and its word chips from the plain text and timing rules up to
// clicks, keys, scrolling and saved pictures. Most tests put this sentence's 28 words into a
// store, show a TranscriptPanel in a PanelHost, act on the chips, a button or the store, and read
// back the selection, the cuts and the playhead. Store and panel are expected to follow each other
// at once, so many checks come straight after the action. Word positions matter: word i starts at
// 0.5 + i * 0.5 seconds, and the indexes and times in the tests are worked out from that.
const char* const kText =
    "So today I want to show you how the new export works and why it is faster than before when you pick "
    "a custom size for the video";

// Words of `text`, one every 0.5 s, each 0.4 s long.
std::vector<CaptionWord> wordsOf(const QString& text, double from = 0.5) {
    std::vector<CaptionWord> words;
    // Skipping empty parts keeps a doubled space from becoming a word without text.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // With the default start, word 4 runs from 2.5 to 2.9 and word 5 begins at 3.0, so 0.1 s of
    // silence lies between neighbours.
    for (int i = 0; i < parts.size(); ++i)
        words.push_back({parts[i].toStdString(), from + i * 0.5, from + i * 0.5 + 0.4});
    return words;
}

// Adds a transcript to the panel fixture, and a way to cut one word without going through the
// panel.
struct TranscriptFixture : PanelFixture {
    // Opens a fresh store, replacing the current one, so a panel on the old store has to be gone
    // before this is called.
    EditorStore& withWords(const char* text = kText) {
        EditorStore& s = open(30);
        s.setTranscriptWords(wordsOf(QString::fromUtf8(text)));
        return s;
    }
    // Cuts by time range in one undoable edit and leaves the selection alone. The 0.02 s margin
    // covers the word and stays clear of its neighbours: word 5 becomes 2.98 to 3.42, between an
    // end at 2.9 and a start at 3.5. The index is not checked.
    void cutWord(int index) {
        const CaptionWord w = store->transcriptWords()[size_t(index)];
        store->edit([&](EditorSettings& s) { s.removedRanges.push_back({w.start - 0.02, w.end + 0.02}); });
    }
};

TEST(WordChipsRules, TheCurrentWordLeadsInAndTrailsOff) {
    // The first two words are close enough for lead-in and tail to overlap, while the gap before
    // the third is long enough for no word to be current.
    const std::vector<CaptionWord> words = {{"one", 1.0, 1.4}, {"two", 1.5, 1.9}, {"three", 4.0, 4.4}};
    struct Case {
        double time;
        std::optional<int> current;
    };
    // The times sit 0.01 s to either side of the limits. "two" takes over at 1.5 - 0.05 = 1.45,
    // though the tail of "one" would last until 1.4 + 0.35 = 1.75. Its own tail ends at 1.9 + 0.35
    // = 2.25, between the cases 2.24 and 2.26.
    const Case cases[] = {
        {0.0, std::nullopt},
        {0.96, 0},  // 0.04 s before the first word's start
        {1.46, 1},  // the next word takes over as early
        {2.24, 1},
        {2.26, std::nullopt},  // the 0.35 s tail after "two" ends at 1.9
        {3.94, std::nullopt},
        {3.96, 2},  // nothing until 0.05 s before "three"
        {99, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(WordChips::currentWord(words, c.time), c.current);
    }
    // An empty list has no current word and must not be indexed.
    EXPECT_EQ(WordChips::currentWord({}, 1), std::nullopt);
}

TEST(WordChipsRules, TextsOfTheSelectionFooterAndTooltips) {
    EXPECT_EQ(TranscriptPanel::selectionTitle(false, 3), "Cut 3 words");
    EXPECT_EQ(TranscriptPanel::selectionTitle(true, 3), "Restore 3 words");
    EXPECT_EQ(TranscriptPanel::selectionTitle(false, 1), "Cut 1 word");
    EXPECT_EQ(TranscriptPanel::countText(1, 0), "1 words \u00b7 0 cut");
    EXPECT_EQ(TranscriptPanel::countText(128, 12), "128 words \u00b7 12 cut");
    // An uncut word's tooltip is its start time with two decimals. A cut word's tooltip tells how
    // to bring it back instead.
    EXPECT_EQ(WordChips::helpText({"x", 3.25, 3.5}, false), "3.25s");
    EXPECT_EQ(WordChips::helpText({"x", 3.25, 3.5}, true), "Cut \u00b7 select and Restore to put it back");
}

TEST_F(TranscriptFixture, ChipsWrapInsideTheWidthWithoutOverlapping) {
    withWords();
    auto* panel = new TranscriptPanel(*store);
    PanelHost host(panel);
    WordChips* chips = panel->chips();
    const int n = int(store->transcriptWords().size());
    // Guards the checks below: in a very narrow widget the wrapping would say little about the
    // real panel.
    ASSERT_GT(chips->width(), 200);
    // Starts at 1 because the first chip opens a line without a break being seen.
    int lines = 1;
    for (int i = 0; i < n; ++i) {
        const QRectF r = chips->chipRect(i);
        // Chip widths are fractional, so half a pixel over the edge is allowed.
        EXPECT_LE(r.right(), chips->width() + 0.5) << i;
        EXPECT_GE(r.left(), 0) << i;
        // The first chip has no chip before it to be measured against.
        if (i == 0) continue;
        const QRectF before = chips->chipRect(i - 1);
        // An equal top means the same line, where the gap has to be exactly the spacing. Otherwise
        // the chip must start a new line at the left edge, one line gap below the last.
        if (r.top() == before.top()) EXPECT_DOUBLE_EQ(r.left(), before.right() + WordChips::spacing) << i;
        else {
            ++lines;
            EXPECT_EQ(r.left(), 0) << i;
            EXPECT_DOUBLE_EQ(r.top(), before.bottom() + WordChips::lineSpacing) << i;
        }
        // Every chip is found where it is drawn.
        EXPECT_EQ(chips->wordAt(r.center()), i);
    }
    // Makes sure the text really wrapped, so that both branches above were taken.
    EXPECT_GE(lines, 3);
    // The last line ends before the right edge, so the bottom right corner belongs to no chip and
    // gives -1.
    EXPECT_EQ(chips->wordAt(QPointF(chips->width() - 1, chips->height() - 1)), -1);
    EXPECT_EQ(panel->footer()->text(), TranscriptPanel::countText(n, 0));
    // With an open width the words wrap at 300 points.
    EXPECT_EQ(chips->sizeHint().width(), 300);
}

TEST_F(TranscriptFixture, ClicksAndShiftClicksSelectFromTheClickItself) {
    withWords();
    auto* panel = new TranscriptPanel(*store);
    PanelHost host(panel);
    WordChips* chips = panel->chips();
    struct Step {
        int word;
        bool shift;
        // The selection expected after this click, with both ends included.
        EditorStore::WordRange after;
    };
    // The steps share one selection. Shift only widens it: from {3, 3} word 6 gives {3, 6}, word 1
    // gives {1, 6}, and word 4 lies inside and changes nothing.
    const Step steps[] = {
        {3, true, {3, 3}},   // Shift with no selection: just that word
        {6, true, {3, 6}},   // grows to the right
        {1, true, {1, 6}},   // and to the left
        {4, true, {1, 6}},   // inside: kept
        {5, false, {5, 5}},  // a plain click: only that word
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.word);
        QTest::mouseClick(chips, Qt::LeftButton, s.shift ? Qt::ShiftModifier : Qt::NoModifier,
                          chips->chipRect(s.word).center().toPoint());
        EXPECT_EQ(store->transcriptSelection(), std::optional(s.after));
        // The playhead goes to the clicked word, not to the start of the selection: Shift-clicking
        // word 6 gives 3.5 although the range begins at word 3.
        EXPECT_DOUBLE_EQ(store->currentTime(), store->transcriptWords()[size_t(s.word)].start);
    }
    // A press on one word and a release on another picks nothing.
    QTest::mousePress(chips, Qt::LeftButton, {}, chips->chipRect(0).center().toPoint());
    // The release falls on another chip than the press, so the {5, 5} left by the last step must
    // stay.
    QTest::mouseRelease(chips, Qt::LeftButton, {}, chips->chipRect(2).center().toPoint());
    EXPECT_EQ(store->transcriptSelection(), std::optional(EditorStore::WordRange{5, 5}));
}

TEST_F(TranscriptFixture, TheFirstButtonCutsOrRestoresTheSelectedWords) {
    withWords();
    auto* panel = new TranscriptPanel(*store);
    PanelHost host(panel);
    EXPECT_TRUE(panel->selectionHint()->isVisible());
    EXPECT_FALSE(panel->selectionBar()->isVisible());

    // Selects through the store rather than by clicks, so this also checks that the panel follows
    // changes made elsewhere. The second call extends the range to 4 to 6.
    store->selectWord(4, false);
    store->selectWord(6, true);
    EXPECT_FALSE(panel->selectionHint()->isVisible());
    ASSERT_TRUE(panel->selectionBar()->isVisible());
    EXPECT_EQ(panel->cutButton()->options().title, "Cut 3 words");
    EXPECT_EQ(panel->cutButton()->options().variant, VButtonVariant::rose);
    EXPECT_EQ(panel->cutButton()->options().kbd, QStringLiteral("Delete"));

    // One cut word among the three is enough to turn the button to Restore. Its title still counts
    // the whole selection, while the footer counts the single cut.
    cutWord(5);
    EXPECT_EQ(panel->cutButton()->options().title, "Restore 3 words");
    EXPECT_EQ(panel->cutButton()->options().variant, VButtonVariant::white);
    EXPECT_EQ(panel->footer()->text(), TranscriptPanel::countText(int(store->transcriptWords().size()), 1));
    // Restoring brings the cut word back and also drops the selection, which is why the words are
    // selected again below.
    QTest::mouseClick(panel->cutButton(), Qt::LeftButton);
    EXPECT_EQ(store->cutWordCount(), 0);
    EXPECT_FALSE(store->transcriptSelection());

    store->selectWord(4, false);
    store->selectWord(6, true);
    QTest::mouseClick(panel->cutButton(), Qt::LeftButton);
    EXPECT_EQ(store->cutWordCount(), 3);
    for (int i : {4, 5, 6}) EXPECT_TRUE(store->wordIsCut(i)) << i;
    // The neighbours on both sides must stay, so the cut made from the selection may not reach
    // into them.
    EXPECT_FALSE(store->wordIsCut(3));
    EXPECT_FALSE(store->wordIsCut(7));
    // The three steps are cutWord, the restore and the cut. Selecting words adds none.
    EXPECT_EQ(store->undoDepth(), 3);

    store->selectWord(2, false);
    QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(store->transcriptSelection());
}

TEST_F(TranscriptFixture, TheKeyboardMovesBetweenWordsAndPicksThem) {
    withWords();
    auto* panel = new TranscriptPanel(*store);
    PanelHost host(panel);
    WordChips* chips = panel->chips();
    chips->setFocus(Qt::TabFocusReason);
    // Key handling depends on focus, so without it the rest of the test would mean nothing.
    ASSERT_TRUE(chips->hasFocus());
    // Focus starts on word 0, so two presses to the right reach word 2.
    QTest::keyClick(chips, Qt::Key_Right);
    QTest::keyClick(chips, Qt::Key_Right);
    EXPECT_EQ(chips->focusedWord(), 2);
    QTest::keyClick(chips, Qt::Key_Return);
    EXPECT_EQ(store->transcriptSelection(), std::optional(EditorStore::WordRange{2, 2}));
    // Which word lies below depends on the font's widths, so the test reads the index and compares
    // the lines' tops instead of naming a number.
    QTest::keyClick(chips, Qt::Key_Down);
    const int below = chips->focusedWord();
    EXPECT_GT(chips->chipRect(below).top(), chips->chipRect(2).top());
    // Shift with Return extends the selection as a Shift-click does, from word 2 to the word
    // below.
    QTest::keyClick(chips, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(store->transcriptSelection(), std::optional(EditorStore::WordRange{2, below}));
    QTest::keyClick(chips, Qt::Key_Up);
    // Up has to return to the line of word 2, though not necessarily to word 2 itself.
    EXPECT_EQ(chips->chipRect(chips->focusedWord()).top(), chips->chipRect(2).top());
    QTest::keyClick(chips, Qt::Key_End);
    EXPECT_EQ(chips->focusedWord(), int(store->transcriptWords().size()) - 1);
    // Screen readers see each word, its cut and its selection.
    EXPECT_EQ(chips->accessiblePartCount(), int(store->transcriptWords().size()));
    EXPECT_EQ(chips->accessiblePart(0).name, "So");
    // Word 2 is where the selected range begins, and a selected word is reported as checked.
    EXPECT_EQ(chips->accessiblePart(2).checked, std::optional(true));
}

TEST_F(TranscriptFixture, AFocusedLongTranscriptShowsTheFocusedWordNotItsMiddle) {
    // A longer recording is needed here, as word 999 ends at 499.9 s.
    open(600);
    std::vector<CaptionWord> words;
    for (int i = 0; i < 1000; ++i) words.push_back({i % 2 ? "word" : "another", i * 0.5, i * 0.5 + 0.4});
    store->setTranscriptWords(words);
    auto* panel = new TranscriptPanel(*store);
    PanelHost host(panel);
    QScrollBar* bar = panel->listArea()->verticalScrollBar();
    // Makes sure there is a long way to scroll, so that a jump to the middle could not pass for
    // the top.
    ASSERT_GT(bar->maximum(), 1000);
    panel->chips()->setFocus(Qt::TabFocusReason);
    // Lets scrolling queued by the focus change happen before the position is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(panel->chips(), Qt::Key_End);
    // Rounds outwards to whole pixels, so the complete chip has to be in view and not just a part
    // of it.
    const QRect last = panel->chips()->chipRect(999).toAlignedRect();
    EXPECT_TRUE(panel->chips()->visibleRegion().boundingRect().contains(last));
}

TEST_F(TranscriptFixture, EmptyStatesSayWhyThereAreNoWords) {
    {
        // This inner scope ends the first panel before its store is settled and replaced.
        open(30, false);
        auto* panel = new TranscriptPanel(*store);
        PanelHost host(panel);
        EXPECT_TRUE(panel->emptyState()->isVisible());
        EXPECT_FALSE(panel->wordsState()->isVisible());
        EXPECT_FALSE(panel->loadAction()->isEnabled());
        EXPECT_TRUE(panel->noAudioHint()->isVisible());
        EXPECT_FALSE(panel->errorHint()->isVisible());
        host.save("transcript-no-audio");
    }
    settle(*store);
    // The recogniser finds no sound file in this recording: it listens, then
    // its message shows under the button, which is ready for another try.
    EditorServices services;
    // The service has to be handed over when the store is opened, so this case needs a store of
    // its own.
    services.wordTimings = std::make_shared<RecognizedWordTimings>();
    open(30, true, services);
    auto* panel = new TranscriptPanel(*store);
    PanelHost host(panel);
    EXPECT_FALSE(panel->noAudioHint()->isVisible());
    ASSERT_TRUE(panel->loadAction()->isEnabled());
    QTest::mouseClick(panel->loadAction(), Qt::LeftButton);
    // Loading begins within the click itself, so the button's text and disabled state can be
    // checked at once.
    EXPECT_TRUE(store->transcriptLoading());
    EXPECT_EQ(panel->loadAction()->options().title, "Listening\u2026");
    EXPECT_EQ(panel->loadAction()->options().systemImage, "waveform");
    EXPECT_FALSE(panel->loadAction()->isEnabled());
    host.save("transcript-loading");
    // The recogniser answers later, so the test waits for loading to end before it looks for the
    // message.
    ASSERT_TRUE(waitFor([&] { return !store->transcriptLoading(); }, 60));
    ASSERT_TRUE(store->transcriptError());
    EXPECT_TRUE(store->transcriptWords().empty());
    EXPECT_TRUE(panel->errorHint()->isVisible());
    // The hint must show the store's own message, unchanged.
    EXPECT_EQ(panel->errorHint()->text(), QString::fromStdString(*store->transcriptError()));
    EXPECT_TRUE(panel->loadAction()->isEnabled());
    EXPECT_EQ(panel->loadAction()->options().title, "Get the transcript");
    host.save("transcript-failed");
}

TEST_F(TranscriptFixture, ASecondOpeningMeasuresNoWord) {
    withWords();
    // The counter is shared by all tests in the process, so only differences are compared.
    const int before = WordWidths::measuredLists();
    {
        // The scope closes the first panel, so the second one can find the widths only in the
        // cache and not in a living widget.
        auto* panel = new TranscriptPanel(*store);
        PanelHost host(panel);
    }
    const int measured = WordWidths::measuredLists();
    // At most one, since an earlier test may already have measured this same text, and then
    // nothing is added.
    EXPECT_LE(measured, before + 1);
    // Built by the factory and given no parent, so the unique_ptr owns it.
    std::unique_ptr<QWidget> again(makeInspectorPanel(EditorTool::transcript, PanelContext{*store, {}}));
    EXPECT_EQ(WordWidths::measuredLists(), measured);
    // Other words are measured afresh.
    store->setTranscriptWords(wordsOf("a different list of words"));
    // The second panel is still alive and takes in the new words at once, measuring them as one
    // list.
    EXPECT_EQ(WordWidths::measuredLists(), measured + 1);
}

TEST_F(TranscriptFixture, ATickMovesTheHighlightBetweenChips) {
    withWords();
    auto* panel = new TranscriptPanel(*store);
    PanelHost host(panel);
    WordChips* chips = panel->chips();
    // 2.46 is past 2.5 - 0.05 = 2.45, so word 4 is already current before it is spoken.
    store->seek(2.5 - 0.04);  // word 4 starts at 2.5
    EXPECT_EQ(chips->current(), std::optional(4));
    store->seek(2.62);
    EXPECT_EQ(chips->current(), std::optional(4));
    // The last word ends at 14.4 and its tail at 14.75, so no word is current at 29.
    store->seek(29);
    EXPECT_EQ(chips->current(), std::nullopt);
}

TEST_F(TranscriptFixture, Pictures) {
    withWords();
    // Words 9 and 10 are cut so that the pictures show neighbouring cut chips, apart from the
    // current word and the selection.
    cutWord(9);
    cutWord(10);
    store->seek(1.55);  // word 2 is current
    store->selectWord(4, false);
    store->selectWord(6, true);
    // Seeks once more after selecting, so the pictures have word 2 as the current one wherever
    // selecting left the playhead.
    store->seek(1.55);
    for (auto [preset, name] : {std::pair{Theme::Preset::vezar, "vezar"}, std::pair{Theme::Preset::violet, "violet"},
                                std::pair{Theme::Preset::vezarDark, "vezar-dark"}}) {
        // Applied before the panel is built. TearDown sets the usual preset again, so the last one
        // does not carry over into other tests.
        Theme::shared().apply(preset);
        auto* panel = new TranscriptPanel(*store);
        PanelHost host(panel);
        host.save(QStringLiteral("transcript-words-") + name);
    }
    auto* studio = new TranscriptPanel(*store);
    // The loop left the dark preset applied, so this picture and the next are drawn in it. The
    // second argument switches the studio chrome on.
    PanelHost studioHost(studio, true);
    studioHost.save("transcript-words-studio");

    // Drops just the selection: the cuts and the current word stay in the last picture.
    store->setTranscriptSelection(std::nullopt);
    auto* plain = new TranscriptPanel(*store);
    PanelHost plainHost(plain);
    plainHost.save("transcript-words-unselected");
}

}  // namespace
}  // namespace vantrel::test
