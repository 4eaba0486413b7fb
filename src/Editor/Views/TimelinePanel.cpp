/*
 * Builds the classic timeline's panel: a toolbar above a row with the lane names and the scrolling
 * lanes. Buttons and wheel change the store, whose signals run the refresh methods that write the
 * new state back into the widgets. Zooming goes the same way: setZoom tells the store, and
 * refreshZoom then resizes the lanes. The toolbar drops its titles and hint when they do not fit,
 * reckoning with widths measured while it was built, which keeps it from flipping between its two
 * forms. While shown, the panel filters the application's events to catch Ctrl and wheel over the
 * lane row.
 */
#include "Editor/Views/TimelinePanel.h"

#include "Design/AccessibleControl.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Views/Presets.h"
#include "Editor/Views/ScrollZoom.h"
#include "Editor/Views/TimelineGeometry.h"
#include "Editor/Views/TimelineLanes.h"
#include "Platform/Base/NumberFormat.h"
#include "Platform/Icons/SymbolIcons.h"
#include "Timeline/FormatClock.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace vantrel {

namespace G = TimelineGeometry;

namespace {

// A string_view need not end in a zero byte, so the length is passed along.
QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QString zoomText(double zoom) { return QString::fromStdString(formatFixed(zoom, 1)) + QChar(0x00D7); }

// A system symbol drawn in the muted colour.
class Glyph : public QWidget {
public:
    Glyph(QString name, double size, QWidget* parent = nullptr) : QWidget(parent), name_(std::move(name)), size_(size) {
        setFixedSize(int(std::ceil(size_)), int(std::ceil(size_)));
        // Screen readers skip the symbol; the group around it carries the name.
        Accessible::setDecorative(this);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SymbolIcons::paint(p, QRectF(rect()), name_, Tokens::live().muted);
    }

private:
    QString name_;
    double size_;
};

// "0:12 / 1:05": the playhead in ink, the rest in the muted colour.
class ClockText : public QWidget, public AccessibleControl {
public:
    explicit ClockText(QWidget* parent = nullptr) : QWidget(parent), font_(DesignFonts::geistMono(13, QFont::Bold)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
    }
    // True when the text changed.
    bool setTimes(const QString& current, const QString& total) {
        // Time changes that leave the shown text as it is end here, without a repaint or a notice
        // to screen readers.
        if (current == current_ && total == total_) return false;
        // The font is monospaced, so the width depends on the number of characters alone. The
        // layout is asked again when that number changes in either direction, as from "9:59" to
        // "10:00", and not on each step of the clock.
        const bool longer = current.size() != current_.size() || total.size() != total_.size();
        current_ = current, total_ = total;
        Accessible::nameChanged(this);
        if (longer) updateGeometry();
        update();
        return true;
    }
    QString text() const { return current_ + QStringLiteral(" / ") + total_; }
    QSize sizeHint() const override {
        const QFontMetricsF fm(font_);
        return {int(std::ceil(fm.horizontalAdvance(text()))) + 1, int(std::ceil(fm.height()))};
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    // Read as words: "0:12 of 1:05".
    QString accessibleText() const override { return current_ + QStringLiteral(" of ") + total_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const Tokens t = Tokens::live();
        const QFontMetricsF fm(font_);
        p.setFont(font_);
        // Drawing at a point places the baseline, so the ascent is added to the top of the
        // vertically centred line.
        const double y = (height() - fm.height()) / 2 + fm.ascent();
        p.setPen(t.ink);
        p.drawText(QPointF(0, y), current_);
        p.setPen(t.muted);
        p.drawText(QPointF(fm.horizontalAdvance(current_), y), QStringLiteral(" / ") + total_);
    }

private:
    QFont font_;
    QString current_, total_;
};

// A muted one-line text that gives way first when the toolbar runs short of room.
class HintText : public QWidget, public AccessibleControl {
public:
    HintText(QString text, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)), font_(DesignFonts::manrope(11, QFont::DemiBold)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return text_; }
    QSize sizeHint() const override {
        const QFontMetricsF fm(font_);
        return {int(std::ceil(fm.horizontalAdvance(text_))) + 1, int(std::ceil(fm.height()))};
    }
    // A minimum width of 0 lets the layout squeeze the hint down to nothing; paintEvent then
    // shortens the text with an ellipsis to the width that is left.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font_);
        p.setPen(Tokens::live().muted);
        const QString shown = QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString text_;
    QFont font_;
};

// The zoom factor as a plain button that resets it.
class ZoomValueButton : public QAbstractButton, public AccessibleControl {
public:
    explicit ZoomValueButton(QWidget* parent = nullptr)
        : QAbstractButton(parent), font_(DesignFonts::geistMono(11, QFont::Bold)) {
        // The fixed size keeps the zoom buttons on either side in place while the number between
        // them changes length.
        setFixedSize(44, 28);
        setToolTip(QStringLiteral("Reset timeline zoom"));
        KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()), 6); });
        repaintOnThemeChange(this);
    }
    void setZoomText(const QString& text) {
        if (text == this->text()) return;
        setText(text);
        // The spoken name contains the zoom factor, so screen readers have to be told when it
        // changes.
        Accessible::nameChanged(this);
        update();
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return QStringLiteral("Reset timeline zoom, now ") + text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font_);
        p.setPen(Tokens::live().ink);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    QFont font_;
};

