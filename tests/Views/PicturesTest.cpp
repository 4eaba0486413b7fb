// Pictures of the frame's pieces in every state, for a person to look at:
// the top bar at two widths, the rail, the inspector headers, the kit and the
// sheets, in each preset (the kit and the sheets also in the Studio look).
// Each picture also gets a check of what must not go wrong in it.
#include "Design/CardIconButton.h"
#include "Design/ColorWell.h"
#include "Design/DesignFonts.h"
#include "Design/InspectorAction.h"
#include "Design/KeyboardFocus.h"
#include "Design/KeyedRowList.h"
#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Design/VSegmented.h"
#include "Design/VCard.h"
#include "Design/VChip.h"
#include "Design/VSlider.h"
#include "Design/WrapRow.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Views/EditorTopBar.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/InspectorView.h"
#include "Editor/Views/ShortcutsSheet.h"
#include "Editor/Views/ToolRail.h"
#include "Export/Exporter.h"
#include "Platform/Icons/SymbolIcons.h"
#include "Views/ViewsTestSupport.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace vantrel::test {
namespace {

// The looks a picture is taken in: the three presets, and the Studio palette.
struct Look {
    // Goes into the file name of each picture, so two looks with the same name would overwrite
    // each other's pictures.
    QString name;
    Theme::Preset preset;
    // Kept apart from the preset because the Studio look still applies one (vezar) to the shared
    // theme; this flag only reaches the widgets through Host.
    bool studio;
};
// The list is built on the first call and shared after that, so callers get a const reference.
const std::vector<Look>& presets() {
    static const std::vector<Look> looks{{"vezar", Theme::Preset::vezar, false},
                                         {"violet", Theme::Preset::violet, false},
                                         {"vezarDark", Theme::Preset::vezarDark, false}};
    return looks;
}
std::vector<Look> presetsAndStudio() {
    // `auto` drops the reference and copies the list, so adding the Studio look below leaves the
    // shared three presets alone.
    auto looks = presets();
    looks.push_back({"studio", Theme::Preset::vezar, true});
    return looks;
}

// A surface in the look's paper colour holding the widget under test.
struct Host : QWidget {
    explicit Host(bool studio) {
        setStudioChrome(this, studio);
        setAutoFillBackground(false);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Asks for the tokens of this widget rather than the live ones, so the paper follows the
        // studio flag given to the constructor.
        p.fillRect(rect(), tokensFor(this).paper);
    }
};

// Handles pending events first, so that layouts and repaints caused by the last resize, hover or
// focus change are in the picture. Callers read pixels of the result at widget coordinates of `w`,
// which match only at a device pixel ratio of 1.
QImage shoot(QWidget* w, const QString& name) {
    QCoreApplication::processEvents();
    const QImage shot = w->grab().toImage();
    // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value; the
    // caller still gets the image for its pixel checks when saving fails.
    EXPECT_TRUE(shot.save(artifact(name + ".png")));
    return shot;
}

struct PictureFixture : ::testing::Test, Fixture {
    void TearDown() override {
        // The theme is shared by the whole process, so the last look of a test would otherwise
        // carry over into the next test.
        Theme::shared().apply(Theme::Preset::vezar);
        // Catches a symbol name that no icon answers to, which would otherwise only be noticed by
        // looking at the pictures; the failure lists the names.
        EXPECT_TRUE(SymbolIcons::unknownRequested().isEmpty())
            << SymbolIcons::unknownRequested().join(", ").toStdString();
    }
};

TEST_F(PictureFixture, TopBarAtTwoWidths) {
    // Made on 15 March 2024 at 09:30 UTC: the title shows that date, not the epoch.
    auto store = std::make_unique<EditorStore>(
        Session{folder, meta, Session::Clock::time_point(std::chrono::seconds(1710495000))}, services());
    store->edit([](EditorSettings& s) { s.aspectRatio = AspectRatio::wide; });
    for (const Look& look : presets()) {
        Theme::shared().apply(look.preset);
        EditorTopBar bar(*store, {}, {}, 12);
        // One bar is resized from wide to narrow, so the later widths also check that an existing
        // bar lays itself out again.
        for (int width : {1440, 1120, 900}) {
            bar.resize(width, 55);
            bar.show();
            const QImage shot = shoot(&bar, QStringLiteral("topbar-%1-%2").arg(look.name).arg(width));
            // The title gives way first; the rest keeps its size.
            EXPECT_EQ(bar.exportButton()->width(), bar.exportButton()->sizeHint().width());
            EXPECT_EQ(bar.aspectControl()->width(), bar.aspectControl()->sizeHint().width());
            EXPECT_EQ(bar.savedNote()->width(), bar.savedNote()->sizeHint().width());
            // QRect::right() is the last column inside the rectangle. At width 900 the button may
            // reach column 888, which leaves columns 889 to 899 free.
            EXPECT_LE(bar.exportButton()->geometry().right(), width - 12);
            // The bar is 55 high, so row 54 is its last.
            EXPECT_EQ(shot.pixelColor(width / 2, 54), Tokens::live().ink);  // the bottom rule
        }
        bar.resize(900, 55);
        QCoreApplication::processEvents();
        // The counterpart of the size checks in the loop: the room missing at 900 has to come out
        // of the title.
        EXPECT_LT(bar.title()->width(), bar.title()->sizeHint().width());
    }
    settle(*store);
}

TEST_F(PictureFixture, RailWithSelectedHoveredAndFocusedButtons) {
    auto store = open();
    for (const Look& look : presets()) {
        Theme::shared().apply(look.preset);
        Window win;
        auto* rail = win.add(new ToolRail(*store));
        // Without margins the rail fills the 63 px window, so that column 62 is its last one for
        // the trailing rule below.
        win.layout->setContentsMargins(0, 0, 0, 0);
        win.show(63);
        win.w.resize(63, 700);
        QCoreApplication::processEvents();
        // Hover and focus go to two different buttons, neither of them zoom or cursor, so each
        // state can be seen and sampled alone.
        hover(rail->button(EditorTool::background), true);
        rail->button(EditorTool::music)->setFocus(Qt::TabFocusReason);
        const QImage shot = shoot(rail, "rail-" + look.name);
        const Tokens t = Tokens::live();
        // No tool is chosen in this test: zoom is expected to be the selected one in a newly
        // opened store.
        RailButton* zoom = rail->button(EditorTool::zoom);
        // The picture is of the rail, so the point is mapped from the button's coordinates to the
        // rail's. It lies 4 px in from the top left corner of the button's shape, to hit the fill
        // and not the outline or the content in the middle.
        const QPoint zoomCorner = zoom->mapTo(rail, zoom->buttonRect().topLeft().toPoint() + QPoint(4, 4));
        EXPECT_EQ(shot.pixelColor(zoomCorner), t.accent);
        RailButton* bg = rail->button(EditorTool::background);
        EXPECT_EQ(shot.pixelColor(bg->mapTo(rail, bg->buttonRect().topLeft().toPoint() + QPoint(4, 4))), t.accentSoft);
        // Neither selected, hovered nor focused, so this is the resting colour.
        RailButton* cursor = rail->button(EditorTool::cursor);
        EXPECT_EQ(shot.pixelColor(cursor->mapTo(rail, cursor->buttonRect().topLeft().toPoint() + QPoint(4, 4))),
                  t.card);
        EXPECT_EQ(shot.pixelColor(62, 300), t.ink);  // the trailing rule
        // A label that fits keeps the full size; one that does not shrinks
        // until it fits, but never below three quarters of it.
        double full = 0;
        // The full size is taken from the buttons themselves as the largest in use. This relies on
        // at least one label fitting without being shrunk.
        for (RailButton* b : rail->buttons()) full = std::max(full, b->labelFont().pointSizeF());
        int shrunk = 0;
        for (RailButton* b : rail->buttons()) {
            SCOPED_TRACE(b->text().toStdString());
            const QFont used = b->labelFont();
            QFont whole = used;
            whole.setPointSizeF(full);
            const double room = RailButton::buttonWidth - 4;
            // The width is measured at full size first, since that alone decides which rule
            // applies to the label; the width at the size in use matters only for a shrunk one.
            const double wholeWidth = QFontMetricsF(whole).horizontalAdvance(b->text());
            const double usedWidth = QFontMetricsF(used).horizontalAdvance(b->text());
            if (wholeWidth <= room) {
                EXPECT_EQ(used.pointSizeF(), full);
                continue;
            }
            ++shrunk;
            // The small tolerance absorbs rounding in the floating point sizes.
            EXPECT_GE(used.pointSizeF(), 0.75 * full - 1e-9);
            EXPECT_LT(used.pointSizeF(), full);
            // A label at the floor may still be too wide, so only sizes above it must fit. With a
            // full size of 10, a label at 8 has to fit the room, while one at 7.5 has shrunk as
            // far as it may and is not measured.
            if (used.pointSizeF() > 0.75 * full + 1e-9) EXPECT_LE(usedWidth, room + 0.5);  // shrunk until it fits
        }
        EXPECT_GT(shrunk, 0) << "no label too wide for the rail: the shrinking is not exercised";
    }
    settle(*store);
}

TEST_F(PictureFixture, InspectorHeadersOfEveryTool) {
    for (const Look& look : presetsAndStudio()) {
        Theme::shared().apply(look.preset);
        Host host(look.studio);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // With no margins and no spacing the headers stack without gaps, so the header at position
        // n starts at n times the header height. The checks below find their rows that way.
        for (EditorTool tool : allCases<EditorTool>()) column->addWidget(new InspectorHeader(tool));
        // The 11 has to equal the number of tools. With another count the column would stretch or
        // squeeze the headers and the sampled rows would miss them.
        host.resize(InspectorView::columnWidth, 11 * InspectorHeader::headerHeight);
        host.show();
        const QImage shot = shoot(&host, "headers-" + look.name);
        for (EditorTool tool : allCases<EditorTool>()) {
            // Uses the enum value as the position, so allCases must list the tools in the order of
            // their values, starting at 0.
            const int y = int(tool) * InspectorHeader::headerHeight;
            // The band keeps the live theme's tool colour, also under the Studio look.
            EXPECT_EQ(shot.pixelColor(300, y + 3), band(tool, Theme::shared()));
            // This line takes its colour from the host's tokens, so under the Studio look the two
            // checks read from different palettes.
            EXPECT_EQ(shot.pixelColor(300, y + 46), tokensFor(&host).ink);
        }
    }
}

TEST_F(PictureFixture, KitInEveryState) {
    for (const Look& look : presetsAndStudio()) {
        Theme::shared().apply(look.preset);
        Host host(look.studio);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(16);
        auto* card = new VCard(QStringLiteral("Kit"), tint(EditorTool::background, Theme::shared()));
        card->addWidget(fieldHeading(QStringLiteral("Field heading")));
        card->addWidget(fieldLabel(QStringLiteral("Field label: muted, regular")));
        card->addWidget(new InspectorAction(
            {.title = "Get the transcript", .systemImage = QStringLiteral("text.quote"), .bold = true, .soft = true}));
        card->addWidget(new InspectorAction(
            {.title = "Run AI edit", .systemImage = QStringLiteral("wand.and.stars"), .active = true, .bold = true}));
        // The pointer is kept because hovering is applied only once the window is shown and
        // active, further down; the same goes for the focused action and the icon buttons.
        auto* hovered = new InspectorAction({.title = "Hovered", .systemImage = QStringLiteral("sparkles")});
        card->addWidget(hovered);
        auto* disabled = new InspectorAction(
            {.title = "Listening…", .systemImage = QStringLiteral("waveform"), .bold = true, .soft = true});
        disabled->setEnabled(false);
        card->addWidget(disabled);
        auto* focused = new InspectorAction({.title = "Focused by Tab"});
        card->addWidget(focused);
        auto* icons = new QHBoxLayout;
        icons->setSpacing(6);
        auto* rest = new CardIconButton({.symbol = "arrow.clockwise", .help = "Transcribe again"});
        auto* hoverIcon = new CardIconButton({.symbol = "doc.on.doc", .help = "Duplicate"});
        auto* danger = new CardIconButton({.symbol = "trash", .danger = true, .help = "Delete"});
        auto* active = new CardIconButton({.symbol = "scope", .active = true, .help = "Aim"});
        for (auto* b : {rest, hoverIcon, danger, active}) icons->addWidget(b);
        icons->addSpacing(10);
        icons->addWidget(new ColorWell("#0a84ff", 44, 28));
        // A string that is no colour: the picture shows what the well does with it.
        icons->addWidget(new ColorWell("not a colour", 44, 28));
        icons->addStretch(1);
        card->contentLayout()->addLayout(icons);
        auto* chips = new WrapRow(6);
        // The texts hold characters outside ASCII, hence fromUtf8. Only "16:9" is made with
        // `true`, and the long text pushes the chips onto another line.
        for (const char* t : {"Auto", "16:9", "9:16", "1:1", "4:3", "Wrapping onto a second line", "✂ ♪ ⌫"})
            chips->addWidget(new VChipButton(QString::fromUtf8(t), QString::fromUtf8(t) == "16:9"));
        card->addWidget(chips);
        // The list makes each row by calling this with the row's id, so the ids set below double
        // as the visible texts.
        auto* rows = new KeyedRowList({[](const std::string& id) {
                                           return new ThemedLabel(QString::fromStdString(id),
                                                                  DesignFonts::manrope(12, QFont::Medium),
                                                                  [](const Tokens& t) { return t.ink; });
                                       },
                                       {},
                                       18},
                                      4);
        rows->setIds({"Keyed row one", "Keyed row two", "Keyed row three"});
        card->addWidget(rows);
        card->addWidget(new VSliderRow(QStringLiteral("Speed"), QString::fromUtf8("2.4×"), 2.4, 1, 4, 0.1));
        column->addWidget(card);
        column->addStretch(1);
        host.resize(InspectorView::columnWidth, 720);
        host.show();
        host.activateWindow();
        // Qt gives keyboard focus only within the active window, so without this wait the setFocus
        // below might not show in the picture.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        hover(hovered, true);
        hover(hoverIcon, true);
        hover(danger, true);
        // The reason matters: the focus has to arrive as if by Tab for the keyboard ring to be
        // expected.
        focused->setFocus(Qt::TabFocusReason);
        const QImage shot = shoot(&host, "kit-" + look.name);
        const Tokens t = tokensFor(&host);
        // The focus ring shows around the focused action, outside its shape.
        const QRectF f = focused->buttonRect().translated(focused->mapTo(&host, QPoint()));
        EXPECT_TRUE(
            near(shot.pixelColor(int(f.center().x()), int(f.top()) - 2), KeyboardFocus::ringColors(t).ring, 40));
        // The wrapping row did wrap inside the card.
        EXPECT_GT(chips->height(), 40);
    }
}

TEST_F(PictureFixture, SheetsInEveryState) {
    // Long enough that the export below is still running when its sheet is made and photographed.
    Recording rec(dir / "20240101-120000", 300);
    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;
    // One store serves every look, so each block has to leave it as it found it: the export result
    // cleared and the edit undone.
    EditorStore store(rec.session(), services);
    for (const Look& look : presetsAndStudio()) {
        SCOPED_TRACE(look.name.toStdString());
        Theme::shared().apply(look.preset);
        Host host(look.studio);
        host.resize(900, 720);
        host.show();
        {
            // The sheet is a local child of the host: it must go before the host, which would
            // otherwise delete an object on the stack. The block also ends it before the next
            // sheet is drawn over the same host.
            ShortcutsSheet sheet({}, &host);
            const QImage shot = shoot(&host, "sheet-shortcuts-" + look.name);
            const Tokens t = tokensFor(&host);
            const QRect card = sheet.cardRect();
            // The backdrop dims the paper; the card has its shadow only in the live look.
            EXPECT_NE(shot.pixelColor(5, 5), t.paper);
            const QColor belowRight = shot.pixelColor(card.right() + 4, card.bottom() + 4);
            // One comparison covers both cases. Just off the card's corner the backdrop equals the
            // far corner when there is no shadow, which is expected exactly when the look is
            // Studio.
            EXPECT_EQ(belowRight == shot.pixelColor(5, 5), look.studio);
        }
        {
            // Started before the sheet is made, so the sheet has to pick up an export already
            // under way.
            store.exportTo(dir / "running.mp4");
            ExportSheet sheet(store, {}, {}, &host);
            ASSERT_EQ(sheet.state(), ExportSheet::State::running);
            shoot(&host, "sheet-export-running-" + look.name);
            // Sets the flag on the exporter directly, without the sheet's button. The export stops
            // in its own time, hence the wait.
            store.exporter()->cancelled = true;
            ASSERT_TRUE(waitFor([&] { return !store.exporting(); }, 120));
            shoot(&host, "sheet-export-cancelled-" + look.name);
            EXPECT_EQ(sheet.errorLabel()->text(), "Export cancelled");
            store.clearExportResult();
        }
        {
            // This export has to run to its end, once for each look, so the recording is trimmed
            // first.
            store.edit([](EditorSettings& s) { s.trimEnd = 0.5; });
            // The long name tests how the finished card copes with a file name wider than usual.
            store.exportTo(dir / "a-rather-long-name-for-the-quarterly-review-walkthrough-vantrel.mp4");
            ASSERT_TRUE(waitFor([&] { return !store.exporting(); }, 120));
            ExportSheet sheet(store, {}, {}, &host);
            ASSERT_EQ(sheet.state(), ExportSheet::State::finished);
            shoot(&host, "sheet-export-finished-" + look.name);
            store.clearExportResult();
            // The failing case: the target is the recording's own screen.mp4. The sheet made above
            // is still up, so it goes from finished to failed. Nothing waits here, so the failure
            // must show by the time shoot() has handled the pending events.
            store.exportTo(rec.folder / "screen.mp4");
            shoot(&host, "sheet-export-failed-" + look.name);
            store.clearExportResult();
            // Takes back the trim, so the next look starts its running export from the full
            // recording again.
            store.undo();
        }
    }
    settle(store);
}

}  // namespace
}  // namespace vantrel::test
