// Paths through the content panels that a user takes with one click each:
// the export panel's watermark and formats, the music panel's toggles, the
// overlay style card and a row's summary, a caption row's own remove button,
// and colours picked for the spoken word and the overlay accent. Each runs
// on a real store and the panel's own widgets, and counts the undo steps.
#include "PanelsTestSupport.h"

#include "Design/CardIconButton.h"
#include "Design/ColorPanelBridge.h"
#include "Design/ColorWell.h"
#include "Design/ThemedLabel.h"
#include "Editor/Inspector/DetailTile.h"
#include "Design/KeyedRowList.h"
#include "Design/VCard.h"
#include "Design/KeyCap.h"
#include "Design/VOption.h"
#include "Design/VSegmented.h"
#include "Design/VTextField.h"
#include "Editor/Inspector/CaptionLookPicker.h"
#include "Editor/Inspector/CaptionRow.h"
#include "Editor/Inspector/CaptionsPanel.h"
#include "Editor/Inspector/ExportPanel.h"
#include "Editor/Inspector/MusicPanel.h"
#include "Editor/Inspector/OverlayRow.h"
#include "Editor/Inspector/OverlaysPanel.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLineEdit>

namespace vantrel::test {
namespace {

// Drives content panels with synthetic mouse and key events and checks that store, widgets and
// undo history agree after each action. A test opens a store, hands a newly built panel to a
// PanelHost, which takes ownership through its layout, clicks, and then reads the settings and the
// widgets back. Panels hold a reference to the store, so a host has to go before the store it
// shows is replaced. Undo depth is mostly compared with a base taken after the setup, so that
// preparing edits are not counted. Tables of steps run in order on one store, so a row starts from
// what the row before it left.
TEST_F(PanelFixture, ExportWatermarkAndFormatsShowTheirCardsAndHints) {
    open(30);
    auto* panel = new ExportPanel(*store, [] {});
    PanelHost host(panel);
    // The fields after `click` are the state expected once that click is done. `steps` is the
    // whole undo depth, not the change, so the table counts on a freshly opened store starting at
    // 0.
    struct Step {
        const char* click;  // "gif", "mp4" or "watermark"
        ExportFormat format;
        bool watermark;
        int steps;
    };
    // The rows build on each other: gif gives depth 1, gif again stays at 1, hiding the watermark
    // gives 2, mp4 gives 3 and showing the watermark gives 4. Moving a row changes what the later
    // ones must expect.
    const Step steps[] = {
        {"gif", ExportFormat::gif, true, 1},        {"gif", ExportFormat::gif, true, 1},  // the same format: no step
        {"watermark", ExportFormat::gif, false, 2}, {"mp4", ExportFormat::mp4, false, 3},
        {"watermark", ExportFormat::mp4, true, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.click) + " → " + std::to_string(s.steps));
        // Wrapping `click` in std::string compares the characters, where a bare == would compare
        // pointers. The cast makes the whole choice a QWidget*, which is all mouseClick needs.
        QWidget* target = std::string(s.click) == "watermark" ? static_cast<QWidget*>(panel->watermarkToggle())
                          : std::string(s.click) == "gif"     ? panel->formatOption(ExportFormat::gif)
                                                              : panel->formatOption(ExportFormat::mp4);
        QTest::mouseClick(target, Qt::LeftButton);
        // A click can show or hide cards, so the host gets its new height before visibility is
        // read and before the next click aims at a widget.
        host.settleLayout();
        EXPECT_EQ(store->settings().exportFormat, s.format);
        EXPECT_EQ(store->settings().watermarkEnabled, s.watermark);
        EXPECT_EQ(store->undoDepth(), s.steps);
        const bool gif = s.format == ExportFormat::gif;
        // A GIF has no quality to choose: its hint stands where the card was.
        EXPECT_EQ(panel->qualityCard()->isVisible(), !gif);
        EXPECT_EQ(panel->gifHint()->isVisible(), gif);
        EXPECT_EQ(panel->watermarkToggle()->isOn(), s.watermark);
        EXPECT_EQ(panel->watermarkToggle()->options().title, s.watermark ? "Visible" : "Hidden");
        EXPECT_EQ(panel->watermarkHint()->isVisible(), s.watermark);
        EXPECT_TRUE(panel->summary()->text().endsWith(gif ? "GIF" : "MP4")) << panel->summary()->text().toStdString();
    }
}

TEST_F(PanelFixture, MusicTogglesAreOneStepEachAndDuckingNeedsMusic) {
    open(30);
    auto* panel = new MusicPanel(*store);
    PanelHost host(panel);
    EXPECT_FALSE(panel->duckToggle()->isVisible());  // nothing to duck without music
    // Picking a track is what brings the ducking toggle into view, and the loop below has to click
    // that toggle.
    QTest::mouseClick(panel->tile(MusicTrack::lofiTap), Qt::LeftButton);
    host.settleLayout();
    EXPECT_TRUE(panel->duckToggle()->isVisible());
    // Taken after the track was picked, so that choice is not counted among the toggles' steps.
    const int base = store->undoDepth();
    struct Row {
        const char* name;
        VToggleButton* toggle;
        // A pointer to member lets one loop read a different flag for each row through
        // `settings().*flag`.
        bool EditorSettings::*flag;
    };
    const Row rows[] = {
        {"level", panel->levelToggle(), &EditorSettings::loudnessNormalize},
        {"duck", panel->duckToggle(), &EditorSettings::musicDucking},
        {"transitions", panel->transitionToggle(), &EditorSettings::transitionSounds},
    };
    // Runs on across the rows rather than restarting: level ends at 2, ducking at 4 and
    // transitions at 6.
    int steps = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const bool was = store->settings().*r.flag;
        EXPECT_EQ(r.toggle->isOn(), was);
        // Two clicks, there and back, so both directions are checked whatever the default is, and
        // the flag ends where it began.
        for (const bool expected : {!was, was}) {
            QTest::mouseClick(r.toggle, Qt::LeftButton);
            EXPECT_EQ(store->settings().*r.flag, expected);
            EXPECT_EQ(r.toggle->isOn(), expected);
            EXPECT_EQ(r.toggle->options().trailing, expected ? "On" : "Off");
            EXPECT_EQ(store->undoDepth(), base + ++steps);
        }
        // Undo takes the last click back, and the toggle follows.
        store->undo();
        // The last click went from !was to was, so undoing it must show !was again.
        EXPECT_EQ(store->settings().*r.flag, !was);
        EXPECT_EQ(r.toggle->isOn(), !was);
        // Puts the undone click back. Without it the depth would be one short and the next row's
        // first click would miss its expected base + 3.
        store->redo();
    }
    // Without music again the ducking toggle goes, its value kept.
    const bool ducking = store->settings().musicDucking;
    // Two clicks and an undo with its redo left ducking at its starting value, and that value must
    // outlive the hidden toggle.
    QTest::mouseClick(panel->tile(MusicTrack::none), Qt::LeftButton);
    host.settleLayout();
    EXPECT_FALSE(panel->duckToggle()->isVisible());
    EXPECT_EQ(store->settings().musicDucking, ducking);
}

