// The captions, overlays, music and export panels over a store on a
// generated recording: time fields and their commits, typing as one undo
// step, rows that keep their place and focus, overlay nudges, kinds and the
// position menu, volume texts, the export summary, and pictures.
#include "Design/CardIconButton.h"
#include "Design/ColorWell.h"
#include "Design/VSegmented.h"
#include "Design/DesignFonts.h"
#include "Design/InspectorAction.h"
#include "Design/KeyCap.h"
#include "Design/KeyedRowList.h"
#include "Design/ThemedLabel.h"
#include "Design/VBtn.h"
#include "Design/VCard.h"
#include "Design/VOption.h"
#include "Design/VSlider.h"
#include "Design/VTextField.h"
#include "Editor/Inspector/CappedScrollArea.h"
#include "Editor/Inspector/CaptionLookPicker.h"
#include "Editor/Inspector/CaptionRow.h"
#include "Editor/Inspector/CaptionsPanel.h"
#include "Editor/Inspector/DetailTile.h"
#include "Editor/Inspector/ExportPanel.h"
#include "Editor/Inspector/MusicPanel.h"
#include "Editor/Inspector/OverlayRow.h"
#include "Editor/Inspector/OverlaysPanel.h"
#include "Editor/Inspector/TimeField.h"
#include "Panels/PanelsTestSupport.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>

