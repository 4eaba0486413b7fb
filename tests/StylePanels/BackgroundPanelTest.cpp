// The background panel and its saved looks on a generated recording: each
// choice and its padding rule, the typed colour, the wells, the selection of
// tiles, the sliders' undo steps, the looks card, and the wallpaper tiles.
#include "Design/ColorPanelBridge.h"
#include "Design/ColorWell.h"
#include "Design/KeyedRowList.h"
#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Design/VColorDot.h"
#include "Design/VOption.h"
#include "Design/VTextField.h"
#include "EditorEngine/Backgrounds.h"
#include "Editor/Inspector/BackgroundPanel.h"
#include "Editor/Inspector/DashedButton.h"
#include "Editor/Inspector/LookRow.h"
#include "Editor/Inspector/Presets.h"
#include "Editor/Inspector/SavedLooksCard.h"
#include "Editor/Inspector/WallpaperThumbs.h"
#include "Design/CardIconButton.h"
#include "StylePanels/StylePanelsTestSupport.h"

#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLineEdit>

namespace vantrel::test {
namespace {

// Drives a real background panel with clicks, keys and colour picks, and checks what reaches the
// store: the settings, the number of undo steps and the saved looks. Each test calls show() first,
// because the panel pointer is null until then and most helpers go through it. Control runs both
// ways: input on the panel changes the store, and edits made straight on the store must show in
// the tiles, wells and texts. The theme, the colour dialog and the wallpaper thumbnails are shared
// beyond a single panel, so tests set them up or put them back themselves.
struct BackgroundFixture : ::testing::Test, Fixture {
    // Declared before the window, so it is destroyed after it and the panel shown there does not
    // lose its store first.
    std::unique_ptr<EditorStore> store = open();
    Window window;
    BackgroundPanel* panel = nullptr;

