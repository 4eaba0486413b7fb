// Renders every component in every state, in each preset and in the Studio
// palette, to build/test-artifacts/design/, and probes the pictures for the
// colours and sizes the components promise.
#include "Design/ColorText.h"
#include "Design/KeyCap.h"
#include "Design/SurfaceFrame.h"
#include "Design/Surfaces.h"
#include "Design/Textures.h"
#include "Design/Theme.h"
#include "Design/VBtn.h"
#include "Design/VCard.h"
#include "Design/VChip.h"
#include "Design/VColorDot.h"
#include "Design/VOption.h"
#include "Design/VSegmented.h"
#include "Design/VSlider.h"
#include "Design/VTextField.h"
#include "Platform/Core/SettingsStore.h"
#include "Platform/Icons/SymbolIcons.h"

#include "QtPrint.h"

#include <QtCore/QDir>
#include <QtGui/QEnterEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// The adjacent literals are joined at compile time, so the macro has to expand to a plain string
// literal. The tests create the folder with mkpath before saving into it.
const QString kOut = QStringLiteral(VANTREL_TEST_ARTIFACTS "/design");

// The window background of the look.
class Sheet : public QWidget {
protected:
    // The tokens are looked up at paint time, so a sheet switched to the Studio look paints that
    // paper. The fill covers the whole rectangle because the probes expect exact paper wherever a
    // component leaves its area unpainted.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), tokensFor(this).paper);
    }
};

// Feeds a widget the events of a pointer arriving over it, without moving the real cursor. A
// negative x stands for "no point given" and selects the centre. The widget should already be
// shown and laid out, because the centre and the global position come from its current geometry.
// No leave event follows, so the widget stays hovered.
void hover(QWidget* w, QPointF at = {-1, -1}) {
    if (at.x() < 0) at = QRectF(w->rect()).center();
    QEnterEvent e(at, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
    // The move repeats the same point with no button held, so it reads as hovering and not as a
    // drag.
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// The event goes to the inner line edit, not to the field around it. Sending it directly leaves
// the application's real focus widget alone, so the focused look can be shown in a window that is
// not active.
void focusIn(VTextField* f) {
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f->lineEdit(), &e);
}

// The label is returned without a parent; the layout it is added to hands it to the sheet, which
// then owns it.
QLabel* caption(const QString& text) {
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setPointSizeF(7);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(128, 128, 128));
    l->setPalette(pal);
    return l;
}

// One labelled row of widgets; returns the widgets' row so callers can add states.
QHBoxLayout* row(QVBoxLayout* sheet, const QString& title) {
    sheet->addWidget(caption(title));
    auto* h = new QHBoxLayout;
    h->setSpacing(12);
    h->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The empty row joins the sheet's layout before any cell is added, so whatever goes into it
    // later gets the sheet as its parent at once.
    sheet->addLayout(h);
    return h;
}

// A widget with a caption of its state under it.
template <class T>
T* cell(QHBoxLayout* r, T* widget, const QString& state) {
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(widget, 0, Qt::AlignLeft);
    box->addWidget(caption(state));
    // Until this call the widget and its caption have no parent, since the box is not yet attached
    // to anything. Adding it to the row gives both to the sheet.
    r->addLayout(box);
    // Handing back the concrete type lets callers chain a size or a disabled state onto the call,
    // or keep the pointer for a deferred action.
    return widget;
}

// Actions that need final geometry, such as hovering a widget's centre, wait here until the sheet
// has been shown and laid out. The closures hold raw pointers to children of the sheet, so they
// must run while the sheet is alive.
struct Pending {
    std::vector<std::function<void()>> afterShow;
};