// One row of the label column: a symbol and the lane's name, with a faint rule at its foot.
class LaneLabelRow : public QWidget {
public:
    LaneLabelRow(const QString& symbol, const QString& title, int height, bool rule, QWidget* parent = nullptr)
        : QWidget(parent), symbol_(symbol), rule_(rule) {
        setFixedHeight(height);
        auto* row = new QHBoxLayout(this);
        // The left margin of 26 is the symbol's offset of 9, its width of 12 and a gap of 5. The
        // symbol is painted and not laid out, so a change here must be matched in paintEvent.
        row->setContentsMargins(9 + 12 + 5, 0, 2, 0);
        row->setSpacing(0);
        // The ruler's row comes without a title and gets neither a label nor a name; it merely
        // keeps the rows below at their height.
        if (!title.isEmpty()) {
            row->addWidget(new VLabel(title, 11, std::nullopt, this));
            setAccessibleName(title);
        }
        row->addStretch(1);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const Tokens t = Tokens::live();
        if (!symbol_.isEmpty()) {
            p.setRenderHint(QPainter::Antialiasing);
            SymbolIcons::paint(p, QRectF(9, height() / 2.0 - 5.5, 12, 11), symbol_, t.ink);
        }
        // Uses the opacity and one-point height of the rules that paintBackdrop draws in the
        // lanes. Change the two together.
        if (rule_) p.fillRect(QRectF(0, height() - 1, width(), 1), withOpacity(t.ink, 0.15));
    }

private:
    QString symbol_;
    bool rule_;
};

// Stacks one row per lane, with heights from TimelineGeometry, the source of the lanes' own
// measures, so that each name stands beside its lane. The column's fixed height leaves no room for
// rows that add up to more than laneHeight.
class LaneLabelColumn : public QWidget {
public:
    explicit LaneLabelColumn(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(TimelinePanel::labelColumnWidth, int(G::laneHeight));
        auto* column = new QVBoxLayout(this);
        // The point left free on the right is for the ink line drawn in paintEvent. Children paint
        // over their parent, so wider rows would put their rules across it.
        column->setContentsMargins(0, 0, 1, 0);
        column->setSpacing(0);
        column->addWidget(new LaneLabelRow({}, {}, int(G::rulerHeight), true, this));
        column->addWidget(new LaneLabelRow("film", "Video", int(G::videoHeight), true, this));
        column->addWidget(new LaneLabelRow("plus.magnifyingglass", "Zoom", int(G::zoomHeight), true, this));
        column->addWidget(new LaneLabelRow("captions.bubble", "Captions", int(G::captionsHeight), true, this));
        column->addWidget(new LaneLabelRow("music.note", "Music", int(G::musicHeight), false, this));
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const Tokens t = Tokens::live();
        p.fillRect(rect(), t.paper);
        p.fillRect(QRectF(width() - 1, 0, 1, height()), t.ink);
    }
};

