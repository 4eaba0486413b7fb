// The menus and the tray icon: Open Recent, the start/stop title, the theme
// check marks, and whether the tray icon is there by the "showStatusItem"
// setting.
#include "ShellTestSupport.h"

#include "App/MainMenu.h"
#include "Design/Theme.h"
#include "Design/RecordingDate.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Window/EditorWindowController.h"
#include "Library/Library.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/SettingsStore.h"

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSystemTrayIcon>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Turns separators into "-", so one list comparison checks a menu's texts, order and grouping
// together.
QStringList titles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

}  // namespace

TEST(OpenRecent, ListsTheTwelveNewestWithDateAndLength) {
    AppDelegate& d = launched();
    // The lengths run from 60 to 79 seconds without repeating, so a length tells which recording
    // an item stands for.
    for (int i = 0; i < 20; ++i) makeRecording("take-" + std::to_string(100 + i), 60 + i);
    Library::shared().reload();
    QMenu* menu = MainMenu::recentMenu();
    d.fillRecentMenu(menu);
    const auto& sessions = Library::shared().sessions();
    ASSERT_EQ(sessions.size(), 20u);
    ASSERT_EQ(menu->actions().size(), 12);
    // Newest first: the last one made (75 s long) leads, written 1:15.
    EXPECT_EQ(menu->actions()[0]->text(), recordingDateText(sessions[0]) + QStringLiteral(" — 1:19"));
    // Index 0 is i = 19, which is 60 + 19 = 79 s, or 1:19. Index 4 is i = 15, which is 75 s, or
    // 1:15.
    EXPECT_EQ(sessions[4].meta.duration, 75);
    EXPECT_TRUE(menu->actions()[4]->text().endsWith(QStringLiteral(" — 1:15")));
    // The item's data holds the folder of its recording; checking the twelfth shows that the order
    // holds down to the last item.
    EXPECT_EQ(menu->actions()[11]->data().toString().toStdString(), sessions[11].directory.string());

    // Choosing an item opens that recording; one removed since opens nothing.
    world().opened.clear();
    menu->actions()[2]->trigger();
    ASSERT_EQ(world().opened.size(), 1u);
    EXPECT_EQ(world().opened[0], sessions[2]);
    // The folder goes away without a reload or a refill, so the menu still offers it. The missing
    // folder has to be noticed when the item is chosen, and the count staying at 1 shows that
    // nothing was opened.
    std::filesystem::remove_all(sessions[3].directory);
    menu->actions()[3]->trigger();
    EXPECT_EQ(world().opened.size(), 1u);
}

TEST(OpenRecent, EmptyLibraryShowsOneDisabledItem) {
    AppDelegate& d = launched();
    clearLibrary();
    Library::shared().reload();
    QMenu* menu = MainMenu::recentMenu();
    d.fillRecentMenu(menu);
    EXPECT_EQ(titles(menu), QStringList{"No Recordings Yet"});
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
}

TEST(Menus, StartStopTitleAndThemeChecksFollowTheState) {
    AppDelegate& d = launched();
    // This action is in no menu and starts without a text; its object name is all that validate
    // has to recognise it by. The theme action further down is told apart by its data instead.
    QAction toggle;
    toggle.setObjectName("toggleRecording");
    d.validate(&toggle);
    EXPECT_EQ(toggle.text(), "Start Recording");
    world().recorder->start(false);  // counting down (the clock is not moved)
    // The title has to change as early as the countdown, before anything is being recorded.
    ASSERT_TRUE(world().recorder->phase().is(RecorderStore::Phase::Kind::countingDown));
    d.validate(&toggle);
    EXPECT_EQ(toggle.text(), "Stop Recording");
    // During the countdown the same command cancels it.
    d.toggleRecording();
    EXPECT_TRUE(world().recorder->phase().is(RecorderStore::Phase::Kind::idle));

    QAction violet;
    violet.setCheckable(true);
    violet.setData(QStringLiteral("violet"));
    d.chooseTheme("violet");
    d.validate(&violet);
    EXPECT_TRUE(violet.isChecked());
    // The preset is changed here without going through chooseTheme, so the check mark must come
    // from the theme in force and not from the last menu choice.
    Theme::shared().apply(Theme::Preset::vezarDark);  // as the settings window does
    d.validate(&violet);
    EXPECT_FALSE(violet.isChecked());
    // An unknown name must leave the current preset alone rather than fall back to a default.
    d.chooseTheme("no-such-theme");
    EXPECT_EQ(Theme::shared().preset(), Theme::Preset::vezarDark);
}