// Builds the whole gallery as one parentless window, which the caller owns. States that need no
// geometry, such as disabled or selected, are set right here; hover, press and focus are queued in
// `pending`. The wanted preset must be applied first, because some fills are read from the live
// tokens during the build.
QWidget* buildSheet(bool studio, Pending& pending) {
    auto* sheet = new Sheet;
    // The look is set on the sheet alone; the components placed in it take it from there.
    if (studio) setStudioChrome(sheet, true);
    auto* v = new QVBoxLayout(sheet);
    v->setContentsMargins(20, 16, 20, 20);
    v->setSpacing(6);

    // Buttons: every variant in every state.
    const std::pair<VButtonVariant, const char*> variants[] = {
        {VButtonVariant::white, "white"}, {VButtonVariant::ink, "ink"},   {VButtonVariant::accent, "accent"},
        {VButtonVariant::soft, "soft"},   {VButtonVariant::rose, "rose"}, {VButtonVariant::ghost, "ghost"}};
    // Four states, an icon-only button and a small one with a key cap make six buttons for each of
    // the six variants, so 36 in all.
    for (auto [variant, name] : variants) {
        auto* r = row(v, QString("VBtn %1").arg(name));
        for (const char* state : {"rest", "hover", "pressed", "disabled"}) {
            auto* b =
                cell(r, new VBtn({.title = "Export", .systemImage = "arrow.down.to.line", .variant = variant}), state);
            const QString s = state;
            // The pointer is captured by value because `b` is gone by the time the action runs.
            if (s == "hover") pending.afterShow.push_back([b] { hover(b); });
            if (s == "pressed")
                pending.afterShow.push_back([b] {
                    // A real press happens with the pointer already over the button, so the hover
                    // comes first. Nothing sets it up again, so the picture catches it held down.
                    hover(b);
                    b->setDown(true);
                });
            if (s == "disabled") b->setEnabled(false);
        }
        cell(r, new VBtn({.systemImage = "scissors", .variant = variant}), "icon only");
        cell(r, new VBtn({.title = "Split", .kbd = "S", .variant = variant, .size = VButtonSize::xs}), "xs + kbd");
    }
    {
        auto* r = row(v, "VBtn sizes");
        for (auto [size, name] : {std::pair{VButtonSize::xs, "xs"}, std::pair{VButtonSize::sm, "sm"},
                                  std::pair{VButtonSize::md, "md"}, std::pair{VButtonSize::lg, "lg"}}) {
            cell(r,
                 new VBtn({.title = "Record",
                           .systemImage = "record.circle",
                           .kbd = "\u2318R",
                           .variant = VButtonVariant::accent,
                           .size = size}),
                 name);
            cell(r, new VBtn({.systemImage = "play.fill", .variant = VButtonVariant::white, .size = size}), "icon");
        }
    }
    {
        auto* r = row(v, "Chips, chip buttons, labels, key caps, divider");
        // The live tokens follow the preset applied by the caller, while the Studio palette is
        // asked for by name. Taking the copy here keeps the explicit fill and tint below in step
        // with the sheet's look.
        const Tokens t = studio ? Tokens::studioPalette() : Tokens::live();
        cell(r, new VChip({.text = "1:24", .mono = true, .height = 22}), "mono 22");
        cell(r, new VChip({.text = "Credits", .systemImage = "wand.and.stars", .height = 26}), "symbol 26");
        cell(r, new VChip({.text = "On", .systemImage = "checkmark", .fill = t.mint, .height = 28}), "fill 28");
        cell(r, new VChip({.text = "Tinted", .height = 24, .tint = t.accent}), "tint");
        cell(r, new VChipButton("Selected", true), "selected");
        auto* hov = cell(r, new VChipButton("Hover", false), "hover");
        pending.afterShow.push_back([hov] { hover(hov); });
        cell(r, new VChipButton("Rest", false), "rest");
        cell(r, new VLabel("Zoom", 10), "VLabel");
        cell(r, new KeyCap("\u2318\u21E7E"), "key cap");
        // A cap without text still has to take up some width; the chip and cap probe test expects
        // 8 in the live look.
        cell(r, new KeyCap(""), "empty cap");
        cell(r, new VVDivider(24), "divider");
    }
    {
        auto* r = row(v, "Cards and hint");
        auto* a = cell(r, new VCard("Zoom"), "title");
        a->addWidget(new VHint("Zooms follow the pointer while a marker is active; the camera eases in and out.", 12));
        // The fixed width makes the hint wrap, so the card's height depends on its width. Content
        // like this is why the gallery test sizes the sheet a second time after showing it.
        a->setFixedWidth(220);
        auto* b = cell(r, new VCard("Mint band", studio ? Tokens::studioPalette().mintSoft : Tokens::live().mintSoft),
                       "band");
        b->addWidget(new VSliderRow("Amount", "150%", 1.5, 1, 3, 0.1));
        b->setFixedWidth(220);
        auto* c = cell(r, new VCard(std::nullopt), "no title");
        c->addWidget(new VHint("A card without a title shows its padded content only.", 12));
        c->setFixedWidth(200);
        auto* narrow = cell(r, new VCard("A heading wider than the card"), "narrow");
        narrow->addWidget(new VHint("Narrow", 11));
        narrow->setFixedWidth(120);
    }
    {
        auto* r = row(v, "Option tiles and toggle buttons");
        // Returns the tile already placed in the row, so the calls below can disable it or queue a
        // state for it. The label is handed to the tile, which shows it as its content.
        auto addTile = [&](bool on, const QString& state) {
            auto* label = new QLabel("Tile");
            label->setAlignment(Qt::AlignCenter);
            auto* o = new VOption(on, 6, {}, label);
            o->setFixedSize(86, 40);
            return cell(r, o, state);
        };
        addTile(true, "on");
        addTile(false, "off");
        auto* h = addTile(false, "hover");
        pending.afterShow.push_back([h] { hover(h); });
        addTile(true, "disabled on")->setEnabled(false);
        auto* p = addTile(true, "pressed");
        pending.afterShow.push_back([p] { p->setDown(true); });
        auto* t1 = cell(r, new VToggleButton({.title = "Countdown", .systemImage = "timer", .trailing = "On"}, true),
                        "toggle on");
        t1->setFixedWidth(200);
        auto* t2 = cell(
            r,
            new VToggleButton({.title = "Menu bar icon", .systemImage = "menubar.rectangle", .trailing = "Off"}, false),
            "toggle off");
        t2->setFixedWidth(200);
        auto* t3 = cell(r, new VToggleButton({.title = "Centred", .trailing = "note", .centered = true}, false),
                        "centred hover");
        t3->setFixedWidth(160);
        pending.afterShow.push_back([t3] { hover(t3); });
    }
    {
        auto* r = row(v, "Segmented control, slider");
        auto* s1 = cell(r, new VSegmented({{0, "16:9"}, {1, "4:3"}, {2, "1:1"}}, QVariant(1), 32), "selected 4:3");
        // In the live look the control hugs its labels, so its own hint is the right width. In the
        // Studio look its policy is to expand, so a definite width is given instead. The hint is
        // read after the control has joined the sheet.
        s1->setFixedWidth(studio ? 200 : s1->sizeHint().width());
        auto* s2 = cell(r, new VSegmented({{0, "Auto"}, {1, "Max trim"}, {2, "Long"}}, QVariant(0), 32), "hover 3rd");
        s2->setFixedWidth(studio ? 220 : s2->sizeHint().width());
        // The third segment's rectangle is looked up when the action runs, not here, because the
        // segments get their final places only with the layout.
        pending.afterShow.push_back([s2] { hover(s2, s2->segmentRects()[2].center()); });
        auto* sl1 = cell(r, new VSlider(0.3, 0, 1), "rest");
        sl1->setFixedWidth(140);
        // The values 0 and 1 put the thumb at the two ends of its travel, where a wrong offset
        // would push it out of the frame.
        auto* sl2 = cell(r, new VSlider(0.0, 0, 1), "hover, at 0");
        sl2->setFixedWidth(140);
        pending.afterShow.push_back([sl2] { hover(sl2); });
        auto* sl4 = cell(r, new VSlider(0.7, 0, 1), "dragging");
        sl4->setFixedWidth(140);
        pending.afterShow.push_back([sl4] {
            const QRectF f = sl4->frameRect();
            // The thumb is 18 wide, so its centre travels from 9 inside the left end to 9 inside
            // the right end. In a frame 140 wide, 0.7 gives 9 + 122 × 0.7 = 94.4 from the left.
            // Pressing right on the centre should leave the value where it is.
            const QPointF at(f.left() + 9 + (f.width() - 18) * 0.7, f.center().y());
            QMouseEvent press(QEvent::MouseButtonPress, at, sl4->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            // No release is sent, so the slider is still being dragged when the picture is taken.
            QApplication::sendEvent(sl4, &press);
        });
        auto* sl3 = cell(r, new VSlider(1.0, 0, 1), "disabled at 1");
        sl3->setFixedWidth(140);
        sl3->setEnabled(false);
    }
    {
        auto* r = row(v, "Colour dots and swatch tiles");
        const QColor colours[] = {rgbColor(0xFF7A1A), rgbColor(0x34D399), rgbColor(0x6366F1)};
        cell(r, new VColorDot(colours[0], true), "selected");
        auto* d = cell(r, new VColorDot(colours[1], false), "hover");
        pending.afterShow.push_back([d] { hover(d); });
        cell(r, new VColorDot(colours[2], false), "rest");
        QLinearGradient g(0, 0, 1, 1);
        // In object mode the coordinates run from 0 to 1 across the shape being filled, so the
        // ramp goes from its top left corner to its bottom right one. Without it the points would
        // be one unit apart and nearly the whole tile would show the end colour.
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, rgbColor(0xFB7185));
        g.setColorAt(1, rgbColor(0x8B5CF6));
        auto* t1 = cell(r, new VSwatchTile("Sunset", true, 48, VSwatchTile::brushFill(QBrush(g))), "selected");
        t1->setFixedWidth(96);
        auto* t2 =
            cell(r, new VSwatchTile("Ocean deep blue", false, 48, VSwatchTile::brushFill(rgbColor(0x0EA5E9))), "hover");
        t2->setFixedWidth(96);
        pending.afterShow.push_back([t2] { hover(t2); });
        auto* t3 = cell(r, new VSwatchTile("Paper", false, 48, VSwatchTile::brushFill(rgbColor(0xF4F4F0))), "rest");
        t3->setFixedWidth(96);
    }
    {
        auto* r = row(v, "Text fields");
        cell(r, new VTextField("Overlay title", ""), "placeholder")->setFixedWidth(160);
        cell(r, new VTextField("Title", "Chapter one"), "text")->setFixedWidth(160);
        auto* f = cell(r, new VTextField("Title", "Focused"), "focused");
        f->setFixedWidth(160);
        pending.afterShow.push_back([f] { focusIn(f); });
        cell(r, new VTextField("#RRGGBB", "#FF7A1A", true, 28), "mono 28")->setFixedWidth(120);
        cell(r, new VTextField("Title", "Disabled"), "disabled")->setEnabled(false);
    }
    {
        auto* r = row(v, "Surfaces: card + pop, ink border, pop hidden");
        // Margins are set after construction and so replace those the frame chose for itself. The
        // probe test for surfaces leaves them alone and compares them.
        auto frame = [&](SurfaceFrame::Style style, const QString& state) {
            auto* f = cell(r, new SurfaceFrame(style), state);
            auto* hint = new VHint("Modal card of a sheet", 12);
            f->contentLayout()->setContentsMargins(12, 10, 18, 16);
            f->contentLayout()->addWidget(hint);
            f->setFixedWidth(180);
            return f;
        };
        // Parts left out of a Style keep their defaults, so each of these frames shows just the
        // parts named in its call.
        frame({.pop = SurfaceFrame::Pop{6, 6, true},
               .inkBorder = SurfaceFrame::InkBorder{6, std::nullopt, 1},
               .card = SurfaceFrame::Card{}},
              "card + pop 6");
        frame({.inkBorder =
                   SurfaceFrame::InkBorder{10, studio ? Tokens::studioPalette().accent : Tokens::live().accent, 2}},
              "ink border 2");
        frame({.pop = SurfaceFrame::Pop{6, 6, false}, .card = SurfaceFrame::Card{}}, "pop hidden");
    }
    {
        auto* r = row(v, "Textures");
        auto* dots = cell(r, new DotsTexture(18, 0.3, 2.3), "dots 18");
        dots->setFixedSize(160, 60);
        auto* hatch = cell(r, new HatchTexture(rgbColor(0xE11D48), 2, 7), "hatch 7");
        hatch->setFixedSize(160, 60);
    }
    // The stretch takes any spare height, so the rows stay packed at the top when the sheet is
    // taller than they need.
    v->addStretch(1);
    return sheet;
}