// Keeps the host as a member so a test can fill the store first and show the panel later. The host
// owns the panel, and `panel` is a plain pointer that is good for as long as the host lives.
struct OverlayPaths : PanelFixture {
    OverlaysPanel* panel = nullptr;
    std::unique_ptr<PanelHost> host;
    // Needs an open store, since it dereferences `store` to build the panel.
    void show() {
        panel = new OverlaysPanel(*store);
        host = std::make_unique<PanelHost>(panel);
    }
};

TEST_F(OverlayPaths, TheStyleCardsThemeIsOneStepAndARowsSummarySelectsWithoutOne) {
    open(60);
    // A new overlay starts at the playhead, so the seeks to 4 and 10 give the 0:04 and 0:10 in the
    // summaries below.
    store->seek(4);
    store->addOverlay(OverlayKind::callout);
    store->seek(10);
    store->addOverlay(OverlayKind::counter);
    // One overlay gets a title and the other an empty one, to cover a summary with its title part
    // and one that stops after the times.
    store->edit([](EditorSettings& s) {
        s.overlays[0].title = "Open settings";
        s.overlays[1].title.clear();
    });
    // With nothing selected both rows start closed, which the loop checks before it presses a
    // summary.
    store->setSelectedOverlayID(std::nullopt);
    show();
    const int base = store->undoDepth();

    // The theme: each other choice one step, the same one none.
    const auto rects = panel->themes()->segmentRects();
    // An ASSERT, because the rects are indexed by theme below and a shorter list would be read
    // past its end.
    ASSERT_EQ(rects.size(), 3u);
    struct Pick {
        OverlayTheme theme;
        int steps;
    };
    // Light counts one step, light again none, glass the second and dark the third, so the depth
    // ends at base + 3.
    for (const Pick& p : {Pick{OverlayTheme::light, 1}, Pick{OverlayTheme::light, 1}, Pick{OverlayTheme::glass, 2},
                          Pick{OverlayTheme::dark, 3}}) {
        SCOPED_TRACE(std::string(rawValue(p.theme)));
        // The theme's enum value serves as the segment's index, so the segments have to stand in
        // the order of the enum.
        QTest::mouseClick(panel->themes(), Qt::LeftButton, {}, rects[size_t(p.theme)].center().toPoint());
        EXPECT_EQ(store->settings().overlayStyle.theme, p.theme);
        EXPECT_EQ(store->undoDepth(), base + p.steps);
    }

    // Each row sums its overlay up and opens it when pressed, as no edit.
    struct RowCase {
        size_t index;
        const char* name;  // what a screen reader says of the summary
        const char* times;
    };
    const RowCase rows[] = {
        {0, "Callout, 0:04 \u2013 0:08 \u00b7 Open settings", "0:04 \u2013 0:08 \u00b7 Open settings"},
        {1, "Counter, 0:10 \u2013 0:14", "0:10 \u2013 0:14"}};
    for (const RowCase& c : rows) {
        SCOPED_TRACE(c.index);
        // A copy, so the id used after the click does not hang on a reference into the settings.
        const OverlayItem item = store->settings().overlays[c.index];
        EXPECT_EQ(overlayTimesText(item), c.times);
        OverlayRow* row = panel->row(item.id);
        ASSERT_TRUE(row);
        // Asks for the accessible name, which puts the overlay's kind before the times and title
        // that are shown.
        QAccessibleInterface* summary = QAccessible::queryAccessibleInterface(row->summary());
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->text(QAccessible::Name), c.name);
        EXPECT_FALSE(row->editor()->isVisible());
        QTest::mouseClick(row->summary(), Qt::LeftButton, {}, QPoint(20, row->summary()->height() / 2));
        EXPECT_EQ(store->selectedOverlayID(), item.id);
        host->settleLayout();
        // Looks the row up again by id, so the check does not rely on the panel having kept the
        // same widget through the selection.
        EXPECT_TRUE(panel->row(item.id)->editor()->isVisible());
        // Still the three theme steps: selecting a row adds nothing to the history.
        EXPECT_EQ(store->undoDepth(), base + 3);
    }
}

