// The inspector kit: the wrapping layout's measuring and placing, the colour
// well, the full-width action, the card icon button and the keyed row list.
#include "Design/CardIconButton.h"
#include "Design/ColorPanelBridge.h"
#include "Design/ColorWell.h"
#include "Design/Flow.h"
#include "Design/FlowLayout.h"
#include "Design/InspectorAction.h"
#include "Design/KeyedRowList.h"
#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/ValueText.h"
#include "Design/VSlider.h"
#include "Design/WrapRow.h"
#include "Views/ViewsTestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <clocale>
#include <cstdio>
#include <map>

namespace vantrel::test {
namespace {

// ---- numbers -----------------------------------------------------------------------

TEST(ValueText, NumbersStayInTheCLocaleWhateverTheUsersIs) {
    // The pointer setlocale returns may be overwritten by the next setlocale call, so the name is
    // copied into a string before the locale changes; the last line of the test needs it to put
    // the process back.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing; scripts/install-deps makes it";
    // Qt keeps its default locale apart from the C library's, so both are switched to German: a
    // formatter leaning on either one would print a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 2.4);
    EXPECT_STREQ(printed, "2,4");  // the locale really is in force
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        const char* decimal;
        const char* factor;
        const char* percent;
    };
    // Two decimals at most, with trailing zeros dropped: 2 gives "2" and 0.424 gives "0.42". A
    // value that rounds to zero loses its minus sign, so -0.001 reads "0", and a NaN reads as zero
    // instead of "nan". The factor goes through fromUtf8 because the multiplication sign is not
    // ASCII.
    for (const Case& c :
         {Case{2.4, "2.4", "2.4×", "240%"}, Case{2, "2", "2×", "200%"}, Case{1.25, "1.25", "1.25×", "125%"},
          Case{0.424, "0.42", "0.42×", "42%"}, Case{-0.001, "0", "0×", "0%"}, Case{nan, "0", "0×", "0%"}}) {
        SCOPED_TRACE(c.decimal);
        EXPECT_EQ(decimalText(c.value, 2), c.decimal);
        EXPECT_EQ(factorText(c.value), QString::fromUtf8(c.factor));
        EXPECT_EQ(percentText(c.value), c.percent);
    }
    // The row is handed text that is already formatted and must give it back unchanged while the
    // German locale is still in force.
    VSliderRow row(QStringLiteral("Speed"), factorText(2.4), 2.4, 1, 4, 0.1);
    EXPECT_EQ(row.valueText(), QString::fromUtf8("2.4×"));
    // Both locales belong to the whole process, so tests that run later would inherit German
    // number formats if they were left as they are.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, before.c_str());
}

// ---- wrapping ----------------------------------------------------------------------

TEST(Flow, MeasuresAndPlacesAsItsRulesSay) {
    // The three values are item spacing, line spacing and the width to take when none is offered.
    // Without that last one an open layout is as wide as its widest line.
    const Flow::Rules wrap{8, 8, std::nullopt};  // a wrapping row: widest line when open
    const Flow::Rules words{3, 5, 300.0};        // transcript words: 300 when open
    struct Case {
        const char* name;
        std::vector<QSizeF> sizes;
        std::optional<double> width;
        Flow::Rules rules;
        std::vector<QPointF> origins;
        QSizeF size;
    };
    // In the first case 60 + 8 + 60 = 128 fits in 140, and the third item would need 196, so it
    // wraps. The next line starts below the tallest item of the line above, at 30 + 8 = 38, and
    // the height is 38 + 20 = 58. The reported width is the 140 offered, not the 128 used.
    const std::vector<Case> cases{
        {"two share a line, the third wraps",
         {{60, 20}, {60, 30}, {60, 20}},
         140.0,
         wrap,
         {{0, 0}, {68, 0}, {0, 38}},
         {140, 58}},
        {"line spacing apart from item spacing",
         {{40, 20}, {40, 20}, {40, 20}},
         100.0,
         words,
         {{0, 0}, {43, 0}, {0, 25}},
         {100, 45}},
        {"open width: one line as wide as it is",
         {{60, 20}, {60, 20}, {60, 20}},
         std::nullopt,
         wrap,
         {{0, 0}, {68, 0}, {136, 0}},
         {196, 20}},
        {"open width of the words: 300", {{40, 20}, {40, 20}}, std::nullopt, words, {{0, 0}, {43, 0}}, {300, 20}},
        {"an over-wide first item stays and overflows",
         {{200, 20}, {60, 20}},
         140.0,
         wrap,
         {{0, 0}, {0, 28}},
         {140, 48}},
        {"an over-wide later item opens its own line",
         {{60, 20}, {200, 20}, {60, 20}},
         140.0,
         wrap,
         {{0, 0}, {0, 28}, {0, 56}},
         {140, 76}},
        {"nothing: no height", {}, 140.0, wrap, {}, {140, 0}},
        {"nothing, open", {}, std::nullopt, wrap, {}, {0, 0}},
        {"nothing, open words", {}, std::nullopt, words, {}, {300, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A line breaks only when it already holds an item. A 200 wide item in 140 therefore sits
        // at x 0 with no empty line above it, and the item after it opens the next line at 20 + 8
        // = 28. With no items the height is 0 with no spacing counted, yet the width still follows
        // the rules: 140 when offered, 300 for open words.
        const auto placed = Flow::arrange(c.sizes, c.width, c.rules);
        EXPECT_EQ(placed.origins, c.origins);
        EXPECT_EQ(placed.size, c.size);
    }
}

TEST(Flow, TheLayoutPlacesWidgetsAtTheirIdealSizes) {
    Window win;
    auto* row = win.add(new WrapRow(8));
    std::vector<QWidget*> items;
    for (int w : {60, 60, 60}) {
        auto* item = new QWidget;
        item->setFixedSize(w, 20);
        row->addWidget(item);
        items.push_back(item);
    }
    // Two items fit in 140, so there are two lines: 20 + 8 + 20 = 48. The hint is the open
    // measure, a single line of 3 × 60 + 2 × 8 = 196.
    EXPECT_EQ(row->flow()->heightForWidth(140), 48);
    EXPECT_EQ(row->flow()->sizeHint(), QSize(196, 20));
    // The rectangle starts away from the origin to show that its corner is added to each place:
    // the second item lands at 10 + 68 = 78 and the third at 5 + 28 = 33.
    row->flow()->setGeometry(QRect(10, 5, 140, 48));
    EXPECT_EQ(items[0]->geometry(), QRect(10, 5, 60, 20));
    EXPECT_EQ(items[1]->geometry(), QRect(78, 5, 60, 20));
    EXPECT_EQ(items[2]->geometry(), QRect(10, 33, 60, 20));
}

// ---- colour well -------------------------------------------------------------------

TEST(ColorWell, ShowsItsTextOrTheFallbackAndReportsLowerCaseHex) {
    struct Shown {
        const char* text;
        QRgb rgb;
    };
    // Space around the text, upper case and a missing # are all accepted. Words, five digits and
    // empty text each fall back to the same colour, 0xf1f5f9.
    for (const Shown& c : {Shown{"#ffffff", 0xffffff}, Shown{"  #ABCDEF\n", 0xabcdef}, Shown{"abcdef", 0xabcdef},
                           Shown{"not a colour", 0xf1f5f9}, Shown{"#12345", 0xf1f5f9}, Shown{"", 0xf1f5f9}}) {
        SCOPED_TRACE(c.text);
        // QColor::rgb() carries an opaque alpha in its top byte; the mask drops it so that the
        // table can hold plain six-digit values.
        EXPECT_EQ(ColorWell::shownColor(c.text).rgb() & 0xffffff, c.rgb);
    }
    EXPECT_EQ(ColorWell::reportedText(QColor(255, 0, 0)), std::optional<QString>("#ff0000"));
    EXPECT_EQ(ColorWell::reportedText(QColor::fromHsvF(0, 1, 1)), std::optional<QString>("#ff0000"));
    // Outside the sRGB gamut: each channel clamped, still six lower-case digits.
    const auto wide = ColorWell::reportedText(QColor::fromRgbF(1.3f, -0.2f, 0.5f));
    // Reading an empty optional is undefined, so the test stops here if there is no text. The
    // channels clamp to 1, 0 and 0.5, and 0.5 × 255 = 127.5 rounds up to 128, which is 80 in hex.
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, "#ff0080");
    EXPECT_TRUE(QRegularExpression("^#[0-9a-f]{6}$").match(*wide).hasMatch());
    // A default QColor is invalid, and it must yield no text at all; its channels alone would read
    // as black.
    EXPECT_EQ(ColorWell::reportedText(QColor()), std::nullopt);
}

TEST(ColorWell, DrawsTheColourInsideACardFrame) {
    Theme::shared().apply(Theme::Preset::vezar);
    const Tokens t = Tokens::live();
    // The frame must look the same around a readable colour and around the fallback, so both go
    // through the same three samples.
    for (const char* text : {"#ffffff", "nonsense"}) {
        SCOPED_TRACE(text);
        ColorWell well(text, 44, 32);
        well.resize(well.sizeHint());
        const QImage shot = picture(&well);
        const QRectF r = well.wellRect();
        EXPECT_EQ(shot.pixelColor(r.center().toPoint()), ColorWell::shownColor(text));
        // 3 points of the card's colour between the outline and the swatch.
        EXPECT_EQ(shot.pixelColor(int(r.left()) + 2, int(r.center().y())), t.card);
        EXPECT_EQ(shot.pixelColor(int(r.left()), int(r.center().y())), t.line);
    }
    ColorWell well("#ffffff", 44, 32);
    EXPECT_EQ(well.toolTip(), "Pick any color");
    EXPECT_EQ(well.focusPolicy(), Qt::TabFocus);
}

// The wells are made with plain new because the test decides when each one goes. The two vectors
// outlive them, so a pick that arrived late would be counted.
TEST(ColorWell, OnlyTheWellOpenedLastHearsAndAGoneWellChangesNothing) {
    std::vector<QString> first, second;
    auto* a = new ColorWell("#112233", 44, 32, [&](const QString& s) { first.push_back(s); });
    auto* b = new ColorWell("bad", 44, 32, [&](const QString& s) { second.push_back(s); });
    ColorPanelBridge& bridge = ColorPanelBridge::shared();
    // Opening a well loads its own colour into the shared panel. The exact list of two checked
    // below shows that this loading is not itself reported as a pick.
    a->click();
    EXPECT_EQ(bridge.panel()->currentColor(), QColor(0x11, 0x22, 0x33));
    bridge.panel()->setCurrentColor(QColor(255, 0, 0));
    bridge.panel()->setCurrentColor(QColor(0, 0, 255));  // a drag reports each change
    EXPECT_EQ(first, (std::vector<QString>{"#ff0000", "#0000ff"}));

    b->click();
    EXPECT_EQ(bridge.panel()->currentColor(), QColor(0xf1, 0xf5, 0xf9));  // the unreadable text's fallback
    bridge.panel()->setCurrentColor(QColor(0, 255, 0));
    // The first well still exists, but opening the second took the panel over from it.
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second, std::vector<QString>{"#00ff00"});

    // The panel stays open after the well is gone (its tool closed): picks go nowhere.
    delete b;
    bridge.panel()->setCurrentColor(QColor(9, 9, 9));
    EXPECT_EQ(second.size(), 1u);
    // Losing the current well does not hand the panel back to the one opened before it, although
    // that one is still alive.
    EXPECT_EQ(first.size(), 2u);
    delete a;
    // The panel belongs to the shared bridge and outlives both wells, so it would stay open into
    // later tests.
    bridge.panel()->hide();
}

// ---- action and icon button --------------------------------------------------------

TEST(InspectorAction, FillForegroundShadowAndDisabledLook) {
    Theme::shared().apply(Theme::Preset::vezar);
    const Tokens t = Tokens::live();
    struct Case {
        const char* name;
        bool active, soft, hovered, enabled;
        QColor fill;
        bool shadow;
        int alpha;
    };
    // Soft raises the fill one step, from card to accentSoft and from accentSoft to accent. Active
    // uses the same fills as hovered and is told apart by its shadow and foreground. A disabled
    // action ignores the pointer and is drawn at about half opacity, 128 of 255.
    const std::vector<Case> cases{
        {"rest", false, false, false, true, t.card, false, 255},
        {"rest, soft", false, true, false, true, t.accentSoft, false, 255},
        {"hovered", false, false, true, true, t.accentSoft, false, 255},
        {"hovered, soft", false, true, true, true, t.accent, false, 255},
        {"active", true, false, false, true, t.accentSoft, true, 255},
        {"active, soft", true, true, false, true, t.accent, true, 255},
        {"disabled does not light up", false, false, true, false, t.card, false, 128},
    };
    Window win;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = win.add(new InspectorAction({.title = "Get the transcript",
                                               .systemImage = QStringLiteral("text.quote"),
                                               .active = c.active,
                                               .bold = true,
                                               .soft = c.soft}));
        a->setEnabled(c.enabled);
        a->resize(280, a->sizeHint().height());
        hover(a, c.hovered);
        EXPECT_EQ(a->fillColor(t), c.fill);
        // Only active changes the foreground; a hovered soft action keeps the ink colour even on
        // the full accent fill.
        EXPECT_EQ(a->foregroundColor(t), c.active ? t.onAccent : t.ink);
        const QImage shot = picture(a);
        const QRectF r = a->buttonRect();
        EXPECT_EQ(r.height(), InspectorAction::height);
        const QColor inside = shot.pixelColor(int(r.left()) + 6, int(r.top()) + 6);
        EXPECT_TRUE(near(inside, withOpacity(c.fill, c.alpha / 255.0), 2))
            << inside.name(QColor::HexArgb).toStdString();
        // QRectF::bottom() is top plus height, so that row is already outside the button. One row
        // further down, any opacity can only come from the shadow.
        const QRgb below = shot.pixel(int(r.center().x()), int(r.bottom()) + 1);
        EXPECT_EQ(qAlpha(below) > 0, c.shadow);
        // Each case gets a fresh action, so no hover or enabled state carries over to the next
        // one.
        delete a;
    }
}