// The widget's area of its window, so what shows through it is the window's paper.
QImage render(QWidget* w) {
    // Lets pending layout and repaint work finish first, so that a state set just before the call
    // is in the picture.
    QApplication::processEvents();
    QWidget* top = w->window();
    // Grabbing draws the widgets into a pixmap instead of copying the screen, so other windows
    // over this one do not show. The probes use widget coordinates as pixel positions, which holds
    // at a device pixel ratio of 1.
    const QImage img = top->grab(QRect(w->mapTo(top, QPoint(0, 0)), w->size())).toImage();
    // The counter runs across all tests of the process, so the pictures are numbered in the order
    // they were rendered and the numbers shift when a subset of tests runs. Sheet declares no
    // meta-object of its own, so a whole gallery sheet is saved under a name like 01-QWidget.png.
    static int n = 0;
    QDir().mkpath(kOut + "/probes");
    img.save(QString("%1/probes/%2-%3.png")
                 .arg(kOut)
                 .arg(++n, 2, 10, QChar('0'))
                 .arg(w->metaObject()->className())
                 .remove("vantrel::"));
    // This format stores colours without premultiplied alpha, so the probes read plain channel
    // values.
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Each of the three channels may differ by up to the tolerance, inclusive: a wanted 128 with
// tolerance 10 accepts 118 to 138, and 0 asks for an exact match. Alpha is not compared. The point
// must lie inside the image, as a point outside yields an invalid colour and not one from the
// picture. A mismatch is reported without ending the test.
void expectColour(const QImage& img, QPoint at, QColor want, int tolerance, const char* what) {
    const QColor got = img.pixelColor(at);
    const bool close = std::abs(got.red() - want.red()) <= tolerance &&
                       std::abs(got.green() - want.green()) <= tolerance &&
                       std::abs(got.blue() - want.blue()) <= tolerance;
    EXPECT_TRUE(close) << what << " at " << at.x() << "," << at.y() << ": got " << got.name().toStdString() << ", want "
                       << want.name().toStdString();
}

// Swaps the arguments into the order `mixed` takes, base colour first, so that a call reads as one
// colour laid over another.
QColor over(QColor top, double alpha, QColor under) { return mixed(under, top, alpha); }

// Widgets shown each alone in a window on the look's paper, for probing.
struct Probe {
    bool studio;
    // The windows stay open until the Probe is destroyed. Pointers returned by `show` refer to
    // children of these sheets and are valid just as long.
    std::vector<std::unique_ptr<Sheet>> sheets;
    explicit Probe(bool studio) : studio(studio) {}
    template <class T>
    T* show(T* w, QSize fixed = {}) {
        auto sheet = std::make_unique<Sheet>();
        if (studio) setStudioChrome(sheet.get(), true);
        auto* layout = new QVBoxLayout(sheet.get());
        // A little margin, as every window has: a live button's lift draws into it.
        layout->setContentsMargins(6, 6, 6, 6);
        layout->addWidget(w, 0, Qt::AlignLeft | Qt::AlignTop);
        // A default QSize is -1 by -1 and therefore invalid, which leaves the widget at the size
        // it asks for.
        if (fixed.isValid()) w->setFixedSize(fixed);
        // Away from the pointer (it rests at the screen's corner) and without
        // taking focus, so every widget starts at rest.
        sheet->setAttribute(Qt::WA_ShowWithoutActivating);
        sheet->move(400, 300);
        // The hint is read after any fixed size has been set, so it includes it: a tile fixed at
        // 80 by 40 asks for a window of 92 by 52 with the margins.
        sheet->resize(sheet->sizeHint());
        sheet->show();
        QApplication::processEvents();
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        // Moving the unique_ptr transfers ownership only; the window itself stays where it is in
        // memory, so the parent links of its children still hold.
        sheets.push_back(std::move(sheet));
        return w;
    }
};

}  // namespace