TEST(MenuBar, EveryWindowHasTheSixMenusAndAnEditorsBarActsOnThatEditor) {
    AppDelegate& d = launched();
    QMenuBar* bar = MainMenu::build(d);
    QStringList menus;
    for (QAction* a : bar->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"V&antrel", "&File", "&Edit", "&View", "&Window", "&Help"}));
    // The tests below reach menus and items by position, and separators count: "Export…" is index
    // 8 because three separators come before it. Adding or moving an item means changing those
    // numbers too.
    QMenu* file = bar->actions()[1]->menu();
    EXPECT_EQ(titles(file), (QStringList{"New Recording", "Start Recording", "-", "Open Recording…", "Open Recent", "-",
                                         "Close Window", "-", "Export…", "Show Recording in File Manager"}));
    EXPECT_EQ(file->actions()[1]->shortcut(), QKeySequence("Ctrl+Shift+R"));
    // Outside an editor window the editor's commands are off.
    EXPECT_FALSE(file->actions()[8]->isEnabled());
    // The pointer file leads into this bar, so it must not be used after this line.
    delete bar;

    // An editor gets a bar of its own, as the application gives it: its
    // commands are on and act on that editor, and its keys have one owner.
    EditorWindowController* editor = d.openEditor(makeRecording("menu-editor", 3));
    ASSERT_NE(editor, nullptr);
    QMenuBar* own = editor->findChild<QMenuBar*>();
    ASSERT_NE(own, nullptr);
    QMenu* editorFile = own->actions()[1]->menu();
    EXPECT_TRUE(editorFile->actions()[8]->isEnabled());
    EXPECT_TRUE(editorFile->actions()[9]->isEnabled());
    // Counts the actions in the whole editor window that claim each shortcut. When two enabled
    // actions share a key in the same context, Qt treats it as ambiguous and triggers neither, so
    // a second owner would make the key useless.
    std::map<QString, int> owners;
    for (QAction* a : editor->findChildren<QAction*>())
        if (!a->shortcut().isEmpty()) ++owners[a->shortcut().toString()];
    for (const auto& [key, count] : owners) EXPECT_EQ(count, 1) << key.toStdString();

    // A single edit from 0 to 1 gives undo and redo one step to move across. They are triggered
    // through the editor's own bar, so the values read back show that its commands reach this
    // editor's store.
    editor->store().edit([](EditorSettings& s) { s.trimStart = 1; });
    ASSERT_TRUE(editor->store().canUndo());
    QMenu* edit = own->actions()[2]->menu();
    edit->actions()[0]->trigger();  // Undo
    EXPECT_EQ(editor->store().settings().trimStart, 0);
    edit->actions()[1]->trigger();  // Redo
    EXPECT_EQ(editor->store().settings().trimStart, 1);
    editorFile->actions()[8]->trigger();  // Export…
    EXPECT_NE(editor->exportPanel(), nullptr);
    // The export panel is dismissed before the editor it belongs to is closed.
    editor->exportPanel()->reject();
    editor->close();
    settle();
}

TEST(StatusItem, FollowsTheSetting) {
    struct Row {
        const char* name;
        // No value here means that the key is removed from the settings, which is a different case
        // from a stored false.
        std::optional<QVariant> stored;
        bool present;
    };
    // Of these rows, the stored false is the one that hides the icon; a missing key and a text
    // that is not a truth value both leave it showing.
    const Row rows[] = {
        {"absent", std::nullopt, true},
        {"false", QVariant(false), false},
        {"true", QVariant(true), true},
        {"a text", QVariant(QStringLiteral("sometimes")), true},
    };
    AppDelegate& d = launched();
    SettingsStore& settings = SettingsStore::shared();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored) settings.setValue("showStatusItem", *row.stored);
        else settings.remove("showStatusItem");
        // The notification is posted by hand after the setting is written, and the icon is
        // expected to match as soon as post returns.
        NotificationCenter::shared().post(Notifications::statusItemChanged);
        EXPECT_EQ(d.statusItem() != nullptr, row.present);
    }
    // Turning it on while it is there makes no second one.
    settings.setValue("showStatusItem", true);
    NotificationCenter::shared().post(Notifications::statusItemChanged);
    // Comparing the pointers shows that the same icon object is kept, not just that one exists.
    QSystemTrayIcon* first = d.statusItem();
    NotificationCenter::shared().post(Notifications::statusItemChanged);
    EXPECT_EQ(d.statusItem(), first);
}

TEST(StatusItem, ShowsTheTimeOnlyWhileRecording) {
    AppDelegate& d = launched();
    ASSERT_NE(d.statusItem(), nullptr);
    // Minutes do not roll over into hours: 3605 s is 60 minutes and 5 seconds, written 60:05.
    EXPECT_EQ(AppDelegate::elapsedTitle(3605), QStringLiteral("● 60:05"));

    QMenu menu;
    d.fillStatusMenu(&menu);
    EXPECT_EQ(titles(&menu), (QStringList{"Start Recording", "-", "Show Vantrel", "-", "Quit Vantrel"}));

    RecorderStore& r = *world().recorder;
    // With the countdown off, the take starts without the test moving the clock. The script has to
    // be set before start, since the capture program plays it.
    r.setCountdown(false);
    world().fake->script(takeScript("2.0"));
    r.start(false);
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(RecorderStore::Phase::Kind::recording); }));
    world().clock.advance(1.0);
    // The last digit of the seconds is left open, so the check accepts 00:00 to 00:09 and does not
    // depend on exactly when the recording began.
    EXPECT_TRUE(d.statusItem()->toolTip().contains(QStringLiteral("● 00:0")));
    // The menu still holds the five items from the first fill. Exactly seven afterwards shows that
    // filling replaces the old items, as adding to them would give twelve.
    d.fillStatusMenu(&menu);
    const QStringList during = titles(&menu);
    ASSERT_EQ(during.size(), 7);
    EXPECT_TRUE(during[0].startsWith(QStringLiteral("● 00:0")));
    EXPECT_EQ(during.mid(1),
              (QStringList{"Stop Recording", "Mark Zoom Here", "-", "Show Vantrel", "-", "Quit Vantrel"}));

    r.toggle();
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(RecorderStore::Phase::Kind::idle); }));
    // Once the take is over, the elapsed time must be gone from the tool tip.
    EXPECT_EQ(d.statusItem()->toolTip(), QStringLiteral("Vantrel"));
}