// A thin scroll bar laid over the foot of the lanes while the timeline is
// zoomed, so the lane area keeps its exact height; it lies below the music
// block. It drives the scroll area's own (hidden) horizontal bar.
constexpr int kBarHeight = 5;

// Keeps no position of its own: it reads the hidden bar whenever it paints and writes to it when
// dragged or clicked. Scrolling by other means therefore moves the thumb too, through the
// valueChanged signal.
class OverlayBar : public QWidget {
public:
    OverlayBar(QScrollBar* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
        // Has the bar repainted when the pointer enters or leaves, which the stronger colour under
        // the pointer depends on.
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        // A pointer's shortcut only: the keys move along the timeline instead.
        Accessible::setDecorative(this);
        connect(bar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(bar_, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
        repaintOnThemeChange(this);
    }

protected:
    QRectF thumb() const {
        // The total is the scroll range plus one page. For lanes of 2400 points in a view of 800
        // the range is 1600 and the total 2400, so the thumb is about 267 wide; at value 800 it
        // starts at about 267, exactly in the middle.
        const double page = bar_->pageStep(), total = double(bar_->maximum() - bar_->minimum()) + page;
        if (total <= 0) return {};
        // The thumb stays at least 24 points wide so it can be grabbed. Its position is reckoned
        // over the width left beside it, so even an enlarged thumb stops at the bar's end.
        const double w = std::max(24.0, width() * page / total);
        const double range = bar_->maximum() - bar_->minimum();
        const double x = range > 0 ? (width() - w) * (bar_->value() - bar_->minimum()) / range : 0;
        return {x, 1, w, height() - 2.0};
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = Tokens::live();
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.ink, dragFrom_ || underMouse() ? 0.6 : 0.35));
        p.drawPath(Pill{}.path(thumb()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QRectF th = thumb();
        if (th.contains(e->position())) {
            // Remembers where the drag began. Each move is reckoned from this start and not from
            // the last step, so rounding does not add up and bringing the pointer back restores
            // the old value.
            dragFrom_ = e->position().x();
            dragValue_ = bar_->value();
        } else {
            // A press beside the thumb scrolls one page towards the pointer. The scroll bar itself
            // holds the value within its range.
            bar_->setValue(bar_->value() + (e->position().x() < th.left() ? -bar_->pageStep() : bar_->pageStep()));
        }
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Mouse tracking delivers moves without a pressed button as well; those just repaint.
        if (!dragFrom_) return update();
        const QRectF th = thumb();
        const double travel = width() - th.width();
        // A thumb as wide as the bar has nowhere to go, and the division below would be by zero.
        if (travel <= 0) return;
        const double range = bar_->maximum() - bar_->minimum();
        // Scales pointer travel to scroll range: with 533 points of travel and a range of 1600,
        // dragging by 100 scrolls by about 300.
        bar_->setValue(dragValue_ + int(std::lround((e->position().x() - *dragFrom_) * range / travel)));
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        dragFrom_.reset();
        update();
    }

private:
    QScrollBar* bar_;
    std::optional<double> dragFrom_;
    int dragValue_ = 0;
};

// The scroll area of the lanes: the lanes as wide as the visible width times
// the timeline zoom, never narrower; scrolling only while zoomed.
class LaneScrollArea : public QScrollArea {
public:
    LaneScrollArea(EditorStore& store, TimelineLanes* lanes, QWidget* parent)
        : QScrollArea(parent), store_(store), lanes_(lanes) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // layoutLanes sets the width from the zoom, so the scroll area must not stretch the lanes
        // to the viewport itself.
        setWidgetResizable(false);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(int(G::laneHeight));
        // From here on the scroll area owns the lanes, which were created without a parent.
        setWidget(lanes_);
        // The overlay must exist before layoutLanes runs, which places and shows or hides it. Its
        // parent is the scroll area and not the viewport, so it stays put while the lanes scroll.
        bar_ = new OverlayBar(horizontalScrollBar(), this);
        layoutLanes();
    }
    void layoutLanes() {
        const int w = viewport()->width();
        const double zoom = store_.timelineZoom();
        // A view of 800 at zoom 2.5 gives lanes of 2000 points; at zoom 1 or below they fill the
        // view exactly.
        const int wide = zoom > 1 ? std::max(w, int(std::lround(w * zoom))) : w;
        lanes_->setFixedSize(wide, int(G::laneHeight));
        bar_->setVisible(zoom > 1);
        bar_->setGeometry(0, height() - kBarHeight, width(), kBarHeight);
        // The viewport is a sibling of the bar, so the bar is raised to stay on top of it.
        bar_->raise();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        // The lanes are a multiple of the visible width, so a resize has to size them anew to keep
        // the same zoom.
        layoutLanes();
    }
    // A mainly vertical turn goes to the horizontal bar and any other to the scroll area. When not
    // zoomed, the event is ignored so that a parent can use it. Turns with Ctrl held are taken
    // earlier, by the panel's eventFilter.
    void wheelEvent(QWheelEvent* e) override {
        // While zoomed, the wheel scrolls along the timeline, the only way it can go.
        if (store_.timelineZoom() > 1 && std::abs(e->angleDelta().y()) > std::abs(e->angleDelta().x()))
            QCoreApplication::sendEvent(horizontalScrollBar(), e);
        else if (store_.timelineZoom() > 1) QScrollArea::wheelEvent(e);
        else e->ignore();
    }

private:
    EditorStore& store_;
    TimelineLanes* lanes_;
    OverlayBar* bar_ = nullptr;
};

}  // namespace