TEST_F(PanelFixture, ACaptionRowsOwnTrashRemovesItsCaptionAsOneStepAfterItsTyping) {
    struct Case {
        const char* typed;  // into the row's text before the trash, or nothing
        int steps;          // the typing's visit and the removal
    };
    for (const Case& c : {Case{nullptr, 1}, Case{"Hello there", 2}}) {
        SCOPED_TRACE(c.typed ? c.typed : "nothing typed");
        // On the second pass the earlier store is settled before it is destroyed. Its panel is
        // already gone, as the host died with the previous pass's scope.
        if (store) settle(*store);
        store.reset();
        // Removed once the old store is gone, so this case does not start from what the last one
        // left in the folder.
        fs::remove(folder / "project.json");
        open(30);
        store->edit([](EditorSettings& s) {
            s.captions = {CaptionSegment{"a", 2, 5, "First", std::nullopt},
                          CaptionSegment{"b", 6, 9, "Second", std::nullopt},
                          CaptionSegment{"c", 10, 12, "Third", std::nullopt}};
        });
        const int base = store->undoDepth();
        auto* panel = new CaptionsPanel(*store);
        PanelHost host(panel);
        // Rows are keyed by caption id. The cast is unchecked and counts on this list holding
        // CaptionRow widgets.
        auto* row = static_cast<CaptionRow*>(panel->rows()->row("b"));
        ASSERT_TRUE(row);
        if (c.typed) {
            QLineEdit* field = row->textField()->lineEdit();
            field->setFocus(Qt::TabFocusReason);
            // Selecting everything first makes the typing replace "Second" instead of adding to
            // it.
            field->selectAll();
            QTest::keyClicks(field, c.typed);
            // The text reaches the store while the field still has focus, so the trash is clicked
            // in the middle of a typing visit.
            EXPECT_EQ(store->settings().captions[1].text, c.typed);
        }
        QTest::mouseClick(row->removeButton(), Qt::LeftButton);
        std::vector<std::string> ids;
        for (const CaptionSegment& s : store->settings().captions) ids.push_back(s.id);
        EXPECT_EQ(ids, (std::vector<std::string>{"a", "c"}));
        // The eleven keys of "Hello there" make one step and the removal another, giving base + 2.
        // With nothing typed it is base + 1.
        EXPECT_EQ(store->undoDepth(), base + c.steps);
        // Runs pending deleteLater calls now, so the lookup below sees the list without the row.
        // The local `row` must not be used from here on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(panel->rows()->row("b"), nullptr);
        // One undo brings the caption back as it was last shown.
        store->undo();
        // An ASSERT, since the next line indexes the second caption.
        ASSERT_EQ(store->settings().captions.size(), 3u);
        EXPECT_EQ(store->settings().captions[1].text, c.typed ? c.typed : "Second");
    }
}