// Each look goes through the same steps: apply the preset, build, show, settle the height, run the
// deferred states, take the picture. No reference pictures are compared. The test fails when a
// picture can't be saved, when the background is not the look's paper, or when a symbol name is
// not known.
TEST(Gallery, EveryComponentInEveryLook) {
    QDir().mkpath(kOut);
    // Names already reported as unknown before this test are remembered and later taken off the
    // list, so what earlier tests asked for does not count against the gallery.
    const QStringList unknownBefore = SymbolIcons::unknownRequested();
    struct Look {
        const char* name;
        Theme::Preset preset;
        bool studio;
    };
    const Look looks[] = {{"vezar", Theme::Preset::vezar, false},
                          {"violet", Theme::Preset::violet, false},
                          {"vezarDark", Theme::Preset::vezarDark, false},
                          {"studio", Theme::Preset::vezar, true}};
    for (const Look& look : looks) {
        // The preset has to be in place before the sheet is built, because buildSheet copies
        // colours from the live tokens.
        Theme::shared().apply(look.preset);
        Pending pending;
        std::unique_ptr<QWidget> sheet(buildSheet(look.studio, pending));
        sheet->resize(1280, sheet->sizeHint().height());
        sheet->move(400, 300);
        sheet->show();
        QApplication::processEvents();
        // Wrapped texts know their height once they have their width.
        sheet->resize(1280, std::max(sheet->sizeHint().height(), sheet->heightForWidth(1280)));
        QApplication::processEvents();
        // The actions run after the last resize, so the hover points they compute match the
        // geometry in the picture.
        for (auto& f : pending.afterShow) f();
        QApplication::processEvents();
        const QImage img = render(sheet.get());
        const QString file = kOut + "/gallery-" + look.name + ".png";
        ASSERT_TRUE(img.save(file)) << file.toStdString();
        // The sheet's background is the look's paper.
        expectColour(img, {2, 2}, look.studio ? Tokens::studioPalette().paper : Theme::shared().paper(), 0, "paper");
    }
    // The theme is shared by the whole process, so the preset is put back for the tests that
    // follow.
    Theme::shared().apply(Theme::Preset::vezar);
    QStringList unknown = SymbolIcons::unknownRequested();
    for (const QString& n : unknownBefore) unknown.removeAll(n);
    EXPECT_EQ(unknown, QStringList{}) << "symbols missing from resources/symbols.txt";
}

TEST(GalleryProbes, ButtonLiftShadowAndDisabledFill) {
    Theme::shared().apply(Theme::Preset::vezar);
    const Tokens t = Tokens::live();
    Probe probe(false);
    auto* b = probe.show(new VBtn({.title = "Go", .variant = VButtonVariant::accent, .size = VButtonSize::sm}));
    const QRectF f = b->frameRect();
    EXPECT_EQ(f.height(), 36);
    EXPECT_EQ(b->height(), 39);  // three points kept above for the lift
    // The frame is 36 high and begins 3 below the widget's top, so its middle row is 3 + 18 = 21.
    const int midY = int(f.center().y());
    QImage rest = render(b);
    expectColour(rest, {int(f.center().x()), int(f.top()) + 4}, t.accent, 0, "accent fill");
    // A QRectF's right side lies one past its last pixel column. With a right side of 60, column
    // 59 holds the outline and column 58 the fill.
    expectColour(rest, {int(f.right()) - 1, midY}, t.ink, 10, "ink outline");
    expectColour(rest, {int(f.right()) - 2, midY}, t.accent, 10, "fill inside the outline");
    expectColour(rest, {1, midY}, t.paper, 0, "room for the lift is empty at rest");

    hover(b);
    ASSERT_TRUE(b->lifted());
    QImage lifted = render(b);
    // The button moved up-left by 3; the shadow shows as a 2-point strip right and below.
    expectColour(lifted, {int(f.right()) - 2, midY}, t.shadow, 10, "hard shadow right of a hovered button");
    expectColour(lifted, {int(f.center().x()), int(f.bottom()) - 2}, t.shadow, 10, "hard shadow below");
    expectColour(lifted, {0, midY}, t.ink, 10, "lifted outline in the reserved room");

    b->setDown(true);  // pressing drops it back
    EXPECT_FALSE(b->lifted());
    expectColour(render(b), {int(f.right()) - 2, midY}, t.accent, 10, "pressed: back at rest");
    b->setDown(false);

    // The pointer has not left the button, so disabling alone has to keep the lift off.
    b->setEnabled(false);
    EXPECT_FALSE(b->lifted());
    // Half opacity lets the paper show through, so the expected colour is mixed from both. The
    // tolerance of 2 leaves room for rounding in the blend.
    expectColour(render(b), {int(f.center().x()), int(f.top()) + 4}, over(t.accent, 0.5, t.paper), 2,
                 "disabled accent at half opacity");
}