TimelinePanel::TimelinePanel(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(toolbarHeight + int(G::laneHeight));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Comes before the connections and refreshes below, because the refresh methods use the
    // toolbar's widgets without checking for them.
    buildToolbar();
    column->addWidget(toolbar_);

    laneRow_ = new QWidget(this);
    laneRow_->setFixedHeight(int(G::laneHeight));
    auto* row = new QHBoxLayout(laneRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    labels_ = new LaneLabelColumn(laneRow_);
    row->addWidget(labels_);
    lanes_ = new TimelineLanes(store_);
    scroll_ = new LaneScrollArea(store_, lanes_, laneRow_);
    row->addWidget(scroll_, 1);
    column->addWidget(laneRow_);

    connect(&store_, &EditorStore::isPlayingChanged, this, &TimelinePanel::refreshPlay);
    connect(&store_, &EditorStore::currentTimeChanged, this, &TimelinePanel::refreshClock);
    // Deleting or restoring clips changes more than the clip button: the play button's help
    // depends on whether any clip is kept. The speed chips show values from the settings as well.
    connect(&store_, &EditorStore::settingsChanged, this, [this] {
        refreshPlay();
        refreshSpeeds();
        refreshClip();
    });
    connect(&store_, &EditorStore::selectedSegmentChanged, this, &TimelinePanel::refreshClip);
    connect(&store_, &EditorStore::timelineZoomChanged, this, &TimelinePanel::refreshZoom);
    repaintOnThemeChange(this);
    // The signals tell of changes only, so the starting state is fetched once here.
    refreshPlay();
    refreshClock();
    refreshSpeeds();
    refreshClip();
    refreshZoom();
}

// Once this destructor is done, hideEvent no longer reaches this class, so a panel destroyed while
// shown takes its event filter off here.
TimelinePanel::~TimelinePanel() { watchWheel(false); }

void TimelinePanel::buildToolbar() {
    toolbar_ = new QWidget(this);
    toolbar_->setFixedHeight(toolbarHeight);
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(8);
    // The toolbar never makes the panel wider: it compacts itself instead
    // (fitToolbar), and at the very least the clip group gives way.
    bar->setSizeConstraint(QLayout::SetNoConstraint);
    toolbar_->setMinimumWidth(1);

    VBtn::Options playOptions;
    playOptions.variant = VButtonVariant::accent;
    playOptions.size = VButtonSize::sm;
    // One button does both: the action asks the store for the state at the moment of the click, so
    // it needs no replacing when playback starts or stops.
    play_ = new VBtn(
        playOptions, [this] { store_.isPlaying() ? store_.pause() : store_.play(); }, toolbar_);
    bar->addWidget(play_);

    clock_ = new ClockText(toolbar_);
    bar->addWidget(clock_);

    auto* speed = new QWidget(toolbar_);
    speed->setToolTip(QStringLiteral("Output speed \u2014 applies to the export too"));
    speed->setAccessibleName(QStringLiteral("Output speed"));
    auto* speedRow = new QHBoxLayout(speed);
    speedRow->setContentsMargins(4, 0, 0, 0);
    speedRow->setSpacing(4);
    speedRow->addWidget(new Glyph(QStringLiteral("gauge.with.dots.needle.33percent"), 14, speed));
    for (const auto& choice : Presets::playbackSpeeds) {
        const double value = choice.value;
        auto* chip = new VChipButton(
            qstr(choice.label), false, [this, value] { store_.setSpeed(value); }, false, 28, speed);
        chip->setAccessibleName(QStringLiteral("Output speed ") + qstr(choice.label));
        // The chips must stay in the order of Presets::playbackSpeeds, because refreshSpeeds pairs
        // the two by index.
        outputChips_.push_back(chip);
        speedRow->addWidget(chip);
    }
    bar->addWidget(speed);

    bar->addSpacing(4);
    bar->addWidget(new VVDivider(24, toolbar_));
    bar->addSpacing(4);

    VBtn::Options splitOptions;
    splitOptions.title = QStringLiteral("Split");
    splitOptions.systemImage = QStringLiteral("scissors");
    splitOptions.kbd = QStringLiteral("S");
    splitOptions.size = VButtonSize::sm;
    splitOptions.help = QStringLiteral("Split at playhead (S)");
    split_ = new VBtn(
        splitOptions, [this] { store_.splitAtPlayhead(); }, toolbar_);
    split_->setAccessibleName(QStringLiteral("Split"));
    bar->addWidget(split_);

    clipGroup_ = new QWidget(toolbar_);
    // With this and the unconstrained layout, the buttons inside do not force a minimum width on
    // the toolbar.
    clipGroup_->setMinimumWidth(1);
    auto* clipRow = new QHBoxLayout(clipGroup_);
    clipRow->setSizeConstraint(QLayout::SetNoConstraint);
    clipRow->setContentsMargins(0, 0, 0, 0);
    clipRow->setSpacing(8);
    VBtn::Options clipOptions;
    clipOptions.title = QStringLiteral("Cut clip");
    clipOptions.systemImage = QStringLiteral("trash");
    clipOptions.variant = VButtonVariant::rose;
    clipOptions.size = VButtonSize::sm;
    clipOptions.help = QStringLiteral("Delete selected clip (Delete) \u2014 Ctrl+Z to undo");
    // Starts without an action: refreshClip supplies one that cuts or restores, whichever suits
    // the selected clip.
    clip_ = new VBtn(clipOptions, {}, clipGroup_);
    clipRow->addWidget(clip_);
    clipSpeedGroup_ = new QWidget(clipGroup_);
    clipSpeedGroup_->setToolTip(QStringLiteral("Speed up this clip (its audio keeps its pitch)"));
    clipSpeedGroup_->setAccessibleName(QStringLiteral("Clip speed"));
    auto* clipSpeedRow = new QHBoxLayout(clipSpeedGroup_);
    clipSpeedRow->setContentsMargins(0, 0, 0, 0);
    clipSpeedRow->setSpacing(4);
    clipSpeedRow->addWidget(new Glyph(QStringLiteral("forward.fill"), 11, clipSpeedGroup_));
    // refreshClip takes the chip at index i to stand for speed i + 1, so these values must stay
    // consecutive from 1.
    for (int value : {1, 2, 3}) {
        const QString label = QString::number(value) + QChar(0x00D7);
        // Choosing 1 clears the clip's own speed instead of storing a 1; refreshClip reads a
        // missing speed as 1, so that chip then shows as selected.
        auto* chip = new VChipButton(
            label, value == 1,
            [this, value] { store_.setSelectedSegmentSpeed(value == 1 ? std::nullopt : std::optional<double>(value)); },
            false, 28, clipSpeedGroup_);
        chip->setAccessibleName(QStringLiteral("Clip speed ") + label);
        clipChips_.push_back(chip);
        clipSpeedRow->addWidget(chip);
    }
    clipRow->addWidget(clipSpeedGroup_);
    bar->addWidget(clipGroup_);

    bar->addStretch(1);
    hint_ = new HintText(QStringLiteral("Ctrl + scroll zooms"), toolbar_);
    bar->addWidget(hint_);

    VBtn::Options outOptions;
    outOptions.systemImage = QStringLiteral("minus");
    outOptions.size = VButtonSize::xs;
    outOptions.help = QStringLiteral("Zoom timeline out");
    // Clamped here because setZoom does not do it: a step that would pass the bound lands exactly
    // on it.
    zoomOut_ = new VBtn(
        outOptions, [this] { setZoom(std::max(store_.timelineZoom() / zoomStep, minZoom)); }, toolbar_);
    bar->addWidget(zoomOut_);
    zoomValue_ = new ZoomValueButton(toolbar_);
    connect(zoomValue_, &QAbstractButton::clicked, this, [this] { setZoom(minZoom); });
    bar->addWidget(zoomValue_);
    VBtn::Options inOptions;
    inOptions.systemImage = QStringLiteral("plus");
    inOptions.size = VButtonSize::xs;
    inOptions.help = QStringLiteral("Zoom timeline in");
    zoomIn_ = new VBtn(
        inOptions, [this] { setZoom(std::min(store_.timelineZoom() * zoomStep, maxZoom)); }, toolbar_);
    bar->addWidget(zoomIn_);
    zoomOut_->setAccessibleName(QStringLiteral("Zoom timeline out"));
    zoomIn_->setAccessibleName(QStringLiteral("Zoom timeline in"));

    // What the titles cost, measured once on buttons like the real ones.
    auto titleWidth = [](VBtn::Options o) {
        // Takes the options by value, so stripping them leaves the caller's copy whole. If a
        // button asks for 96 points with its title and 34 without, the title costs 62. For Split
        // this includes the key cap, which compacting removes too.
        const int full = VBtn(o).sizeHint().width();
        o.title.reset();
        o.kbd.reset();
        return full - VBtn(o).sizeHint().width();
    };
    splitTitleWidth_ = titleWidth(splitOptions);
    cutTitleWidth_ = titleWidth(clipOptions);
    // The clip button has two titles of different width, and fitToolbar needs the cost of the one
    // that would be shown.
    clipOptions.title = QStringLiteral("Restore clip");
    restoreTitleWidth_ = titleWidth(clipOptions);
}

// Tells whether the selected clip is cut by looking up its middle, so for a selection from 4 to 10
// it tests 7; the ends would be ambiguous where two ranges touch. Without a selection it answers
// "Cut clip". refreshClip and fitToolbar compare against that very text to learn the state, so its
// wording must change in all three places.
QString TimelinePanel::clipTitle() const {
    const auto& selected = store_.selectedSegment();
    const bool removed = selected && TimelineEdit::removedRange((selected->start + selected->end) * 0.5,
                                                                store_.settings().removedRanges);
    return removed ? QStringLiteral("Restore clip") : QStringLiteral("Cut clip");
}

void TimelinePanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitToolbar();
}