TEST(CardIconButton, MutedAtRestDangerOnlyWhileHovered) {
    Theme::shared().apply(Theme::Preset::vezar);
    const Tokens t = Tokens::live();
    CardIconButton b({.symbol = "trash", .danger = true, .help = "Delete"});
    b.resize(b.sizeHint());
    EXPECT_EQ(b.buttonRect().size(), QSizeF(22, 22));
    EXPECT_EQ(b.toolTip(), "Delete");
    EXPECT_EQ(b.accessibleText(), "Delete");
    EXPECT_EQ(b.iconColor(t), t.muted);
    // At rest there is no ground behind the icon: a point 2 in from the corner is fully
    // transparent.
    EXPECT_EQ(qAlpha(picture(&b).pixel(b.buttonRect().topLeft().toPoint() + QPoint(2, 2))), 0);
    hover(&b, true);
    EXPECT_EQ(b.iconColor(t), t.danger);
    const QColor faint = picture(&b).pixelColor(b.buttonRect().topLeft().toPoint() + QPoint(2, 2));
    // A tenth of full opacity is an alpha of about 26. A channel stored premultiplied by that
    // moves in steps of nearly 10 and can read back about 5 off, which the tolerance of 6 covers.
    EXPECT_TRUE(near(faint, withOpacity(t.danger, 0.1), 6)) << faint.name(QColor::HexArgb).toStdString();
    hover(&b, false);
    // The options are replaced as a whole, so danger, not named here, returns to its default and
    // the hovered icon turns to ink.
    b.setOptions({.symbol = "doc.on.doc", .help = "Duplicate"});
    hover(&b, true);
    EXPECT_EQ(b.iconColor(t), t.ink);
    EXPECT_EQ(b.fillColor(t), std::optional<QColor>(t.accentSoft));
    // The pointer is still over the button, so this also shows that active wins over hovered for
    // both icon and fill.
    b.setOptions({.symbol = "scope", .active = true, .help = "Aim"});
    EXPECT_EQ(b.iconColor(t), t.onAccent);
    EXPECT_EQ(b.fillColor(t), std::optional<QColor>(t.accent));
}