TEST(GalleryProbes, RestingOutlinesLineUpInARow) {
    // A live button keeps the room for its lift outside its layout cell, so in
    // a row (or a column) its resting outline starts where the option tile, the
    // text field and the chip beside it start.
    Theme::shared().apply(Theme::Preset::vezar);
    // The nested arrangement puts each widget into a box layout of its own first, as the gallery's
    // cells do. The alignment has to survive that extra level.
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "each in a cell of its own" : "side by side");
        Sheet sheet;
        auto* column = new QVBoxLayout(&sheet);
        column->setContentsMargins(20, 16, 20, 20);
        auto* r = new QHBoxLayout;
        r->setSpacing(12);
        r->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addLayout(r);
        auto add = [&](QWidget* w) {
            if (!nested) return r->addWidget(w, 0, Qt::AlignTop);
            auto* cellBox = new QVBoxLayout;
            cellBox->addWidget(w, 0, Qt::AlignLeft | Qt::AlignTop);
            r->addLayout(cellBox);
        };
        auto* btn = new VBtn({.title = "Export", .variant = VButtonVariant::white});
        auto* tile = new VOption(false, 6, {}, new QLabel("Tile"));
        tile->setFixedSize(86, 40);
        auto* field = new VTextField("Title", "Text");
        field->setFixedWidth(120);
        auto* under = new VBtn({.title = "Below", .variant = VButtonVariant::accent});
        for (QWidget* w : {static_cast<QWidget*>(btn), static_cast<QWidget*>(tile), static_cast<QWidget*>(field)})
            add(w);
        column->addWidget(under, 0, Qt::AlignLeft);
        sheet.resize(600, 200);
        sheet.show();
        QApplication::processEvents();
        // Widgets keep different amounts of room around their visible frame, so the frames are
        // compared in the sheet's coordinates. The button's frame starts at 3,3 within the button;
        // for it to land on the 20,16 of the margins, the button itself must sit at 17,13.
        auto origin = [&](QWidget* w, QRectF frame) { return w->mapTo(&sheet, frame.topLeft().toPoint()); };
        const QPoint b = origin(btn, btn->frameRect()), t = origin(tile, tile->tileRect()),
                     f = origin(field, field->boxRect()), u = origin(under, under->frameRect());
        EXPECT_EQ(b, QPoint(20, 16));
        EXPECT_EQ(t.y(), b.y());
        EXPECT_EQ(f.y(), b.y());
        EXPECT_EQ(u.x(), b.x());
        EXPECT_EQ(btn->frameRect().size(), QSizeF(btn->width() - 3, btn->height() - 3));

        // Lifted, the button draws into the room above and left of its cell.
        hover(btn);
        QApplication::processEvents();
        // The whole sheet is grabbed, so the picture shares the coordinates of the origins above.
        // The left probe then lies at 20 - 3 = 17 across and 16 + 10 = 26 down.
        const QImage lifted = sheet.grab().toImage();
        expectColour(lifted, {b.x() - 3, b.y() + 10}, Tokens::live().ink, 10, "lifted outline left of the cell");
        if (!nested) expectColour(lifted, {b.x() + 10, b.y() - 3}, Tokens::live().ink, 10, "above the cell");
    }
    // Flush with the window's edge the room is cut off, the resting frame is not.
    for (bool fullWidth : {false, true}) {
        Sheet sheet;
        auto* column = new QVBoxLayout(&sheet);
        column->setContentsMargins(0, 0, 0, 0);
        auto* btn = new VBtn({.title = "Export", .variant = VButtonVariant::white, .fullWidth = fullWidth});
        column->addWidget(btn);
        sheet.resize(sheet.sizeHint());
        sheet.show();
        QApplication::processEvents();
        EXPECT_EQ(btn->frameRect().height(), 36) << fullWidth;
        // With no margins, a frame at 0,0 means the button itself starts at -3,-3, so just the
        // empty lift room falls outside the window.
        EXPECT_EQ(btn->mapTo(&sheet, btn->frameRect().topLeft().toPoint()), QPoint(0, 0)) << fullWidth;
        EXPECT_EQ(btn->frameRect().right(), btn->width()) << fullWidth;
    }
}

// No preset is applied here: the live part checks sizes and tooltips, and the colours probed come
// from the Studio palette.
TEST(GalleryProbes, ButtonSizesIconOnlyTooltipAndStudioPress) {
    Probe probe(false);
    auto* icon = probe.show(new VBtn({.systemImage = "scissors", .size = VButtonSize::md}));
    EXPECT_TRUE(icon->iconOnly());
    EXPECT_EQ(icon->frameRect().size(), QSizeF(40, 44));
    EXPECT_EQ(icon->toolTip(), "");
    auto* kbd = probe.show(new VBtn({.systemImage = "scissors", .kbd = "S", .size = VButtonSize::md}));
    // A key cap beside the symbol is enough to end the icon-only form with its fixed 40 by 44
    // frame.
    EXPECT_FALSE(kbd->iconOnly());
    EXPECT_GT(kbd->frameRect().width(), 2 * 17.6);
    // The tooltip is the help text when there is one and otherwise the title. The icon-only button
    // above has neither, so its tooltip stays empty.
    auto* titled = probe.show(new VBtn({.title = "Split", .help = "Split at the playhead"}));
    EXPECT_EQ(titled->toolTip(), "Split at the playhead");
    EXPECT_EQ(probe.show(new VBtn({.title = "Split"}))->toolTip(), "Split");

    Probe studio(true);
    const Tokens& s = Tokens::studioPalette();
    auto* sb = studio.show(new VBtn({.title = "Share", .variant = VButtonVariant::white, .size = VButtonSize::lg}));
    EXPECT_EQ(sb->frameRect().height(), 40);
    EXPECT_EQ(sb->height(), 40);  // no lift room under the Studio look
    const int midY = sb->height() / 2;
    expectColour(render(sb), {1, midY}, s.well, 6, "studio fill reaches the edge");
    expectColour(render(sb), {0, midY}, s.well, 40, "studio fill reaches the edge");
    sb->setDown(true);
    QApplication::processEvents();
    // Shrinking to 97 % about the centre frees 1.5 % of the width on each side. On a button 100
    // wide that is 1.5 columns, so column 0 changes from the fill to the paper behind it.
    expectColour(render(sb), {0, midY}, s.paper, 6, "studio press shrinks to 97 %");
}