    // The theme is shared, so a fixed preset keeps the colour checks independent of what ran
    // before.
    void SetUp() override { Theme::shared().apply(Theme::Preset::vezar); }
    void TearDown() override { settle(*store); }
    // Makes a new panel each time and does not delete the last one; a test that reopens the panel
    // deletes the old one first.
    BackgroundPanel* show() {
        panel = window.add(new BackgroundPanel(*store));
        window.show(320);
        return panel;
    }
    // Returns null when no tile has this name, so a misspelt name comes back as null and not as
    // some other tile.
    VSwatchTile* preset(const std::string& name) const {
        for (auto& [p, tile] : panel->presetTiles())
            if (p->name == name) return tile;
        return nullptr;
    }
    std::vector<std::string> selectedPresets() const {
        std::vector<std::string> names;
        for (auto& [p, tile] : panel->presetTiles())
            if (tile->selected()) names.push_back(p->name);
        return names;
    }
    void setPadding(double padding) {
        store->edit([&](EditorSettings& s) { s.padding = padding; });
    }
    // The click ties the shared dialog to this well; setting the dialog's current colour then acts
    // like a move in it, with no confirming step.
    void pick(ColorWell* well, const QColor& c) {
        well->click();
        ColorPanelBridge::shared().panel()->setCurrentColor(c);
    }
    // Clears the field and types key by key, so the panel sees each prefix of the text in turn.
    // Without the clearing, new characters would join the old draft and the length rule would be
    // tested on the wrong text.
    void type(const QString& text) {
        QLineEdit* edit = panel->hexField()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(BackgroundFixture, EachChoiceIsOneStepAndLiftsANilPaddingOnly) {
    show();
    struct Choice {
        const char* name;
        double lifted;
        std::function<void(BackgroundFixture&)> act;
    };
    const std::vector<Choice> choices{
        {"preset tile", 8, [](BackgroundFixture& f) { click(f.preset("Sky")); }},
        {"wallpaper tile", 10, [](BackgroundFixture& f) { click(f.panel->wallpaperTile(WallpaperID::aurora)); }},
        {"custom well", 8, [](BackgroundFixture& f) { f.pick(f.panel->customWell(), QColor(0x12, 0x34, 0x56)); }},
        {"gradient start well", 8, [](BackgroundFixture& f) { f.pick(f.panel->fromWell(), QColor(0xaa, 0, 0)); }},
        {"gradient end well", 8, [](BackgroundFixture& f) { f.pick(f.panel->toWell(), QColor(0, 0, 0xaa)); }},
        {"typed colour", 8, [](BackgroundFixture& f) { f.type("#445566"); }},
    };
    for (const Choice& c : choices) {
        // Zero padding would leave no room for a background to show, so a choice lifts it: to 8
        // for colours and gradients, to 10 for a wallpaper. A padding of 5 is the user's own and
        // stays, though it is below both.
        for (double padding : {0.0, 5.0}) {
            SCOPED_TRACE(std::string(c.name) + " padding " + std::to_string(padding));
            store->edit([&](EditorSettings& s) {
                s = EditorSettings{};
                s.padding = padding;
            });
            // Read after the reset above, so that the setup does not count as a step of the
            // choice.
            const int before = store->undoDepth();
            c.act(*this);
            EXPECT_EQ(store->undoDepth(), before + 1);
            EXPECT_EQ(store->settings().padding, padding == 0 ? c.lifted : padding);
            // The same choice again is no step (a well reports the colour it shows).
            c.act(*this);
            EXPECT_EQ(store->undoDepth(), before + 1);
        }
    }
    // What remains is the last choice of the list, the typed colour.
    EXPECT_EQ(store->settings().backgroundType, BackgroundType::solid);
    EXPECT_EQ(store->settings().backgroundColor, "#445566");
    // The dialog is shared and would otherwise stay open into the next test.
    ColorPanelBridge::shared().panel()->hide();
}

TEST_F(BackgroundFixture, ATypedColourAppliesAtItsSeventhCharacterOnlyWhenItIsAHashAndSixDigits) {
    show();
    QLineEdit* edit = panel->hexField()->lineEdit();
    type("#FFAA0");
    // Six characters so far, so nothing is applied yet; the next key makes it seven.
    EXPECT_EQ(store->undoDepth(), 0);
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(store->settings().backgroundColor, "#ffaa00");
    EXPECT_EQ(store->undoDepth(), 1);
    EXPECT_EQ(edit->text(), "#FFAA00");  // the draft stays as typed
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "#ffaa00");

    // Each text fails in its own way: no hash, too short, a sign where a digit belongs, too long,
    // a letter beyond f, a hash in second place. "#ffaa00 " passes through the valid "#ffaa00" on
    // its way, but that is the colour already set, so the undo depth stays at 1. Return then
    // throws the draft away and shows the stored colour.
    for (const char* text : {"ffaa00", "#ffaa0", "#+fffff", "#ffaa00 ", "#ffaa0g", " #ffaa0"}) {
        SCOPED_TRACE(text);
        type(text);
        EXPECT_EQ(store->settings().backgroundColor, "#ffaa00");
        EXPECT_EQ(store->undoDepth(), 1);
        EXPECT_EQ(edit->text(), text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), "#ffaa00");
    }
    EXPECT_TRUE(BackgroundPanel::acceptsTypedColor("#A0b1C2"));
}

TEST_F(BackgroundFixture, TilesSelectByTheirGradientEndsAndNeverUnderAWallpaper) {
    show();
    struct Row {
        const char* name;
        std::function<void(EditorStore&)> set;
        std::vector<std::string> selected;
        std::string firstWell;
    };
    const std::vector<Row> rows{
        {"custom white", [](EditorStore& st) { st.setCustomColor("#ffffff"); }, {"Snow"}, "#ffffff"},
        {"custom cloud start", [](EditorStore& st) { st.setCustomColor("#f8fafc"); }, {}, "#f8fafc"},
        {"upper-case ends",
         [](EditorStore& st) {
             st.edit([](EditorSettings& s) {
                 s.backgroundType = BackgroundType::gradient;
                 s.gradientFrom = "#FF7E5F", s.gradientTo = "#FEB47B";
             });
         },
         {"Sunset"},
         "#FF7E5F"},
        {"wallpaper over sunset ends",
         [](EditorStore& st) {
             st.edit([](EditorSettings& s) {
                 s.backgroundType = BackgroundType::wallpaper;
                 s.backgroundColor = "#000000";
                 s.gradientFrom = "#ff7e5f", s.gradientTo = "#feb47b";
             });
         },
         {},
         "#ff7e5f"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        store->edit([&](EditorSettings& s) { s = EditorSettings{}; });
        r.set(*store);
        // Case does not matter for the match: #FF7E5F and #FEB47B select Sunset. The last row has
        // the same two ends but selects none, because the background type is wallpaper.
        EXPECT_EQ(selectedPresets(), r.selected);
        // The well shows the solid colour for a solid background and otherwise the gradient's
        // start, spelled as stored. Under the wallpaper that is #ff7e5f and not the #000000 of the
        // background colour.
        EXPECT_EQ(panel->customWell()->colorText().toStdString(), r.firstWell);
    }
    // The last row set the type but no wallpaper, so the default one is the selected tile.
    EXPECT_TRUE(panel->wallpaperTile(WallpaperID::meshDawn)->selected());
    EXPECT_EQ(panel->wallpaperTile(WallpaperID::aurora)->selected(), false);
}

TEST_F(BackgroundFixture, TheGradientStripRunsFromTheFirstEndToTheSecondAtAnyAngle) {
    show();
    // The strip shows the order of the colours, not the angle. Whichever way 0 points, 0 and 270
    // are at right angles, so a strip that followed the angle would be vertical for one of them
    // and show a single colour along the middle row.
    for (double angle : {135.0, 0.0, 45.0, 180.0, 270.0}) {
        SCOPED_TRACE(angle);
        store->edit([&](EditorSettings& s) {
            s.backgroundType = BackgroundType::gradient;
            s.gradientFrom = "#00FFFF", s.gradientTo = "#FF69B4", s.gradientAngle = angle;
        });
        settle(*store);
        QWidget* strip = panel->gradientPreview();
        // The grabbed image is measured in device pixels, hence the inset of 3 is scaled by the
        // pixel ratio.
        const QImage picture = strip->grab().toImage();
        // Inside the outline, halfway down: the first end at the left, the second at the right.
        const int y = picture.height() / 2, inset = 3 * int(picture.devicePixelRatio());
        const QColor first = picture.pixelColor(inset, y), last = picture.pixelColor(picture.width() - 1 - inset, y);
        EXPECT_LE(std::abs(first.red() - 0x00) + std::abs(first.green() - 0xFF) + std::abs(first.blue() - 0xFF), 30)
            << first.name().toStdString();
        EXPECT_LE(std::abs(last.red() - 0xFF) + std::abs(last.green() - 0x69) + std::abs(last.blue() - 0xB4), 30)
            << last.name().toStdString();
    }
}

TEST_F(BackgroundFixture, PatternStrengthAndPaddingShowTheirValues) {
    show();
    EXPECT_FALSE(panel->strengthRow()->isVisibleTo(panel));
    EXPECT_EQ(panel->patternOption(PatternKind::diagonal)->toolTip(), "Stripes pattern in the padding");
    click(panel->patternOption(PatternKind::dots));
    EXPECT_EQ(store->settings().backgroundPattern, PatternKind::dots);
    EXPECT_TRUE(panel->patternOption(PatternKind::dots)->isOn());
    EXPECT_TRUE(panel->strengthRow()->isVisibleTo(panel));
    EXPECT_EQ(panel->strengthRow()->valueText(), "50%");
    EXPECT_EQ(panel->strengthRow()->slider()->lower(), 0.1);
    // A second click on the active pattern does not switch it off; that would be a change and
    // bring the depth to 2.
    click(panel->patternOption(PatternKind::dots));
    EXPECT_EQ(store->undoDepth(), 1);

    struct Row {
        double padding;
        const char* text;
        int option;  // the padding choice that is on, or -1
    };
    // The text cuts the fraction off, while an option is on only at its exact value: 12.9 reads
    // 12% but leaves the 12 option off. Values beyond a 64-bit integer stop at its limits, since
    // converting them directly would be undefined.
    for (const Row& r : {Row{0, "0%", 0}, Row{7, "7%", -1}, Row{12, "12%", 2}, Row{12.9, "12%", -1}, Row{22, "22%", 3},
                         Row{1e300, "9223372036854775807%", -1}, Row{-1e300, "-9223372036854775808%", -1}}) {
        SCOPED_TRACE(r.text);
        setPadding(r.padding);
        EXPECT_EQ(panel->paddingValue()->text(), r.text);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(panel->paddingOption(i)->isOn(), i == r.option);
    }
    setPadding(5);
    const int before = store->undoDepth();
    click(panel->paddingOption(1));
    EXPECT_EQ(store->settings().padding, 6);
    click(panel->paddingOption(1));
    EXPECT_EQ(store->undoDepth(), before + 1);
}

TEST_F(BackgroundFixture, ASliderDragIsOneStepAndNoneWhenItEndsWhereItStarted) {
    show();
    VSlider* padding = panel->paddingSlider();
    // The slider passes four positions, yet one undo must bring back the value from before the
    // drag.
    dragSlider(padding, 0.0, {0.2, 0.5, 0.8, 0.6});
    EXPECT_GT(store->settings().padding, 15);
    EXPECT_EQ(store->undoDepth(), 1);
    EXPECT_EQ(panel->paddingValue()->text(), QString::number(int(store->settings().padding)) + "%");
    store->undo();
    EXPECT_EQ(store->settings().padding, 0);
    EXPECT_EQ(padding->value(), 0);
    // The setting changes on the way but ends at its starting value, so no step may be left
    // behind.
    dragSlider(padding, 0.0, {0.5, 0.9, 0.0});
    EXPECT_EQ(store->settings().padding, 0);
    EXPECT_EQ(store->undoDepth(), 0);
}

TEST_F(BackgroundFixture, TheColourPanelIsAlwaysQtsOwnWithoutButtonsAndReportsAsItMoves) {
    show();
    panel->customWell()->click();
    QColorDialog* colours = ColorPanelBridge::shared().panel();
    ASSERT_TRUE(colours);
    EXPECT_TRUE(colours->testOption(QColorDialog::DontUseNativeDialog));
    EXPECT_TRUE(colours->testOption(QColorDialog::NoButtons));
    EXPECT_TRUE(colours->isVisible());  // a widget of its own, not a native dialog somewhere else
    // Each step of a drag is one live change of the background.
    for (int red : {40, 80, 120}) colours->setCurrentColor(QColor(red, 10, 10));
    // Red 120 is 78 in hex and 10 is 0a, so this is the last of the three colours.
    EXPECT_EQ(QString::fromStdString(store->settings().backgroundColor).toLower(), "#780a0a");
    colours->hide();
}

TEST_F(BackgroundFixture, AWellPickedAfterItsToolClosedChangesNothing) {
    show();
    panel->customWell()->click();
    // The shared dialog outlives the panel and its wells, so it must not report to a well that is
    // gone. The panel pointer is dangling from here on; the rest uses the store and the dialog.
    delete panel;
    const EditorSettings before = store->settings();
    ColorPanelBridge::shared().panel()->setCurrentColor(QColor(255, 0, 0));
    EXPECT_EQ(store->settings(), before);
    EXPECT_EQ(store->undoDepth(), 0);
    ColorPanelBridge::shared().panel()->hide();
}

TEST_F(BackgroundFixture, WallpaperThumbnailsAreDrawnOnceAndAFailedOneIsACreamTileThatStillApplies) {
    // Thumbnails outlast a panel, so they are dropped first to make the count start from nothing.
    WallpaperThumbs::forget();
    int calls = 0;
    bool fail = true;
    // Counts the drawings and returns a null image for one wallpaper, which is how a failure is
    // reported.
    WallpaperThumbs::setDrawer([&](WallpaperID id, QSizeF size) {
        ++calls;
        return fail && id == WallpaperID::softOrbs ? QImage() : Backgrounds::wallpaper(id, size);
    });
    show();
    EXPECT_EQ(calls, 8);
    const QImage tile = picture(panel->wallpaperTile(WallpaperID::softOrbs));
    const QRectF inner = panel->wallpaperTile(WallpaperID::softOrbs)->tileRect();
    EXPECT_TRUE(near(tile.pixelColor(inner.center().toPoint()), Tokens::live().cream, 4));
    click(panel->wallpaperTile(WallpaperID::softOrbs));
    EXPECT_EQ(store->settings().backgroundType, BackgroundType::wallpaper);
    EXPECT_EQ(store->settings().wallpaperId, WallpaperID::softOrbs);
    EXPECT_TRUE(panel->wallpaperTile(WallpaperID::softOrbs)->selected());

    // The panel made again (the tool opened again): only the failed one is drawn again.
    fail = false;
    delete panel;
    show();
    // 8 from the first panel plus 1 for the failed tile: a failure is not kept, so it gets another
    // try when the panel is made again.
    EXPECT_EQ(calls, 9);
    delete panel;
    show();
    EXPECT_EQ(calls, 9);
    // The drawer holds references to this test's local variables and must be replaced before they
    // go out of scope.
    WallpaperThumbs::setDrawer({});
}

// ---- saved looks -------------------------------------------------------------------

TEST_F(BackgroundFixture, SavingALookOpensANamingRowThatSavesTheTrimmedNameAndClosesEmpty) {
    show();
    SavedLooksCard* card = panel->looksCard();
    EXPECT_TRUE(card->saveLookButton()->isVisibleTo(card));
    EXPECT_FALSE(card->rows()->isVisibleTo(card));
    EXPECT_EQ(card->saveLookButton()->text(), "+ Save current look as preset");

    click(card->saveLookButton());
    EXPECT_FALSE(card->saveLookButton()->isVisibleTo(card));
    EXPECT_TRUE(card->namingRow()->isVisibleTo(card));
    QLineEdit* name = card->nameField()->lineEdit();
    // The field takes the focus by itself, so the user can type right after the click.
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(name->placeholderText(), "Preset name\u2026");
    QTest::keyClicks(name, "  Demo\t ");
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(store->looks().size(), 1u);
    EXPECT_EQ(store->looks()[0].name, "Demo");
    EXPECT_TRUE(card->saveLookButton()->isVisibleTo(card));
    EXPECT_FALSE(card->namingRow()->isVisibleTo(card));
    ASSERT_NE(card->row(store->looks()[0].id), nullptr);
    EXPECT_EQ(card->row(store->looks()[0].id)->applyButton()->toolTip(), "Apply \u201cDemo\u201d");

    // The next naming row starts empty; a blank name closes it without a look.
    click(card->saveLookButton());
    EXPECT_EQ(name->text(), "");
    QTest::keyClicks(name, "   ");
    click(card->saveButton());
    EXPECT_EQ(store->looks().size(), 1u);
    EXPECT_FALSE(card->namingRow()->isVisibleTo(card));
    // Looks are kept apart from the settings, so saving one adds no undo step.
    EXPECT_EQ(store->undoDepth(), 0);
}

TEST_F(BackgroundFixture, LooksOfOneNameAreTwoRowsAndApplyingIsOneStepDeletingNone) {
    show();
    SavedLooksCard* card = panel->looksCard();
    store->saveLook("Same");
    store->edit([](EditorSettings& s) {
        s.padding = 22, s.cursorStyle = CursorStyle::ring, s.musicTrack = MusicTrack::lofiTap;
        s.cursorColor = "#ef4444";
    });
    store->saveLook("Same");
    ASSERT_EQ(store->looks().size(), 2u);
    // Copies, because one of the looks is deleted below while both ids are still needed.
    const StyleLook plain = store->looks()[0], styled = store->looks()[1];
    EXPECT_NE(plain.id, styled.id);
    EXPECT_EQ(card->rows()->ids(), (std::vector<std::string>{plain.id, styled.id}));

    const int before = store->undoDepth();
    click(card->row(styled.id)->applyButton());  // equals the current style
    EXPECT_EQ(store->undoDepth(), before);
    // The first look was saved before the edit, so it brings back the earlier padding, music and
    // cursor together in one step: a look covers more than the background.
    click(card->row(plain.id)->applyButton());
    EXPECT_EQ(store->undoDepth(), before + 1);
    EXPECT_EQ(store->settings().padding, 0);
    EXPECT_EQ(store->settings().musicTrack, MusicTrack::none);
    EXPECT_EQ(store->settings().cursorStyle, CursorStyle::arrow);

    // Taken after applying, so the checks below show that deleting the applied look leaves its
    // style in place.
    const EditorSettings settings = store->settings();
    click(card->row(plain.id)->deleteButton());
    ASSERT_EQ(store->looks().size(), 1u);
    EXPECT_EQ(store->looks()[0].id, styled.id);
    EXPECT_EQ(store->settings(), settings);
    EXPECT_EQ(store->undoDepth(), before + 1);
}

TEST_F(BackgroundFixture, ALookRowShowsItsDeleteButtonAndSoftFillOnlyUnderThePointer) {
    store->saveLook("Hover me");
    show();
    LookRow* row = panel->looksCard()->row(store->looks()[0].id);
    ASSERT_NE(row, nullptr);
    const Tokens t = Tokens::live();
    EXPECT_FALSE(row->deleteShown());
    EXPECT_EQ(row->applyButton()->fillColor(), t.paper);
    EXPECT_EQ(row->deleteButton()->toolTip(), "Delete preset Hover me");
    const QPoint trash = row->deleteButton()->geometry().center();
    // Reads the drawn pixel as well as the flag, because a button can report itself shown without
    // being painted. The hidden value is measured as a baseline, not assumed to be zero.
    const auto alphaAtTrash = [&] { return picture(row).pixelColor(trash).alpha(); };
    const int hidden = alphaAtTrash();
    hover(row, true);
    EXPECT_TRUE(row->deleteShown());
    EXPECT_EQ(row->applyButton()->fillColor(), t.accentSoft);
    EXPECT_GT(alphaAtTrash(), hidden);
    hover(row, false);
    EXPECT_FALSE(row->deleteShown());
    // Reached by Tab, the row shows its delete button, and the next Tab reaches it.
    row->applyButton()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(row->deleteShown());
    QTest::keyClick(row->applyButton(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(row->deleteButton()->hasFocus());
    // The pointer has left the row, so the focus on the delete button itself keeps it shown;
    // hiding it here would take away the button just reached.
    EXPECT_TRUE(row->deleteShown());
}

}  // namespace
}  // namespace vantrel::test