TEST_F(PanelFixture, ColoursPickedForTheSpokenWordAndTheOverlayAccentAreOneStepEach) {
    open(30);
    // Done before the panels are built and before a base is read, so it is not counted as a
    // colour's step.
    store->edit([](EditorSettings& s) {
        s.captionLook = CaptionLook::karaoke;
        s.captions = {CaptionSegment{"a", 2, 5, "Hello", std::nullopt}};
    });
    auto* captions = new CaptionsPanel(*store);
    PanelHost captionsHost(captions);
    auto* overlays = new OverlaysPanel(*store);
    PanelHost overlaysHost(overlays);
    struct Pick {
        QColor color;
        const char* text;
        int steps;
    };
    struct Well {
        const char* name;
        ColorWell* well;
        // Called afresh for each pick to read the present value. Returning an optional lets both
        // settings share one signature.
        std::function<std::optional<std::string>()> stored;
        std::vector<Pick> picks;  // the last the same colour again
    };
    // In each list the second and third picks are equal, so the depth goes 1, 2, 2. The texts are
    // lower case with leading zeros kept, as in "#00aa55".
    const Well wells[] = {
        {"spoken word",
         captions->lookPicker()->highlightWell(),
         [&] { return store->settings().captionHighlight; },
         {{QColor(0x12, 0x34, 0x56), "#123456", 1},
          {QColor(0xff, 0x00, 0x80), "#ff0080", 2},
          {QColor(0xff, 0x00, 0x80), "#ff0080", 2}}},
        {"overlay accent",
         overlays->accentWell(),
         [&]() -> std::optional<std::string> { return store->settings().overlayStyle.accent; },
         {{QColor(0x00, 0xaa, 0x55), "#00aa55", 1},
          {QColor(0xaa, 0x55, 0x00), "#aa5500", 2},
          {QColor(0xaa, 0x55, 0x00), "#aa5500", 2}}},
    };
    ColorPanelBridge& bridge = ColorPanelBridge::shared();
    for (const Well& w : wells) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(w.well->isVisible());
        // Read per well, so the accent's steps count from 1 again after the spoken word's two.
        const int base = store->undoDepth();
        // The click opens the shared colour panel for this well, and later picks go there until
        // another well is clicked.
        QTest::mouseClick(w.well, Qt::LeftButton);
        ASSERT_TRUE(bridge.panel());
        for (const Pick& p : w.picks) {
            SCOPED_TRACE(p.text);
            // Setting the dialog's current colour is enough to store it, with no OK pressed.
            bridge.panel()->setCurrentColor(p.color);
            EXPECT_EQ(w.stored(), std::optional<std::string>(p.text));
            EXPECT_EQ(w.well->colorText(), p.text);  // the well shows what is stored
            EXPECT_EQ(store->undoDepth(), base + p.steps);
        }
    }
    // Each pick went to the well opened last: the spoken word kept its colour.
    EXPECT_EQ(store->settings().captionHighlight, std::optional<std::string>("#ff0080"));
    // The panel belongs to a shared bridge that outlives this test, so it would otherwise stay
    // open for the tests that follow.
    bridge.panel()->hide();
}

}  // namespace
}  // namespace vantrel::test