// ---- keyed rows --------------------------------------------------------------------

struct Rows {
    // Counts by id, kept apart so that a test can tell a row built anew from one kept and
    // refreshed.
    std::map<std::string, int> made, updated;
    // The callbacks capture this, so they may run only while this Rows exists. The one height sets
    // both the widget's fixed height and the figure the list is given, so the two agree. A line
    // edit is used as the row because it can hold the keyboard focus.
    KeyedRowList::Rows delegate(int height = 40) {
        return {[this, height](const std::string& id) {
                    ++made[id];
                    auto* row = new QLineEdit(QString::fromStdString(id));
                    row->setFixedHeight(height);
                    return row;
                },
                [this](QWidget*, const std::string& id) { ++updated[id]; }, height};
    }
};

TEST(KeyedRowList, KeepsRowsByIdInPlaceAndTheFocusWithThem) {
    Window win;
    Rows rows;
    auto* list = win.add(new KeyedRowList(rows.delegate(), 8));
    list->setIds({"a", "b", "c"});
    win.show();
    ASSERT_EQ(list->madeCount(), 3);
    // The pointer is kept to prove identity later: a row rebuilt under the same id would fail the
    // comparison and would have lost the focus.
    QWidget* b = list->row("b");
    b->setFocus();
    ASSERT_TRUE(b->hasFocus());

    // One step covers every kind of change: a is dropped, c and b swap places, and d is new.
    list->setIds({"c", "b", "d"});
    EXPECT_EQ(list->row("b"), b);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(list->row("a"), nullptr);
    EXPECT_EQ(rows.made, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}));
    // The one update comes from the second setIds; the first made the row and did not update it.
    EXPECT_EQ(rows.updated["b"], 1);
    EXPECT_EQ(rows.updated["d"], 0);  // made showing its state, not updated again
    EXPECT_EQ(list->row("c")->y(), 0);
    // Each row starts 40 + 8 = 48 below the one before, and the whole list is 3 × 40 + 2 × 8 =
    // 136, with no spacing after the last row.
    EXPECT_EQ(b->y(), 48);
    EXPECT_EQ(list->row("d")->y(), 96);
    EXPECT_EQ(list->heightForWidth(200), 136);

    list->setIds({});
    EXPECT_EQ(list->madeCount(), 0);
    EXPECT_EQ(list->heightForWidth(200), 0);
}