// Decides by the width the full toolbar would need, even while it is compact. If 700 points are
// asked for now and the titles and hint would add 50, 60, 120 and a gap of 8, the full form needs
// 938: a panel of 900 stays compact and one of 940 expands. Comparing the compact width alone
// would expand the toolbar too early, only for it to shrink again at the next fit.
void TimelinePanel::fitToolbar() {
    int full = toolbar_->layout()->sizeHint().width();
    if (compact_) {
        full += splitTitleWidth_ + hint_->sizeHint().width() + 8;
        // isHidden tells whether the group itself was hidden. isVisible would also be false while
        // the whole panel is not on screen, and the title would then go uncounted.
        if (!clipGroup_->isHidden())
            full += clipTitle() == QStringLiteral("Cut clip") ? cutTitleWidth_ : restoreTitleWidth_;
    }
    setCompact(full > width());
}

void TimelinePanel::setCompact(bool compact) {
    // Works on copies and hands them back only when a title really differs, so the frequent calls
    // from resizing and refreshing leave unchanged buttons alone.
    VBtn::Options split = split_->options(), clip = clip_->options();
    if (compact) {
        split.title.reset(), split.kbd.reset(), clip.title.reset();
    } else {
        // The clip title is worked out anew, since the selection may have changed while the
        // toolbar was compact and refreshClip left the title off.
        split.title = QStringLiteral("Split"), split.kbd = QStringLiteral("S"), clip.title = clipTitle();
    }
    if (split.title != split_->options().title) split_->setOptions(split);
    if (clip.title != clip_->options().title) clip_->setOptions(clip);
    hint_->setVisible(!compact);
    compact_ = compact;
}