namespace vantrel::test {
namespace {

// The last field is left unset: a caption made by hand has no word timings, which is the state the
// timings hint looks for.
CaptionSegment caption(const char* id, double start, double end, const char* text) {
    return CaptionSegment{id, start, end, text, std::nullopt};
}

// Replaces the field's text by typing, as a user who selected it all would.
void retype(QLineEdit* field, const QString& text) {
    // Only types a draft. The caller ends the edit with Return or Tab, or by taking the focus
    // away, so that each test can pick the way it commits.
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// show() opens a store, puts the captions in and builds the panel on it. The tests then act on the
// widgets and read the result back through stored() and steps().
struct CaptionsFixture : PanelFixture {
    CaptionsPanel* panel = nullptr;
    std::unique_ptr<PanelHost> host;
    int base = 0;  // the undo steps of the setup
    int steps() const { return store->undoDepth() - base; }

    void show(std::vector<CaptionSegment> captions, double duration = 30) {
        open(duration);
        // Putting the captions in is an edit like any other and can add an undo step, which is why
        // the base is read after it and not before.
        store->edit([&](EditorSettings& s) { s.captions = std::move(captions); });
        base = store->undoDepth();
        panel = new CaptionsPanel(*store);
        host = std::make_unique<PanelHost>(panel);
    }
    // The list hands out plain widgets; the cast holds because the rows of this panel are
    // CaptionRows. An id that is not listed must not be asked for, as the callers use the result
    // unchecked.
    CaptionRow* row(const std::string& id) { return static_cast<CaptionRow*>(panel->rows()->row(id)); }
    // The reference points into the store's current settings, so it is read at once and not kept
    // across an edit. at() throws on a bad index.
    const CaptionSegment& stored(size_t i) { return store->settings().captions.at(i); }
};

// Each case starts again from one caption at 2 to 5 s in a 30 s recording, types into one field,
// commits, and checks the stored time, the text shown and the undo steps.
TEST_F(CaptionsFixture, TimeFieldsCommitWhatTheyReadWithinTheRowsLimits) {
    struct Case {
        bool start;
        const char* typed;
        Qt::Key key;  // Return, or Tab to leave the field
        double stored;
        const char* shown;  // once the field is left
    };
    // A caption keeps at least half a second: start 4.8 against the end at 5 becomes 4.5, and end
    // 2.1 against the start at 2 becomes 2.5. Values outside the recording stop at 0 or 30. Text
    // that does not read as a number, such as "abc" or " 3" with its leading space, leaves the old
    // time, while "3e0" reads as 3. "nan" ends at 0 and "inf" at the recording's end.
    const Case cases[] = {
        {true, "4.8", Qt::Key_Return, 4.5, "4.50"},  {true, "-1", Qt::Key_Return, 0, "0.00"},
        {true, "abc", Qt::Key_Tab, 2, "2.00"},       {true, "3e0", Qt::Key_Tab, 3, "3.00"},
        {true, "nan", Qt::Key_Return, 0, "0.00"},    {true, " 3", Qt::Key_Return, 2, "2.00"},
        {false, "2.1", Qt::Key_Return, 2.5, "2.50"}, {false, "99", Qt::Key_Return, 30, "30.00"},
        {false, "inf", Qt::Key_Return, 30, "30.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        show({caption("a", 2, 5, "Hello")});
        TimeField* field = c.start ? row("a")->startField() : row("a")->endField();
        retype(field, QString::fromUtf8(c.typed));
        QTest::keyClick(field, c.key);
        // After Return the field still has the focus, so it is left here before its text is read.
        // Leaving must not commit a second time, which the step count would show.
        field->clearFocus();
        EXPECT_DOUBLE_EQ(c.start ? stored(0).startTime : stored(0).endTime, c.stored);
        EXPECT_EQ(field->text(), c.shown);
        // An entry that ends at the old time adds no step: "abc" and " 3" leave the start at 2, so
        // 0 steps are expected for them and 1 for the others.
        EXPECT_EQ(steps(), (c.start ? 2.0 : 5.0) == c.stored ? 0 : 1);
    }
}

// An arrow key commits at once, without Return or leaving the field, so each press is its own undo
// step.
TEST_F(CaptionsFixture, ArrowsNudgeByHalfASecondAndCommitAtOnce) {
    show({caption("a", 2, 5, "Hello"), caption("b", 0.2, 1.5, "Hi")});
    TimeField* start = row("a")->startField();
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(stored(0).startTime, 2.5);
    EXPECT_EQ(start->text(), "2.50");
    EXPECT_EQ(steps(), 1);
    TimeField* other = row("b")->startField();
    other->setFocus(Qt::TabFocusReason);
    QTest::keyClick(other, Qt::Key_Down);
    // 0.2 - 0.5 would be -0.3, so the start is held at 0. The shortened nudge is still a change
    // and counts as a step.
    EXPECT_DOUBLE_EQ(stored(1).startTime, 0);
    EXPECT_EQ(steps(), 2);
    // Escape gives the draft back its value.
    QTest::keyClicks(other, "7");
    QTest::keyClick(other, Qt::Key_Escape);
    EXPECT_EQ(other->text(), "0.00");
}

TEST_F(CaptionsFixture, AStartMovedBeforeItsNeighbourKeepsItsRowPlaceAndFocus) {
    show({caption("a", 2, 5, "First"), caption("b", 6, 9, "Second")});
    CaptionRow* b = row("b");
    TimeField* start = b->startField();
    // Moves the second caption's start from 6 to 1, ahead of the first one's 2. Sorting by time at
    // this point would move the row away under the user's hands.
    retype(start, "1");
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(stored(1).startTime, 1);
    EXPECT_EQ(stored(0).id, "a");  // not re-sorted
    EXPECT_EQ(panel->rows()->ids(), (std::vector<std::string>{"a", "b"}));
    // Compares pointers: the row must be the same widget as before, not a new one with the same
    // id, or the focus checked next would be lost.
    EXPECT_EQ(row("b"), b);
    EXPECT_TRUE(start->hasFocus());
    EXPECT_EQ(b->timesLabel()->text(), "0:01 \u2013 0:09");
}

TEST_F(CaptionsFixture, OneVisitOfTheTextFieldIsOneUndoStepEvenAcrossAContextMenu) {
    show({caption("a", 2, 5, "Hi"), caption("b", 6, 9, "There")});
    QLineEdit* text = row("a")->textField()->lineEdit();
    text->setFocus(Qt::MouseFocusReason);
    // Puts the cursor at the end with nothing selected, so the keys add to "Hi" and do not replace
    // it.
    text->end(false);
    QTest::keyClicks(text, " you");
    // Each key reaches the store right away, but the undo step is only made when the visit ends,
    // as the step counts below show.
    EXPECT_EQ(stored(0).text, "Hi you");  // live
    // A popup borrows the focus; the visit goes on.
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(text->mapToGlobal(QPoint(4, 4)));
    // Lets the popup's own events run, so the field really goes through the focus change that the
    // visit has to survive. The same goes for the call after the menu closes.
    QCoreApplication::processEvents();
    menu.close();
    QCoreApplication::processEvents();
    // The focus comes back with the popup reason, the other half of the borrowed focus. " all"
    // then has to join the visit that " you" began.
    text->setFocus(Qt::PopupFocusReason);
    QTest::keyClicks(text, " all");
    // Still 0: had the menu ended the visit, the first piece of typing would already be a step of
    // its own.
    EXPECT_EQ(steps(), 0);
    // Moving to another row's field is what ends the visit, and both pieces of typing become one
    // step. The undo below therefore goes from "Hi you all" straight back to "Hi".
    row("b")->textField()->lineEdit()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(stored(0).text, "Hi you all");
    EXPECT_EQ(steps(), 1);
    store->undo();
    EXPECT_EQ(stored(0).text, "Hi");
    EXPECT_EQ(row("a")->textField()->text(), "Hi");

    // Removing the row while its field is in use closes that visit.
    QLineEdit* other = row("b")->textField()->lineEdit();
    // The focus has been here since the click away from the first row; without it the typing below
    // would not be part of an open visit.
    ASSERT_TRUE(other->hasFocus());
    QTest::keyClicks(other, "!");
    // The caption goes while its field holds a typed "!" that has no step yet. One undo brings it
    // back as "There" and not "There!", so the typing and the removal are taken back together.
    store->removeCaption("b");
    EXPECT_EQ(store->settings().captions.size(), 1u);
    store->undo();
    EXPECT_EQ(store->settings().captions.size(), 2u);
    EXPECT_EQ(stored(1).text, "There");
}

TEST_F(CaptionsFixture, AddingAtThePlayheadAndThePictures) {
    show({}, 60);
    // With no captions the list takes no room, and neither of the two hints has a reason to show.
    EXPECT_FALSE(panel->listArea()->isVisible());
    EXPECT_FALSE(panel->progressHint()->isVisible());
    EXPECT_FALSE(panel->noAudioHint()->isVisible());
    host->save("captions-empty");
    // A new caption lasts 3 s from the playhead: 10 gives 0:10 to 0:13. From 58.5 it would end at
    // 61.5, so it is cut at the recording's 60 s.
    for (double t : {10.0, 58.5}) {
        store->seek(t);
        QTest::mouseClick(panel->addAction(), Qt::LeftButton);
    }
    ASSERT_EQ(store->settings().captions.size(), 2u);
    // The store makes up the ids of added captions, so the row is found through the stored
    // caption.
    EXPECT_EQ(row(stored(0).id)->timesLabel()->text(), "0:10 \u2013 0:13");
    EXPECT_EQ(row(stored(0).id)->textField()->text(), "Caption");
    EXPECT_DOUBLE_EQ(stored(1).endTime, 60);
    std::vector<CaptionSegment> many;
    // Twelve rows are more than the list's height limit holds, so the list has to stop growing and
    // scroll. The third text is long on purpose, to show in the picture how a field deals with it.
    for (int i = 0; i < 12; ++i)
        many.push_back(caption(("c" + std::to_string(i)).c_str(), i * 4, i * 4 + 3.5,
                               i == 2 ? "A longer caption that runs past the width of its field" : "Caption text"));
    store->edit([&](EditorSettings& s) { s.captions = many; });
    // The new rows have to be laid out before the height is read, or the check would see the old
    // size.
    host->settleLayout();
    EXPECT_EQ(panel->listArea()->height(), CaptionsPanel::listCap);
    host->save("captions-rows");
    // A second panel on the same store, for a picture of the same rows in the studio form.
    PanelHost studio(new CaptionsPanel(*store), true);
    studio.save("captions-rows-studio");
}

TEST_F(CaptionsFixture, TheLookPickerShowsTheHighlightAndTheTimingsHintWhenTheyApply) {
    std::vector<CaptionSegment> byHand = {caption("a", 2, 5, "Hello")};
    show(byHand);
    CaptionLookPicker* picker = panel->lookPicker();
    struct Case {
        CaptionLook look;
        bool well;
        const char* shown;  // the well's colour when it shows
        bool hint;
    };
    // The well shows for karaoke and bold, each with a colour of its own, and the hint for every
    // look but pill. Pill has to come first: it is the look a new store has, so clicking it
    // changes nothing.
    const Case cases[] = {
        {CaptionLook::pill, false, "", false},         {CaptionLook::clean, false, "", true},
        {CaptionLook::karaoke, true, "#ffd400", true}, {CaptionLook::bold, true, "#3dff8a", true},
        {CaptionLook::minimal, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CaptionLookPicker::lookName(c.look).toStdString());
        // Taken anew for each look, so every click is judged by the step it adds itself.
        const int before = steps();
        const auto rects = picker->looks()->segmentRects();
        // The look's enum value is used as the index of its segment, so the segments must stand in
        // the order of the enum.
        QTest::mouseClick(picker->looks(), Qt::LeftButton, {}, rects[size_t(c.look)].center().toPoint());
        EXPECT_EQ(store->settings().captionLook, c.look);
        EXPECT_EQ(steps(), before + (c.look == CaptionLook::pill ? 0 : 1));  // pill is the default
        EXPECT_EQ(picker->highlightRow()->isVisible(), c.well);
        if (c.well) EXPECT_EQ(picker->highlightWell()->colorText(), c.shown);
        EXPECT_EQ(picker->timingsHint()->isVisible(), c.hint);
        // The colours in the well are only the looks' defaults. Writing one into the settings when
        // a look is chosen would carry karaoke's yellow over to bold.
        EXPECT_FALSE(store->settings().captionHighlight);  // nothing written until a colour is picked
    }
    // Word timings, even an empty list of them, quiet the hint.
    store->edit([](EditorSettings& s) { s.captions[0].words = std::vector<CaptionWord>{}; });
    EXPECT_FALSE(picker->timingsHint()->isVisible());
}

// ---- overlays -------------------------------------------------------------------------

TEST(OverlayNudges, EndsStayApartAndInsideTheRecording) {
    // `start` says which end is moved and `delta` by how many seconds; the two numbers after them
    // are the times expected once the step is done.
    struct Step {
        bool start;
        double delta;
        double start_, end_;  // after
    };
    struct Case {
        const char* name;
        double start, end, duration;
        std::vector<Step> steps;
    };
    // The least length is 0.8 s. Shortening 2 to 3 s by half a second would end at 2.5, so the end
    // stops at 2.8, and a further step leaves it there. Moving a start from 5 to 5.5 against an
    // end at 5.8 leaves only 0.3 s, so the end is pushed to 6.3. At the recording's own ends a
    // nudge stops and the other time stays.
    const Case cases[] = {
        {"end down to the floor",
         2,
         6,
         30,
         {{false, -0.5, 2, 5.5},
          {false, -0.5, 2, 5},
          {false, -0.5, 2, 4.5},
          {false, -0.5, 2, 4},
          {false, -0.5, 2, 3.5},
          {false, -0.5, 2, 3},
          {false, -0.5, 2, 2.8},
          {false, -0.5, 2, 2.8}}},
        {"start pushes the end", 5, 5.8, 30, {{true, 0.5, 5.5, 6.3}}},
        {"start stops at zero", 0.2, 3, 30, {{true, -0.5, 0, 3}}},
        {"end stops at the end", 20, 30, 30, {{false, 0.5, 20, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayItem item = sample(OverlayKind::lowerThird);
        item.startTime = c.start;
        item.endTime = c.end;
        for (const Step& s : c.steps) {
            // Each result is the input of the next step, so a case walks the overlay along and
            // does not test its steps apart.
            item = nudgedOverlay(item, s.start, s.delta, c.duration);
            // The times are sums of fractions such as 2 + 0.8, so they are compared within a small
            // margin and not exactly.
            EXPECT_NEAR(item.startTime, s.start_, 1e-9);
            EXPECT_NEAR(item.endTime, s.end_, 1e-9);
        }
    }
}

struct OverlaysFixture : PanelFixture {
    OverlaysPanel* panel = nullptr;
    std::unique_ptr<PanelHost> host;
    void show(double duration, bool studio = false) {
        // Opens a store only if the test has none yet. A test can thus open one itself, add
        // overlays and note its undo depth before the panel is built; the duration passed here
        // then has no effect.
        if (!store) open(duration);
        panel = new OverlaysPanel(*store);
        host = std::make_unique<PanelHost>(panel, studio);
    }
    // Needs a selected overlay, as the id is dereferenced unchecked. Adding an overlay selects it,
    // which is what the tests rely on.
    OverlayRow* selectedRow() { return panel->row(*store->selectedOverlayID()); }
};

TEST_F(OverlaysFixture, AddedOverlaysRunFromThePlayheadAndOpenTheirEditor) {
    struct Case {
        OverlayKind kind;
        double duration, playhead, start, end;
    };
    // The counter is added at 10 s in a 12 s recording and has to end with it, at 12. The chapter
    // bar is added at 3 s and runs to the end, at 60.
    const Case cases[] = {{OverlayKind::counter, 12, 10, 10, 12}, {OverlayKind::chapterBar, 60, 3, 3, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // The second case must start with no overlays. The store is settled before it goes, and
        // its project file is removed before show() opens a new one, which would otherwise find
        // the first case's counter in it.
        if (store) settle(*store);
        store.reset();
        fs::remove(folder / "project.json");
        show(c.duration);
        EXPECT_EQ(panel->listCard()->title(), "On the timeline (0)");
        store->seek(c.playhead);
        QTest::mouseClick(panel->addButton(c.kind), Qt::LeftButton);
        ASSERT_EQ(store->settings().overlays.size(), 1u);
        const OverlayItem& o = store->settings().overlays[0];
        EXPECT_DOUBLE_EQ(o.startTime, c.start);
        EXPECT_DOUBLE_EQ(o.endTime, c.end);
        EXPECT_EQ(panel->listCard()->title(), "On the timeline (1)");
        // Adding an overlay also selects it and opens its editor, so the user can fill it in
        // without another click.
        ASSERT_TRUE(selectedRow());
        EXPECT_TRUE(selectedRow()->editor()->isVisible());
        // A counter has a value and no rows; a chapter bar rows and no value.
        const bool counter = c.kind == OverlayKind::counter;
        // A field that the kind does not use may be missing or merely hidden; the test for null
        // accepts both and keeps the call on it from failing.
        EXPECT_EQ(selectedRow()->valueField() && selectedRow()->valueField()->isVisible(), counter);
        EXPECT_EQ(selectedRow()->rowsField() && selectedRow()->rowsField()->isVisible(), !counter);
        host->save(counter ? QStringLiteral("overlays-counter-editor") : QStringLiteral("overlays-chapter-bar-editor"));
    }
}

TEST_F(OverlaysFixture, EditorFieldsNudgesAndThePositionMenu) {
    open(60);
    store->seek(2);
    store->addOverlay(OverlayKind::callout);
    // Read after the callout is added, so steps() counts only what the editor does.
    const int base = store->undoDepth();
    auto steps = [&] { return store->undoDepth() - base; };
    show(60);
    OverlayRow* row = selectedRow();
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->pointButton());  // a callout points
    EXPECT_EQ(row->pointButton()->options().title, "Point at the cursor here");

    // Five letters and a click elsewhere: one step.
    QLineEdit* title = row->titleField()->lineEdit();
    title->setFocus(Qt::MouseFocusReason);
    title->selectAll();
    QTest::keyClicks(title, "Click");
    // Leaving the field ends the visit. The five letters went in as five keys, but they make one
    // step, as in the caption fields.
    title->clearFocus();
    EXPECT_EQ(store->settings().overlays[0].title, "Click");
    EXPECT_EQ(steps(), 1);

    // Nudges: one step each.
    const double end = store->settings().overlays[0].endTime;
    // The two false values pick the end and the earlier direction: the end time goes down by half
    // a second.
    QTest::mouseClick(row->nudgeButton(false, false), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(store->settings().overlays[0].endTime, end - 0.5);
    EXPECT_EQ(steps(), 2);

    // The position menu: a choice is one step, the same choice none.
    EXPECT_EQ(row->positionButton()->text(), "Auto");
    // The click returns while the menu is open, so the test can go through its actions and trigger
    // one directly, with no mouse on the popup.
    QTest::mouseClick(row->positionButton(), Qt::LeftButton);
    QMenu* menu = row->positionMenu();
    ASSERT_TRUE(menu);
    QAction* topLeft = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Top left") topLeft = a;
    // Stops here if no action has that text, as the pointer is used next.
    ASSERT_TRUE(topLeft);
    topLeft->trigger();
    menu->close();
    EXPECT_EQ(store->settings().overlays[0].position, OverlayPosition::topLeft);
    EXPECT_EQ(row->positionButton()->text(), "Top left");
    EXPECT_EQ(steps(), 3);
    QTest::mouseClick(row->positionButton(), Qt::LeftButton);
    // The menu is asked for again after the second click and the first pointer is not used any
    // more, so it does not matter whether each opening makes a new one.
    ASSERT_TRUE(row->positionMenu());
    for (QAction* a : row->positionMenu()->actions())
        if (a->text() == "Top left") a->trigger();
    row->positionMenu()->close();
    EXPECT_EQ(steps(), 3);

    // "Start at playhead" keeps the length.
    const double length = store->settings().overlays[0].endTime - store->settings().overlays[0].startTime;
    store->seek(30);
    QTest::mouseClick(row->playheadButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(store->settings().overlays[0].startTime, 30);
    EXPECT_DOUBLE_EQ(store->settings().overlays[0].endTime, 30 + length);
    host->save("overlays-callout-editor");
}

// The rows field turns each line into one item, however the line was broken.
TEST_F(OverlaysFixture, TheRowsFieldTakesEveryLineBreak) {
    open(60);
    store->addOverlay(OverlayKind::checklist);
    show(60);
    QPlainTextEdit* rows = selectedRow()->rowsField();
    ASSERT_TRUE(rows);
    rows->setFocus(Qt::MouseFocusReason);
    rows->selectAll();
    QTest::keyClicks(rows, "One");
    QTest::keyClick(rows, Qt::Key_Return);
    QTest::keyClicks(rows, "Two");
    // In this editor Shift+Return puts in a line separator and not a new paragraph. Splitting only
    // at paragraphs would join "Two" and "Three" into one item.
    QTest::keyClick(rows, Qt::Key_Return, Qt::ShiftModifier);  // a line separator
    QTest::keyClicks(rows, "Three");
    // A break at the very end leaves an empty last line, and the item for it is kept: four items,
    // the last one "".
    QTest::keyClick(rows, Qt::Key_Return);
    rows->clearFocus();
    // Refers to the items inside the store, so it is taken after the field is left and nothing is
    // edited while it is in use.
    const auto& items = store->settings().overlays[0].items;
    EXPECT_EQ(items, (std::vector<std::string>{"One", "Two", "Three", ""}));
    host->save("overlays-checklist-editor");
    PanelHost studio(new OverlaysPanel(*store), true);
    studio.save("overlays-checklist-editor-studio");
}

// ---- music and export -----------------------------------------------------------------

TEST(MusicTexts, VolumesReadAsWholePercentages) {
    // Volumes may go above 1, so 2 reads 200%. 0.125 is 12.5 percent and must read 13%, the half
    // rounded up.
    const std::pair<double, const char*> cases[] = {{0.05, "5%"},  {0.7, "70%"},   {2, "200%"},
                                                    {1.5, "150%"}, {0.125, "13%"}, {0.28, "28%"}};
    for (auto [value, text] : cases) EXPECT_EQ(MusicPanel::volumeText(value), text) << value;
}

// The two kinds of change are counted together: one step for the tile, and one for the drag
// however many moves it has.
TEST_F(PanelFixture, MusicTilesAndAVolumeDragAreOneStepEach) {
    open(30);
    auto* panel = new MusicPanel(*store);
    PanelHost host(panel);
    EXPECT_FALSE(panel->musicVolume()->isVisible());
    // The microphone slider is not made at all in this case, while the music slider exists and is
    // only hidden until a track is chosen.
    EXPECT_FALSE(panel->micVolume());  // no microphone file of its own
    QTest::mouseClick(panel->tile(MusicTrack::energyKick), Qt::LeftButton);
    EXPECT_EQ(store->settings().musicTrack, MusicTrack::energyKick);
    EXPECT_TRUE(panel->tile(MusicTrack::energyKick)->isOn());
    EXPECT_EQ(store->undoDepth(), 1);
    // The slider has only just come on show, so it needs its layout before its rectangle is used
    // for the drag.
    host.settleLayout();
    ASSERT_TRUE(panel->musicVolume()->isVisible());
    EXPECT_EQ(panel->musicVolume()->valueText(), "28%");
    EXPECT_TRUE(panel->duckToggle()->isVisible());

    VSlider* s = panel->musicVolume()->slider();
    const QRectF f = s->frameRect();
    // Positions are given as fractions of the slider's width at its middle height, so the drag
    // does not depend on the size of the panel.
    const double y = f.center().y();
    mouse(s, QEvent::MouseButtonPress, {f.left() + f.width() * 0.2, y}, Qt::LeftButton);
    for (double x : {0.4, 0.6, 0.7}) mouse(s, QEvent::MouseMove, {f.left() + f.width() * x, y}, Qt::LeftButton);
    // No button is held any more once the release arrives, so the held buttons are given as none.
    mouse(s, QEvent::MouseButtonRelease, {f.left() + f.width() * 0.7, y}, Qt::NoButton);
    // The drag ends at 0.7 of the width. The check only asks for more than 0.5, from 28% at the
    // start, and leaves the exact step from place to volume open.
    EXPECT_GT(store->settings().musicVolume, 0.5);
    // 2 is the tile plus the whole drag: the press and the three moves must not add steps of their
    // own.
    EXPECT_EQ(store->undoDepth(), 2);
    host.save("music-track");
}

TEST_F(PanelFixture, ExportSummaryAndFormats) {
    open(30);
    // The panel does not export by itself; it calls the function it is given. The counter is
    // declared before the host, so it outlives the panel that calls it.
    int exports = 0;
    auto* panel = new ExportPanel(*store, [&] { ++exports; });
    PanelHost host(panel);
    EXPECT_TRUE(panel->formatOption(ExportFormat::mp4)->isOn());
    EXPECT_TRUE(panel->resolutionOption(ExportResolution::p1080)->isOn());
    EXPECT_FALSE(panel->sharpHint()->isVisible());
    // The summary is length, resolution and format; 30 s reads 0:30.
    EXPECT_EQ(panel->summary()->text(), "0:30 \u00b7 1080p \u00b7 MP4");
    host.save("export-mp4");
    // Choosing 4K brings up the hint, which ties the sharper picture to a source that was captured
    // in high resolution.
    QTest::mouseClick(panel->resolutionOption(ExportResolution::p4k), Qt::LeftButton);
    EXPECT_TRUE(panel->sharpHint()->isVisible());
    EXPECT_TRUE(panel->sharpHint()->text().contains("if the source is a high-resolution capture"));
    EXPECT_TRUE(panel->summary()->text().contains("4K"));
    QTest::mouseClick(panel->formatOption(ExportFormat::gif), Qt::LeftButton);
    EXPECT_EQ(store->settings().exportFormat, ExportFormat::gif);
    host.settleLayout();
    host.save("export-gif");
    QTest::mouseClick(panel->exportButton(), Qt::LeftButton);
    // Exactly one call: the earlier clicks on the formats and resolutions must not start an
    // export.
    EXPECT_EQ(exports, 1);

    // A recording with nothing on its output clock reads 0:00.
    settle(*store);
    store.reset();
    // The first store was set to 4K and GIF. Without its project file the new one starts from the
    // defaults, 1080p and MP4, which the last line expects.
    fs::remove(folder / "project.json");
    open(0);
    // The text is made from the store alone, so this case needs no panel.
    EXPECT_EQ(ExportPanel::summaryText(*store), "0:00 \u00b7 1080p \u00b7 MP4");
}

}  // namespace
}  // namespace vantrel::test
