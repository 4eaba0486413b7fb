// The modal card, the shortcuts sheet and the export sheet, over a real
// export of a generated barcode recording; and how the root lays them over
// the editor while the store asks for them.
#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Editor/Store/EditorShortcuts.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/ShortcutsSheet.h"
#include "Export/Exporter.h"
#include "Views/ViewsTestSupport.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace vantrel::test {
namespace {

void click(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ExportSheetParts, PercentAndBarWidth) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double progress;
        const char* text;
        double fill;  // on a 300-point track
    };
    for (const Case& c : {Case{0, "0%", 8}, Case{0.004, "0%", 8}, Case{0.424, "42%", 127.2}, Case{0.995, "100%", 298.5},
                          Case{1, "100%", 300}, Case{nan, "0%", 8}, Case{1.7, "170%", 300}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExportSheet::percentText(c.progress), c.text);
        EXPECT_DOUBLE_EQ(ExportProgressBar::fillWidth(300, c.progress), c.fill);
    }
    Theme::shared().apply(Theme::Preset::vezar);
    const Tokens t = Tokens::live();
    ExportProgressBar bar;
    bar.resize(300, 14);
    const QImage empty = picture(&bar);
    EXPECT_EQ(empty.pixelColor(5, 7), t.accent);  // the 8-point sliver at 0
    EXPECT_EQ(empty.pixelColor(20, 7), t.paper);
    bar.setProgress(1);
    EXPECT_EQ(picture(&bar).pixelColor(290, 7), t.accent);
}

struct SheetFixture : ::testing::Test {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
    std::unique_ptr<Recording> rec;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<EditorRootView> root;
    std::vector<fs::path> revealed, opened;

    void open(int frames) {
        rec = std::make_unique<Recording>(dir / "20240101-120000", frames);
        EditorServices s;
        s.scheduler = &clock;
        s.settingsStore = &prefs;
        store = std::make_unique<EditorStore>(rec->session(), s);
        EditorRootView::Actions a;
        a.stillPreview = true;
        a.panels = [this](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{*store, {}}); };
        a.reveal = [this](const fs::path& f) { revealed.push_back(f); };
        a.open = [this](const fs::path& f) { opened.push_back(f); };
        root = std::make_unique<EditorRootView>(*store, std::move(a));
        root->resize(1440, 900);
        root->show();
    }
    void SetUp() override { Theme::shared().apply(Theme::Preset::vezar); }
    void TearDown() override {
        if (store) {
            if (auto e = store->exporter()) e->cancelled = true;
            waitFor([&] { return !store->exporting(); }, 120);
        }
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (store) settle(*store);
    }
    void finish() {
        ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
    }
    QPoint backdrop() const { return QPoint(20, 880); }
};

TEST_F(SheetFixture, AFinishedExportShowsItsFileUntilDone) {
    open(30);
    const fs::path out = dir / "a-rather-long-name-for-an-exported-movie-of-the-quarterly-review-vantrel.mp4";
    store->exportTo(out);
    ExportSheet* sheet = root->exportSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->state(), ExportSheet::State::running);
    EXPECT_FALSE(sheet->dismissable());
    click(sheet, backdrop());  // inert while running
    EXPECT_EQ(root->exportSheet(), sheet);
    EXPECT_FALSE(sheet->handleKey(Qt::Key_Return));

    finish();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(root->exportSheet(), sheet);  // the same sheet moves on to the result
    EXPECT_EQ(sheet->state(), ExportSheet::State::finished);
    EXPECT_EQ(sheet->fileLabel()->text(), QString::fromStdString(out.filename().string()));
    // A long name is cut in its middle, so its end stays: the label draws
    // as it does when told to cut there, and not as when cut at its end.
    {
        ThemedLabel* file = sheet->fileLabel();
        QCoreApplication::processEvents();
        EXPECT_LT(file->width() + 40, file->sizeHint().width());  // far too long to show whole
        const QImage shown = picture(file);
        file->setElideMode(Qt::ElideRight);
        EXPECT_NE(picture(file), shown);
        file->setElideMode(Qt::ElideMiddle);
        EXPECT_EQ(picture(file), shown);
    }
    sheet->revealButton()->click();
    sheet->openButton()->click();
    EXPECT_EQ(revealed, std::vector<fs::path>{out});
    EXPECT_EQ(opened, std::vector<fs::path>{out});
    EXPECT_EQ(root->exportSheet(), sheet);  // both leave the sheet open

    click(sheet, sheet->cardRect().center());  // a click on the card stays there
    EXPECT_EQ(root->exportSheet(), sheet);
    EXPECT_TRUE(sheet->handleKey(Qt::Key_Return));  // Return is Done
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->exportSheet(), nullptr);
    EXPECT_FALSE(store->exportedURL());
    EXPECT_FALSE(store->exportError());
}