// ClockText is local to this file, hence the cast; it holds because buildToolbar puts a ClockText
// into clock_. The casts in refreshClock and refreshZoom rest on the same ground.
QString TimelinePanel::clockText() const { return static_cast<ClockText*>(clock_)->text(); }

// Passes the factor on unclamped, so callers have to keep it within minZoom and maxZoom. The
// button and the lanes follow through timelineZoomChanged.
void TimelinePanel::setZoom(double zoom) {
    // The store takes the value as given and tells only of real changes.
    store_.setTimelineZoom(zoom);
}

void TimelinePanel::refreshPlay() {
    VBtn::Options o = play_->options();
    const bool playing = store_.isPlaying();
    o.systemImage = playing ? QStringLiteral("pause") : QStringLiteral("play");
    // Play does nothing while every clip is deleted: its help says why.
    o.help = playing                 ? QStringLiteral("Pause (Space)")
             : store_.keepsNothing() ? QString::fromLatin1(EditorStore::nothingToPlay)
                                     : QStringLiteral("Play (Space)");
    // Both are compared because the help can change while the symbol does not, as when the last
    // kept clip is deleted during a pause.
    if (o.help == play_->options().help && o.systemImage == play_->options().systemImage) return;
    play_->setOptions(o);
    play_->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void TimelinePanel::refreshClock() {
    static_cast<ClockText*>(clock_)->setTimes(QString::fromStdString(formatClock(store_.currentTime())),
                                              QString::fromStdString(formatClock(store_.duration())));
}

void TimelinePanel::refreshSpeeds() {
    const double speed = store_.settings().playbackSpeed;
    // The comparison is exact, which works for speeds set by the chips because they store the
    // preset's own value. A speed that matches no preset leaves all chips unselected.
    for (size_t i = 0; i < outputChips_.size(); ++i)
        outputChips_[i]->setSelected(speed == Presets::playbackSpeeds[i].value);
}

void TimelinePanel::refreshClip() {
    const auto& selected = store_.selectedSegment();
    // Set before fitToolbar runs at the end, which counts the clip title only while this group is
    // not hidden.
    clipGroup_->setVisible(bool(selected));
    if (selected) {
        const QString title = clipTitle();
        const bool removed = title != QStringLiteral("Cut clip");
        VBtn::Options o = clip_->options();
        // A compact toolbar keeps the button without its title; setCompact puts the right one back
        // when there is room. The accessible name below is set in either case.
        if (!compact_ && o.title != title) {
            o.title = title;
            clip_->setOptions(o);
        }
        clip_->setAccessibleName(title);
        // The action is fixed to the state found here, so it matches the title. After a cut or
        // restore, settingsChanged brings the refresh that swaps it.
        clip_->setAction([this, removed] { removed ? store_.restoreSelectedSegment() : store_.cutSelectedSegment(); });
        clipSpeedGroup_->setVisible(!removed);
        const double speed = store_.selectedSegmentSpeed().value_or(1);
        // A clip without a speed of its own counts as 1. A speed between the steps, such as 1.5,
        // selects none of the chips.
        for (size_t i = 0; i < clipChips_.size(); ++i) clipChips_[i]->setSelected(speed == double(i + 1));
    }
    // Also needed when nothing is selected: the group that has just gone may leave enough room for
    // the titles.
    fitToolbar();
}

void TimelinePanel::refreshZoom() {
    const double zoom = store_.timelineZoom();
    zoomOut_->setEnabled(zoom > minZoom);
    static_cast<ZoomValueButton*>(zoomValue_)->setZoomText(zoomText(zoom));
    // A zoom change alone brings no resize event, so the lanes are given their new width here.
    static_cast<LaneScrollArea*>(scroll_)->layoutLanes();
}

void TimelinePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = Tokens::live();
    p.fillRect(rect(), t.card);
    // The toolbar is a plain widget without a background of its own, so this line and the one
    // along the top show through it.
    p.fillRect(QRectF(0, toolbarHeight - 1, width(), 1), t.ink);  // the toolbar's foot
    p.fillRect(QRectF(0, 0, width(), 1), t.ink);
}