TEST(GalleryProbes, ChipsLabelsCapsAndCards) {
    Theme::shared().apply(Theme::Preset::vezarDark);
    const Tokens t = Tokens::live();
    Probe live(false);
    auto* chip = live.show(new VChip({.text = "12 clicks", .height = 28}));
    EXPECT_EQ(chip->height(), 28);
    const QImage img = render(chip);
    expectColour(img, {chip->width() / 2, 0}, t.ink, 10, "pill outline in ink");
    expectColour(img, {chip->width() / 2, 3}, t.well, 0, "well fill");
    EXPECT_EQ(live.show(new KeyCap(""))->width(), 8);

    auto* card = new VCard("Zoom");
    card->addWidget(new QWidget);
    live.show(card, QSize(200, 120));
    const QImage ci = render(card);
    expectColour(ci, {100, 8}, t.accentSoft, 0, "heading band");
    // The rule is part of the heading's height, so it is found in the last row of it. The literal
    // colours here and below also pin the dark preset's values, which a comparison with the tokens
    // would not do.
    expectColour(ci, {100, int(card->headingHeight()) - 1}, rgbColor(0xF4F4F0), 0, "rule under the heading");
    expectColour(ci, {100, card->height() - 5}, rgbColor(0x1A1A1D), 0, "dark card surface");
    expectColour(ci, {0, 60}, rgbColor(0xF4F4F0), 10, "outline");

    Probe studio(true);
    auto* schip = studio.show(new VChip({.text = "12 clicks", .height = 28}));
    // In the Studio look the requested 28 comes out as 24.
    EXPECT_EQ(schip->height(), 24);
    const QImage si = render(schip);
    expectColour(si, {schip->width() / 2, 0}, Tokens::studioPalette().well, 0, "no outline without a tint");
    auto* scard = studio.show(new VCard("Zoom"), QSize(200, 80));
    // A card without a surface leaves its area unpainted, and since the window is what gets
    // grabbed, the sheet's paper shows through.
    expectColour(render(scard), {100, scard->height() - 3}, Tokens::studioPalette().paper, 0,
                 "studio card has no surface");
    EXPECT_EQ(VLabel::font(10, false).family(), "Geist Mono");
    EXPECT_EQ(VLabel::font(10, true).family(), "Manrope");
    EXPECT_NEAR(VLabel::font(10, true).letterSpacing(), 1.2, 0.02);
    // A requested size of 10 becomes 9 with the flag set, so the font is 9 × 0.75 = 6.75 points.
    EXPECT_DOUBLE_EQ(VLabel::font(10, true).pointSizeF(), 9 * 0.75);
    Theme::shared().apply(Theme::Preset::vezar);
}

TEST(GalleryProbes, OptionTileShadowSegmentsAndSlider) {
    Theme::shared().apply(Theme::Preset::vezar);
    const Tokens t = Tokens::live();
    Probe live(false);
    auto* tile = live.show(new VOption(false, 12, {}, new QLabel("x")), QSize(80, 40));
    const QRectF tr = tile->tileRect();
    // The tile's rectangle is 78 by 38 inside a widget of 80 by 40. The two columns and rows left
    // over belong to the shadow and stay reserved while the tile is off, so switching it on moves
    // nothing.
    expectColour(render(tile), {78, 20}, t.paper, 0, "no shadow while off");
    tile->setOn(true);
    QImage on = render(tile);
    expectColour(on, {79, 20}, t.shadow, 10, "2-point hard shadow while on");
    expectColour(on, {40, 20}, t.accent, 0, "accent fill while on");
    EXPECT_EQ(tile->drawnRadius(), 12);
    EXPECT_EQ(tr.size(), QSizeF(78, 38));

    auto* seg = live.show(new VSegmented({{0, "A"}, {1, "B"}, {2, "C"}}, QVariant(1), 32));
    const auto rects = seg->segmentRects();
    const QImage si = render(seg);
    expectColour(si, rects[1].center().toPoint(), t.accent, 40, "selected segment");
    // A divider is drawn in the left column of the segment it precedes, so it is probed at the
    // left side of the second and third. Row 16 is the middle of the 32 high control.
    expectColour(si, {int(rects[1].left()), 16}, t.ink, 0, "divider before the second");
    expectColour(si, {int(rects[2].left()), 16}, t.ink, 0, "divider before the third");
    expectColour(si, {int(rects[0].left()) + 3, 16}, t.card, 0, "first has no divider");

    auto* slider = live.show(new VSlider(0.5, 0, 1), QSize(200, 25));
    const QRectF f = slider->frameRect();
    // thumbOffset counts from the frame's left side to the thumb's left side, and 9 more reach its
    // centre. For a frame 200 wide at 0.5 that is 91 + 9 = 100.
    const QPoint thumbCentre(int(f.left() + slider->thumbOffset() + 9), int(f.center().y()));
    expectColour(render(slider), thumbCentre, t.accent, 0, "live thumb");

    Probe studio(true);
    const Tokens& s = Tokens::studioPalette();
    auto* stile = studio.show(new VOption(true, 12, {}, new QLabel("x")), QSize(80, 40));
    EXPECT_EQ(stile->drawnRadius(), 8);
    expectColour(render(stile), {79, 20}, s.paper, 0, "no shadow in the studio");
    auto* sseg = studio.show(new VSegmented({{0, "A"}, {1, "B"}}, QVariant(0), 32), QSize(120, 32));
    const auto srects = sseg->segmentRects();
    EXPECT_EQ(srects[0].height(), 28);
    EXPECT_EQ(srects[1].left() - srects[0].right(), 2);
    // The segments are 2 apart, so one column left of the second segment is still in the gap,
    // where the track shows.
    expectColour(render(sseg), {int(srects[1].left()) - 1, 16}, s.well, 0, "studio track between segments");
    auto* sslider = studio.show(new VSlider(0.5, 0, 1), QSize(200, 25));
    const QImage sli = render(sslider);
    const QRectF sf = sslider->frameRect();
    // At 0.5 the thumb is far from both ends, so 3 inside the left end meets the filled part and 3
    // inside the right end the bare track.
    expectColour(sli, {int(sf.left()) + 3, int(sf.center().y())}, s.accent, 30, "accent fill up to the thumb");
    expectColour(sli, {int(sf.right()) - 3, int(sf.center().y())}, mixed(s.paper, Qt::white, 0.12), 4,
                 "translucent track after the thumb");
    expectColour(sli, {int(sf.left() + sslider->thumbOffset() + 7), int(sf.center().y())}, Qt::white, 10,
                 "white thumb");
}