TEST(KeyedRowList, MakesRowsOnlyNearTheVisiblePart) {
    Window win;
    Rows rows;
    auto* area = win.add(new QScrollArea);
    area->setWidgetResizable(true);
    area->setFixedHeight(300);
    auto* list = new KeyedRowList(rows.delegate(), 8);
    area->setWidget(list);
    std::vector<std::string> ids;
    for (int i = 0; i < 1000; ++i) ids.push_back("row-" + std::to_string(i));
    list->setIds(ids);
    win.show();
    QCoreApplication::processEvents();
    // A first screen's worth, not a thousand.
    EXPECT_GT(list->madeCount(), 5);
    EXPECT_LT(list->madeCount(), 30);
    // The full height is known although fewer than thirty rows exist, because it is worked out
    // from the row height given: 1000 × 48 less the last spacing is 47992.
    EXPECT_EQ(list->heightForWidth(list->width()), 1000 * 48 - 8);

    // A scroll makes the rows in sight at once, and those a further scroll
    // would reach on the next turn of the event loop.
    area->verticalScrollBar()->setValue(480 * 48);
    // Row 480 is now at the top, at 23040, and the view ends by 23340. Row 485 starts at 23280 and
    // is in sight; row 491 starts at 23568 and is not, so it has to wait for the event loop.
    EXPECT_NE(list->row("row-485"), nullptr);
    EXPECT_EQ(list->row("row-491"), nullptr);
    QCoreApplication::processEvents();
    EXPECT_NE(list->row("row-491"), nullptr);

    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_NE(list->row("row-999"), nullptr);
    EXPECT_EQ(list->row("row-500"), nullptr);
    // madeCount is the number of rows that exist now, not of all ever made, so it stays low after
    // three separate stretches of the list have been shown.
    EXPECT_LT(list->madeCount(), 60);
    // A row far away is made when asked for.
    EXPECT_NE(list->reveal("row-500"), nullptr);
    // An id the list does not hold gives null; reveal makes rows only for ids it was set with.
    EXPECT_EQ(list->reveal("nothing"), nullptr);
}

}  // namespace
}  // namespace vantrel::test