void TimelinePanel::showEvent(QShowEvent* e) {
    // The filter sees the events of the whole application, so it is on just while the panel is
    // shown.
    watchWheel(true);
    QWidget::showEvent(e);
}

void TimelinePanel::hideEvent(QHideEvent* e) {
    watchWheel(false);
    QWidget::hideEvent(e);
}

void TimelinePanel::watchWheel(bool on) {
    // Does nothing when the filter is already in the wanted state, so repeated show or hide events
    // are harmless, nor when the application object is gone, as it may be at shutdown.
    if (on == watchingWheel_ || !qApp) return;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
    watchingWheel_ = on;
}

// Runs ahead of the widget under the pointer, before the lanes' scroll area could scroll. Each
// event of the application passes here, so the cheap type test comes first; it also makes the two
// casts below valid. Returning false lets an event go on as usual.
bool TimelinePanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    // The label column and the overlay bar lie in the lane row and count too, while a turn over
    // the toolbar does not zoom.
    if (target != laneRow_ && !laneRow_->isAncestorOf(target)) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
    setZoom(ScrollZoom::next(store_.timelineZoom(), ScrollZoom::notches(wheel->pixelDelta(), wheel->angleDelta())));
    return true;  // swallowed, at a bound too, so the lanes do not also scroll
}

}  // namespace vantrel