TEST(GalleryProbes, SwitchingTheLookAfterBuildingRestylesTheSubtree) {
    Theme::shared().apply(Theme::Preset::vezar);
    Probe probe(false);
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    auto* btn = new VBtn({.title = "Go", .size = VButtonSize::sm});
    auto* seg = new VSegmented({{0, "A"}, {1, "B"}}, QVariant(0));
    auto* label = new QLabel("Tile");
    auto* tile = new VOption(true, 6, {}, label);
    auto* card = new VCard("Heading");
    for (QWidget* w : std::initializer_list<QWidget*>{btn, seg, tile, card}) layout->addWidget(w);
    probe.show(box);
    EXPECT_EQ(btn->sizeHint().height(), 36 + 3);
    EXPECT_EQ(seg->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);  // hugs its labels, may give up padding
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Tokens::live().onAccent);
    // The margin has to be read before the switch, because the same layout changes its margins in
    // place: 14 in the live look, 0 in the Studio look.
    const int liveMargin = card->layout()->contentsMargins().left();

    // The look is set on the parent box after its children are built and shown. The hints, size
    // policy, label colour and margins checked below must all follow without rebuilding a widget.
    setStudioChrome(box, true);
    QApplication::processEvents();
    EXPECT_EQ(btn->sizeHint().height(), 32);
    EXPECT_EQ(seg->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // The tile colours the label it was given. While on, the live look uses the colour meant for
    // text on accent, and the Studio look uses the accent itself.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Tokens::studioPalette().accent);
    EXPECT_EQ(liveMargin, 14);
    EXPECT_EQ(card->layout()->contentsMargins().left(), 0);
}

TEST(GalleryProbes, SurfaceModifiers) {
    // An ink border of width 2 on a 40-point square stays inside the square.
    QImage img(50, 50, QImage::Format_ARGB32_Premultiplied);
    // On a transparent start, a pixel with any alpha has been touched by the border, so counting
    // such pixels finds even a faint spill past the square.
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        paintInkBorder(p, Tokens::live(), QRectF(5, 5, 40, 40), 6, QColor(Qt::red), 2);
    }
    int outside = 0, inside = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool in = x >= 5 && x < 45 && y >= 5 && y < 45;
            (in ? inside : outside) += qAlpha(img.pixel(x, y)) > 0;
        }
    EXPECT_EQ(outside, 0);
    // A ring 2 wide in a square of 40 covers 40² - 36² = 304 pixels before its corners are
    // rounded, so 100 is a loose lower bound that just proves something was drawn.
    EXPECT_GT(inside, 100);
    // Columns 5 and 6 are the first two inside the square, and full red in both means the whole
    // stroke width lies inside. Row 25 is halfway down, clear of the rounded corners.
    EXPECT_EQ(QColor(img.pixel(5, 25)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(6, 25)), QColor(Qt::red));

    // The card surface without a fill uses `card` in each look; pop keeps its room when hidden.
    struct Look {
        Theme::Preset preset;
        bool studio;
        QColor card;
    };
    const Look looks[] = {{Theme::Preset::vezar, false, rgbColor(0xFFFFFF)},
                          {Theme::Preset::vezarDark, false, rgbColor(0x1A1A1D)},
                          {Theme::Preset::vezar, true, rgbColor(0x2C2C2C)}};
    for (const Look& look : looks) {
        Theme::shared().apply(look.preset);
        const Tokens t = look.studio ? Tokens::studioPalette() : Tokens::live();
        Probe probe(look.studio);
        const SurfaceFrame::Style shown{.pop = SurfaceFrame::Pop{6, 6, true}, .card = SurfaceFrame::Card{}};
        SurfaceFrame::Style hidden = shown;
        // Only the visibility differs between the two styles, so any difference in geometry would
        // come from hiding the pop. Equal rectangles and margins mean that content stays put when
        // the shadow is toggled.
        hidden.pop->visible = false;
        auto* a = probe.show(new SurfaceFrame(shown), QSize(100, 60));
        auto* b = probe.show(new SurfaceFrame(hidden), QSize(100, 60));
        EXPECT_EQ(a->surfaceRect(), b->surfaceRect());
        EXPECT_EQ(a->contentLayout()->contentsMargins(), b->contentLayout()->contentsMargins());
        const QImage ia = render(a), ib = render(b);
        // Taking the pop's 6 columns off the 100 leaves 94, and column 47 is their middle. Column
        // 97 lies in the 6 kept for the shadow.
        expectColour(ia, {47, 30}, look.card, 0, "card fill");
        expectColour(ia, {0, 30}, t.line, 30, "card outline in line");
        expectColour(ia, {97, 30}, look.studio ? t.paper : t.shadow, 10, "shadow, none in the studio");
        expectColour(ib, {97, 30}, t.paper, 0, "hidden shadow");
    }
    Theme::shared().apply(Theme::Preset::vezar);
}