TEST_F(SheetFixture, CancelEndsInAFailureThatStaysUntilClosed) {
    open(900);
    store->exportTo(dir / "long.mp4");
    ExportSheet* sheet = root->exportSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->cancelButton()->click();
    EXPECT_EQ(sheet->state(), ExportSheet::State::running);  // until the store hears the end
    finish();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(root->exportSheet(), sheet);
    EXPECT_EQ(sheet->state(), ExportSheet::State::failed);
    EXPECT_FALSE(store->exporting());
    EXPECT_EQ(sheet->failedTitleLabel()->text(), "Export didn't finish");
    EXPECT_EQ(sheet->errorLabel()->text(), "Export cancelled");
    EXPECT_FALSE(fs::exists(dir / "long.mp4"));
    click(sheet, backdrop());  // the backdrop clears a result
    EXPECT_EQ(root->exportSheet(), nullptr);

    // A failure before any run: the store's message, closed by Close.
    store->exportTo(rec->folder / "screen.mp4");
    sheet = root->exportSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->state(), ExportSheet::State::failed);
    EXPECT_TRUE(sheet->errorLabel()->text().startsWith("Choose another name"));
    QCoreApplication::processEvents();
    // The message wraps and keeps its whole height.
    ThemedLabel* error = sheet->errorLabel();
    EXPECT_GT(error->heightForWidth(error->width()), error->sizeHint().height());
    EXPECT_GE(error->height(), error->heightForWidth(error->width()));
    sheet->closeButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->exportSheet(), nullptr);
    // Cancel with no exporter running changes nothing.
    store->exportTo(rec->folder / "screen.mp4");
    root->exportSheet()->cancelButton()->click();
    EXPECT_EQ(root->exportSheet()->state(), ExportSheet::State::failed);
}

TEST_F(SheetFixture, TheShortcutsSheetClosesByButtonEscapeAndBackdrop) {
    open(30);
    auto reopen = [&] {
        store->setShowShortcuts(true);
        EXPECT_NE(root->shortcutsSheet(), nullptr);
        return root->shortcutsSheet();
    };
    ShortcutsSheet* sheet = reopen();
    click(sheet, sheet->cardRect().center());
    EXPECT_TRUE(store->showShortcuts());
    sheet->closeButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(store->showShortcuts());
    EXPECT_EQ(root->shortcutsSheet(), nullptr);

    sheet = reopen();
    EXPECT_TRUE(sheet->handleKey(Qt::Key_Escape));
    EXPECT_FALSE(store->showShortcuts());
    sheet = reopen();
    click(sheet, backdrop());
    EXPECT_FALSE(store->showShortcuts());

    // Its list: every row of the table, in groups, scrolling under a fixed title.
    sheet = reopen();
    QCoreApplication::processEvents();
    ASSERT_EQ(sheet->groupTitles().size(), 5u);
    EXPECT_EQ(static_cast<ThemedLabel*>(sheet->groupTitles()[0])->text(), "PLAYBACK");
    EXPECT_EQ(sheet->findChildren<ShortcutKeys*>().size(), EditorShortcuts::all().size());
    EXPECT_EQ(sheet->list()->height(), ShortcutsSheet::maxListHeight);
    EXPECT_GT(sheet->list()->verticalScrollBar()->maximum(), 0);
    QWidget* body = sheet->list()->widget();
    EXPECT_EQ(sheet->groupTitles()[0]->mapTo(body, QPoint()).y(), 0);
    for (size_t i = 1; i < sheet->groupTitles().size(); ++i) {
        // 4 points between rows, and 10 more above a group's title.
        QWidget* title = sheet->groupTitles()[i];
        const int top = title->mapTo(body, QPoint()).y();
        int above = 0;
        for (auto* keys : sheet->findChildren<ShortcutKeys*>()) {
            QWidget* row = keys->parentWidget();
            const int bottom = row->mapTo(body, QPoint(0, row->height())).y();
            if (bottom <= top) above = std::max(above, bottom);
        }
        EXPECT_EQ(top - above, 14) << i;
    }
}

TEST_F(SheetFixture, TheExportSheetLiesAboveTheShortcutsSheet) {
    open(30);
    store->setShowShortcuts(true);
    store->exportTo(rec->folder / "screen.mp4");  // fails at once: the sheet stays up
    ASSERT_NE(root->exportSheet(), nullptr);
    ASSERT_NE(root->shortcutsSheet(), nullptr);
    EXPECT_EQ(root->topSheet(), root->exportSheet());
    const auto children = root->children();
    EXPECT_GT(children.indexOf(root->exportSheet()), children.indexOf(root->shortcutsSheet()));
    // Clicks in the middle of the window, card or not, reach the export sheet.
    QWidget* centre = root->childAt(720, 450);
    EXPECT_TRUE(centre == root->exportSheet() || root->exportSheet()->isAncestorOf(centre));
    QWidget* hit = root->childAt(root->exportSheet()->cardRect().center());
    EXPECT_TRUE(hit == root->exportSheet() || root->exportSheet()->isAncestorOf(hit));
}

}  // namespace
}  // namespace vantrel::test
