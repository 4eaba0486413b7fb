// The editor's keys: the sheet's rows and the key handler. How presses reach
// it from the editor's layouts is in tests/Views (KeysTest).
#include "EditorTestSupport.h"

#include "Editor/Store/EditorShortcuts.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using Press = EditorShortcuts::KeyPress;
using Key = Press::Key;

// Leaves `key` and the modifiers at their defaults, as `named` does for the characters. Modifiers
// and repeat are added through `with`.
Press chars(const char* c) {
    Press p;
    p.characters = QString::fromUtf8(c);
    return p;
}
Press named(Key k) {
    Press p;
    p.key = k;
    return p;
}
// Takes the press by value, so `change` edits a copy and the calls can nest inside a table row.
template <class F>
Press with(Press p, F change) {
    change(p);
    return p;
}

TEST(EditorShortcutTable, RowsAndGroups) {
    const auto& rows = EditorShortcuts::all();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(EditorShortcuts::groups(), (std::vector<std::string>{"Playback", "Clips", "Add", "Timeline", "Editor"}));
    EXPECT_EQ(rows[0], (EditorShortcut{"Playback", "Space / K", "Play / Pause"}));
    EXPECT_EQ(rows[4].keys, ", / .  or  Alt \u2190 / \u2192");
    EXPECT_EQ(rows[18].keys, "\\");
    EXPECT_EQ(rows[20].keys, "Ctrl+1 \u2013 Ctrl+9");
    EXPECT_EQ(rows[24], (EditorShortcut{"Editor", "?", "Show shortcuts"}));
    // The set drops duplicates, so equal sizes prove that no two rows share an id.
    std::set<std::string> ids;
    for (const auto& r : rows) ids.insert(r.id());
    EXPECT_EQ(ids.size(), rows.size());
}

// `store` holds pointers into `f` (its clock and preferences), so it must be declared after `f`:
// members are destroyed in reverse order, and the store may still save while going away.
struct Shortcuts : ::testing::Test {
    Fixture f;
    std::unique_ptr<EditorStore> store;
    void SetUp() override { store = f.open(); }
    bool press(const Press& p) { return EditorShortcuts::handle(p, *store); }
};

TEST_F(Shortcuts, ControlAndRepeats) {
    EXPECT_FALSE(press(with(chars("k"), [](Press& p) { p.control = true; })));
    EXPECT_FALSE(press(with(named(Key::left), [](Press& p) { p.control = true; })));
    EXPECT_FALSE(store->isPlaying());

    store->seek(5);
    // A repeated S is reported as handled but cuts nothing; only the fresh press below adds the
    // cut. Seeking keys do act on repeats: J and Left each go back a second, from 5 to 3.
    EXPECT_TRUE(press(with(chars("s"), [](Press& p) { p.repeat = true; })));
    EXPECT_TRUE(store->settings().cutPoints.empty()) << "a held S splits once";
    EXPECT_TRUE(press(chars("s")));
    EXPECT_EQ(store->settings().cutPoints.size(), 1u);
    EXPECT_TRUE(press(with(chars("j"), [](Press& p) { p.repeat = true; })));
    EXPECT_TRUE(press(with(named(Key::left), [](Press& p) { p.repeat = true; })));
    EXPECT_DOUBLE_EQ(store->currentTime(), 3);
}

TEST_F(Shortcuts, SeekingKeys) {
    // Plain steps are 1 s, Shift makes them 5 s, and Shift with Option gives one sixtieth of a
    // second. Command changes nothing on Left. Steps stop at the take's end: 8 + 5 would be 13,
    // but the take is 10 s long.
    struct Row {
        Press press;
        double from, to;
    } rows[] = {
        {named(Key::left), 5, 4},
        {with(named(Key::left), [](Press& p) { p.shift = true; }), 6, 1},
        {with(named(Key::left), [](Press& p) { p.shift = p.option = true; }), 5, 5 - 1.0 / 60},
        {with(named(Key::left), [](Press& p) { p.command = true; }), 5, 4},
        {with(named(Key::right), [](Press& p) { p.shift = true; }), 8, 10},
        {chars("l"), 5, 6},
        {chars("J"), 5, 4},
        {chars(">"), 5, 5 + 1.0 / 60},
        {named(Key::home), 5, 0},
        {named(Key::end), 5, 10},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.to);
        store->seek(r.from);
        EXPECT_TRUE(press(r.press));
        EXPECT_NEAR(store->currentTime(), r.to, 1e-9);
    }

    store->seek(3);
    store->splitAtPlayhead();
    store->seek(6);
    store->splitAtPlayhead();
    // The splits at 3 and 6 are the stops, along with the start. A playhead within a few
    // milliseconds of a stop counts as being on it: Up from 3.005 goes to 0, not back to 3. With
    // no stop left in that direction the key is still handled and the playhead stays, even at
    // 0.005.
    struct Split {
        Key key;
        double from, to;
    } splits[] = {
        {Key::up, 5, 3}, {Key::up, 3.005, 0}, {Key::down, 3.005, 6}, {Key::down, 10, 10}, {Key::up, 0.005, 0.005}};
    for (const auto& s : splits) {
        SCOPED_TRACE(s.from);
        store->seek(s.from);
        EXPECT_TRUE(press(named(s.key)));
        EXPECT_DOUBLE_EQ(store->currentTime(), s.to);
    }
}