TEST(GalleryProbes, DotsTilesFieldsAndTextures) {
    Theme::shared().apply(Theme::Preset::vezar);
    const Tokens t = Tokens::live();
    Probe live(false);
    auto* dot = live.show(new VColorDot(rgbColor(0x34D399), true));
    const QImage di = render(dot);
    expectColour(di, {15, 15}, rgbColor(0x34D399), 0, "dot colour");
    expectColour(di, {15, 0}, t.ink, 60, "selection ring 3 points outside");
    expectColour(di, {15, 2}, t.paper, 20, "gap between ring and dot");
    // Row 2 is read in three states: paper between ring and dot while selected, paper again at
    // rest without the ring, and the dot's own colour once hovering has made it grow.
    dot->setSelected(false);
    expectColour(render(dot), {15, 2}, t.paper, 20, "unselected dot at rest");
    hover(dot);
    EXPECT_DOUBLE_EQ(dot->targetScale(), 1.1);
    expectColour(render(dot), {15, 2}, rgbColor(0x34D399), 30, "hovered dot grows by 10 %");
    // The pointer is still over the dot, so selecting it must cancel the growth: a selected dot
    // keeps its normal size.
    dot->setSelected(true);
    EXPECT_DOUBLE_EQ(dot->targetScale(), 1.0);

    auto* tile =
        live.show(new VSwatchTile("Mint", true, 40, VSwatchTile::brushFill(rgbColor(0x34D399))), QSize(100, 52));
    EXPECT_DOUBLE_EQ(tile->targetScale(), 1.05);
    const QImage ti = render(tile);
    const QRectF tr = tile->tileRect();
    expectColour(ti, tr.center().toPoint(), rgbColor(0x34D399), 0, "tile fill");
    // Scaled 1.05 about the centre, the outer ring (3 outside) lies further out still.
    const double outer = tr.left() - (tr.width() / 2 + 3) * 0.05 - 3;
    expectColour(ti, {int(outer + 1), int(tr.center().y())}, t.ink, 60, "outer ring");
    // Wide and tall tiles grow by more than the ring's 3 points: their room grows
    // with them, so the grown ring is whole on every side, the widget's edge clear.
    for (QSize size : {QSize(260, 60), QSize(90, 200), QSize(400, 300)}) {
        SCOPED_TRACE(size.width());
        auto* big = live.show(new VSwatchTile("Wide", true, size.height(), VSwatchTile::brushFill(rgbColor(0x34D399))));
        // Only the width is fixed; the height was passed to the tile, which adds the room for its
        // ring itself.
        big->setFixedWidth(size.width());
        hover(big);
        const QImage bi = render(big);
        const QRectF br = big->tileRect();
        // 3.15 is the ring's distance of 3 after scaling by 1.05. A tile 240 wide needs 252 + 6.3
        // = 258.3, which fits a widget of 260 with less than 3 to spare.
        EXPECT_NEAR(br.width() * 1.05 + 2 * 3.15, big->width(), 3.0);
        // The middle of the grown ring's 2.1-point stroke on each side.
        const QPointF c = br.center();
        // The scaled outer edge less half the stroke gives its middle. With a tile 240 wide this
        // is 123 × 1.05 - 1.05 = 128.1 from the centre.
        const double dx = (br.width() / 2 + 3) * 1.05 - 1.05, dy = (br.height() / 2 + 3) * 1.05 - 1.05;
        auto px = [](double x, double y) { return QPoint(int(std::floor(x)), int(std::floor(y))); };
        expectColour(bi, px(c.x() - dx, c.y()), t.ink, 60, "left ring");
        expectColour(bi, px(c.x() + dx, c.y()), t.ink, 60, "right ring");
        expectColour(bi, px(c.x(), c.y() - dy), t.ink, 60, "top ring");
        expectColour(bi, px(c.x(), c.y() + dy), t.ink, 60, "bottom ring");
        for (QPoint edge : {QPoint(0, int(c.y())), QPoint(big->width() - 1, int(c.y())), QPoint(int(c.x()), 0),
                            QPoint(int(c.x()), big->height() - 1)})
            expectColour(bi, edge, t.paper, 0, "widget edge");
    }

    EXPECT_EQ(VTextField::font(true).family(), "Geist Mono");
    EXPECT_DOUBLE_EQ(VTextField::font(true).pointSizeF(), 12 * 0.75);
    EXPECT_EQ(VTextField::font(false).family(), "Manrope");
    auto* field = live.show(new VTextField("Title", "x"), QSize(160, 32));
    // This row is used again for the Studio field below, which has the same height of 32.
    const int fy = int(field->boxRect().center().y());
    expectColour(render(field), {field->width() - 1, fy}, t.paper, 0, "no shadow unfocused");
    focusIn(field);
    expectColour(render(field), {field->width() - 1, fy}, t.shadow, 10, "focus shadow");

    Probe studio(true);
    auto* sfield = studio.show(new VTextField("Title", "x"), QSize(160, 32));
    const Tokens& s = Tokens::studioPalette();
    // The Studio field shows focus through its border colour in column 0, where the live one adds
    // a shadow in its last column.
    expectColour(render(sfield), {0, fy}, s.line, 30, "studio border at rest");
    focusIn(sfield);
    const QImage sf = render(sfield);
    expectColour(sf, {0, fy}, s.accent, 30, "studio border turns accent on focus");
    expectColour(sf, {sfield->width() - 1, fy}, s.paper, 0, "no shadow in the studio");

    // Textures: a 44 × 22 canvas with spacing 22 has exactly two dots.
    QImage canvas(44, 22, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        // The painter function is called directly, so no widget or theme takes part. Dots sit in
        // the middle of each 22-point cell: centres at 11 and 33 across and 11 down, while the
        // next at 55 would be off the canvas.
        DotsTexture::paintDots(p, canvas.size(), Qt::black, 22, 4);
    }
    expectColour(canvas, {11, 11}, Qt::black, 0, "first dot");
    expectColour(canvas, {33, 11}, Qt::black, 0, "second dot");
    expectColour(canvas, {22, 11}, Qt::white, 0, "between the dots");
}