TEST_F(Shortcuts, NamedKeysAndCommand) {
    EXPECT_FALSE(press(named(Key::enter))) << "Return outside crop mode is not the editor's";
    EXPECT_TRUE(press(named(Key::escape))) << "Escape is always handled";
    EXPECT_TRUE(press(chars("r")));
    EXPECT_TRUE(store->cropping());
    EXPECT_TRUE(press(named(Key::enter)));
    EXPECT_FALSE(store->cropping());
    EXPECT_TRUE(store->settings().crop);
    // The crop applied above stays in the settings; this pair only enters and leaves the mode,
    // with either letter case.
    EXPECT_TRUE(press(chars("R")));
    EXPECT_TRUE(press(chars("r")));
    EXPECT_FALSE(store->cropping()) << "R again leaves crop mode without applying";

    EXPECT_TRUE(press(named(Key::space)));
    EXPECT_TRUE(store->isPlaying());
    EXPECT_TRUE(press(chars("K")));
    EXPECT_FALSE(store->isPlaying());

    auto command = [](const char* c) { return with(chars(c), [](Press& p) { p.command = true; }); };
    EXPECT_TRUE(press(command("9")));
    EXPECT_EQ(store->tool(), EditorTool::music) << "no camera video: the ninth tool is music";
    EXPECT_FALSE(press(command("0")));
    EXPECT_FALSE(press(command("z"))) << "undo belongs to the menu";
    store->seek(4);
    EXPECT_TRUE(press(command("B")));
    EXPECT_EQ(store->settings().cutPoints, std::vector<double>{4});

    // The store got its own session when it was opened, so the new metadata needs a new store. The
    // file must exist too; then the camera tool joins the list and music is no longer ninth.
    f.meta.webcam = "webcam.mov";
    ASSERT_TRUE(tryWriteFileAtomically(f.folder / "webcam.mov", "x"));
    store = f.open();
    EXPECT_TRUE(press(command("9")));
    EXPECT_EQ(store->tool(), EditorTool::overlays);
}

TEST_F(Shortcuts, CharacterKeys) {
    EXPECT_TRUE(press(chars("z")));
    EXPECT_TRUE(store->addingZoom());
    // Case matters for this letter, unlike K, J and R: z starts adding a zoom, Z switches
    // automatic zoom.
    const bool autoZoom = store->settings().autoZoomEnabled;
    EXPECT_TRUE(press(chars("Z")));
    EXPECT_NE(store->settings().autoZoomEnabled, autoZoom);

    store->seek(2);
    EXPECT_TRUE(press(chars("C")));
    EXPECT_EQ(store->settings().captions.size(), 1u);
    EXPECT_EQ(store->tool(), EditorTool::captions);

    EXPECT_TRUE(press(chars("?")));
    EXPECT_TRUE(store->showShortcuts());
    // Option does not block "?", which toggles the sheet shut again, yet it does block K.
    EXPECT_TRUE(press(with(chars("?"), [](Press& p) { p.option = true; })));
    EXPECT_FALSE(store->showShortcuts());
    EXPECT_FALSE(press(with(chars("k"), [](Press& p) { p.option = true; })));
    EXPECT_FALSE(press(chars("y")));

    // Seven steps give about 17.09. The eighth would give 25.6 and is held at 20, and the minus
    // presses below end at the floor of 1.
    for (int i = 0; i < 7; ++i) press(chars("="));
    EXPECT_NEAR(store->timelineZoom(), std::pow(1.5, 7), 1e-9);
    press(chars("+"));
    EXPECT_EQ(store->timelineZoom(), 20);
    for (int i = 0; i < 12; ++i) press(chars("-"));
    EXPECT_EQ(store->timelineZoom(), 1);
    press(chars("="));
    press(chars("|"));
    EXPECT_EQ(store->timelineZoom(), 1);

    store->seek(5);
    press(chars("2"));
    EXPECT_EQ(store->settings().speedRanges.size(), 1u);
    // Normal speed is the absence of a range, so 1 removes the range instead of storing one.
    press(chars("1"));
    EXPECT_TRUE(store->settings().speedRanges.empty());
    press(chars("x"));
    EXPECT_EQ(store->settings().removedRanges.size(), 1u);
}

}  // namespace
}  // namespace vantrel::test
