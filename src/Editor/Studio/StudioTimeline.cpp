/*
 * Builds the Studio's timeline strip: transport and clip actions on the left, the scrolling tracks
 * in the middle, the recording's length on the right and a line of key hints below. Buttons only
 * call the store; its signals come back to the follow methods, which update the clock, the speeds,
 * the clip actions and the zoom, so a change made elsewhere shows here too. Ctrl + wheel is caught
 * by an application-wide event filter, installed only while the strip is shown. The zoom badge
 * usually lives in the parent widget, so the strip places, hides and deletes it itself.
 */
#include "Editor/Studio/StudioTimeline.h"

#include "Design/AccessibleControl.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/Shapes.h"
#include "Design/SlimScrollBar.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Studio/StudioButtons.h"
#include "Editor/Studio/StudioTracks.h"
#include "Editor/Views/Presets.h"
#include "Editor/Views/ScrollZoom.h"
#include "Platform/Base/NumberFormat.h"
#include "Platform/Icons/SymbolIcons.h"
#include "Timeline/FormatClock.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <cmath>

namespace vantrel {

namespace {

// The selected clip's speeds; 1× removes the clip's speed ranges.
constexpr std::array<double, 3> kClipSpeeds{1.0, 2.0, 3.0};

// Meant for whole speeds: the cast drops any fraction, so 2.0 reads 2× and a 2.5 added to the list
// would read 2× as well.
QString clipSpeedLabel(double v) {
    if (v == 1.0) return QStringLiteral("1\u00D7");
    return QString::number(static_cast<long long>(v)) + QStringLiteral("\u00D7");
}

// A row of speed choices on a faint rounded well, led by a symbol.
class SpeedGroup final : public QWidget {
public:
    SpeedGroup(const QString& symbol, double symbolSize, QWidget* parent) : QWidget(parent), symbol_(symbol) {
        row_ = new QHBoxLayout(this);
        // Leaves room on the left for the painted symbol: 2 + 5 before it and 5 after, so 23 for a
        // symbol of 11. paintEvent() draws it at x = 7, the same 2 + 5, and the two must change
        // together.
        row_->setContentsMargins(2 + 5 + int(symbolSize) + 5, 2, 2, 2);
        row_->setSpacing(2);
        size_ = symbolSize;
    }
    QHBoxLayout* row() const { return row_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(rect()), 8), withOpacity(Qt::white, 0.07));
        SymbolIcons::paint(p, QRectF(7, (height() - size_) / 2, size_, size_), symbol_, Tokens::studioPalette().muted);
    }

private:
    QString symbol_;
    double size_;
    QHBoxLayout* row_;
};

// The line of key hints: words and key caps, drawn smaller (to 80 %) before
// the end is cut when the strip is narrow.
class HintLine final : public QWidget, public AccessibleControl {
public:
    explicit HintLine(QWidget* parent) : QWidget(parent) {
        setFixedHeight(20);
        // Ignored lets the line take whatever width the strip has; its long text never forces the
        // window wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        pieces_ = {{false, QStringLiteral("Press")},
                   {true, QStringLiteral("S")},
                   {false, QStringLiteral("to split at the playhead · select a clip and")},
                   {true, QStringLiteral("Delete")},
                   {false, QStringLiteral("to remove it ·")},
                   {true, KeyCap::platformText(QStringLiteral("⌘Z"))},
                   {false, QStringLiteral("to undo · Ctrl + scroll zooms the timeline")}};
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override {
        QStringList words;
        // Key caps are read as words in their place, so the line is spoken as one sentence.
        for (const auto& [cap, text] : pieces_) words << text;
        return words.join(QLatin1Char(' '));
    }
    // The width the line needs at a font scale.
    double needed(double scale) const {
        const QFontMetricsF fm(font(scale));
        double w = 0;
        // Only the words are measured at the scaled font. The caps count at the same size at every
        // scale.
        for (const auto& [cap, text] : pieces_)
            w += (cap ? KeyCap::capSize(text, true).width() : fm.horizontalAdvance(text)) + 4;
        // Each piece added a gap of 4 after itself, and the last one needs none.
        return w - 4;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens& t = Tokens::studioPalette();
        double scale = 1;
        // A line that needs 500 points gets 0.9 in a width of 450; in 300 it would get 0.6 and is
        // held at 0.8. As the caps don't shrink, the scaled line can still be a little too wide,
        // and the eliding below takes up the rest.
        if (needed(1) > width()) scale = std::max(0.8, width() / needed(1));
        const QFont f = font(scale);
        const QFontMetricsF fm(f);
        double x = 0;
        for (const auto& [cap, text] : pieces_) {
            if (x >= width()) break;
            if (cap) {
                const QSizeF s = KeyCap::capSize(text, true);
                KeyCap::paintCap(p, t, QPointF(x, (height() - s.height()) / 2), text);
                x += s.width() + 4;
            } else {
                p.setFont(f);
                p.setPen(withOpacity(t.muted, 0.55));
                const double room = width() - x;
                const QString shown = fm.elidedText(text, Qt::ElideRight, room);
                p.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
                // Advances by the full text, not the elided one. After a cut, x therefore lies
                // past the right edge and the loop ends, so nothing is drawn after the ellipsis.
                x += fm.horizontalAdvance(text) + 4;
            }
        }
    }

private:
    static QFont font(double scale) { return DesignFonts::manrope(10 * scale, QFont::Normal); }
    std::vector<std::pair<bool, QString>> pieces_;
};

// The zoom factor and "Reset", floating above the tracks' top right corner.
class ZoomBadge final : public QWidget {
public:
    explicit ZoomBadge(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens& t = Tokens::studioPalette();
        const Pill pill;
        p.fillPath(pill.path(QRectF(rect())), t.card);
        p.setPen(QPen(t.line, 1));
        p.drawPath(pill.insetBy(0.5).path(QRectF(rect())));
    }
};

// A plain text button in accent ("Reset").
class TextButton final : public StudioButton {
public:
    TextButton(const QString& text, std::function<void()> action, QWidget* parent)
        : StudioButton(text, std::move(action), parent) {
        // This font() is the class's own static one and hides the widget's, so the button is
        // measured in the very font it is painted in.
        const QFontMetricsF fm(font());
        setFixedSize(int(std::ceil(fm.horizontalAdvance(text))) + 2, 16);
    }
    static QFont font() { return DesignFonts::manrope(10, QFont::DemiBold); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(Tokens::studioPalette().accent);
        p.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

}  // namespace

StudioTimeline::StudioTimeline(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button actions capture this pointer to the store, which has to outlive the strip.
    EditorStore* s = &store_;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 12, 24, 12);
    outer->setSpacing(10);
    auto* main = new QHBoxLayout;
    main->setSpacing(12);
    main->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(main);

    // The control column: transport over the clip actions (48 + 8 + 44 = the band's 100).
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* transport = new QWidget(controls);
    transport->setFixedHeight(48);
    auto* tRow = new QHBoxLayout(transport);
    tRow->setContentsMargins(0, 0, 0, 0);
    tRow->setSpacing(12);
    play_ = new PlayButton([s] { s->isPlaying() ? s->pause() : s->play(); }, transport);
    tRow->addWidget(play_);
    auto* outputGroup = new SpeedGroup(QStringLiteral("gauge.with.dots.needle.33percent"), 11, transport);
    outputGroup->setToolTip(QStringLiteral("Output speed — applies to the export too"));
    outputGroup->setAccessibleName(QStringLiteral("Output speed"));
    // The buttons are kept in the order of the presets; followPlayback() pairs the two by index.
    for (const Presets::PlaybackSpeed& speed : Presets::playbackSpeeds) {
        const QString label = QString::fromUtf8(speed.label.data(), qsizetype(speed.label.size()));
        auto* b = new SpeedSegment(
            label, [s, v = speed.value] { s->setSpeed(v); }, outputGroup);
        b->setAccessibleName(QStringLiteral("Output speed ") + label);
        outputGroup->row()->addWidget(b);
        outputSpeeds_.push_back(b);
    }
    tRow->addWidget(outputGroup);
    clock_ = new ThemedLabel(
        QString(), DesignFonts::geistMono(12, QFont::Normal), [](const Tokens& t) { return t.ink; }, transport);
    // A fixed width, so the row beside it stays put while the time changes.
    clock_->setFixedWidth(48);
    tRow->addWidget(clock_);
    tRow->addStretch(1);
    column->addWidget(transport);

    auto* actions = new QWidget(controls);
    actions->setFixedHeight(44);
    auto* aRow = new QHBoxLayout(actions);
    aRow->setContentsMargins(0, 0, 0, 0);
    aRow->setSpacing(6);
    split_ = new VBtn(
        {.title = QStringLiteral("Split"),
         .kbd = QStringLiteral("S"),
         .variant = VButtonVariant::white,
         .size = VButtonSize::xs,
         .help = QStringLiteral("Split at playhead (S)")},
        [s] { s->splitAtPlayhead(); }, actions);
    aRow->addWidget(split_);
    delete_ = new VBtn(
        {.title = QStringLiteral("Delete"),
         .systemImage = QStringLiteral("trash"),
         .variant = VButtonVariant::rose,
         .size = VButtonSize::xs,
         .help = QStringLiteral("Delete selected clip (Delete) — Ctrl+Z to undo")},
        [s] { s->cutSelectedSegment(); }, actions);
    aRow->addWidget(delete_);
    restore_ = new VBtn(
        {.title = QStringLiteral("Restore"),
         .systemImage = QStringLiteral("arrow.uturn.backward"),
         .variant = VButtonVariant::rose,
         .size = VButtonSize::xs,
         .help = QStringLiteral("Restore this clip")},
        [s] { s->restoreSelectedSegment(); }, actions);
    aRow->addWidget(restore_);
    auto* clipGroup = new SpeedGroup(QStringLiteral("forward.fill"), 9, actions);
    clipGroup->setToolTip(QStringLiteral("Speed up this clip (its audio keeps its pitch)"));
    clipGroup->setAccessibleName(QStringLiteral("Clip speed"));
    for (double v : kClipSpeeds) {
        auto* b = new SpeedSegment(
            clipSpeedLabel(v),
            [s, v] { s->setSelectedSegmentSpeed(v == 1.0 ? std::nullopt : std::optional<double>(v)); }, clipGroup);
        b->setAccessibleName(QStringLiteral("Clip speed ") + clipSpeedLabel(v));
        clipGroup->row()->addWidget(b);
        clipSpeeds_.push_back(b);
    }
    clipSpeedGroup_ = clipGroup;
    aRow->addWidget(clipGroup);
    aRow->addStretch(1);
    column->addWidget(actions);
    // Split, Delete and a clip's speeds side by side need a little more than
    // the column's width; the column takes what they need at all times, so
    // neither the speeds squeeze nor the band jumps when a clip is selected.
    const int widestActions = split_->sizeHint().width() + delete_->sizeHint().width() +
                              clipGroup->sizeHint().width() + 2 * aRow->spacing();
    // Restore is left out of the sum, since it shows only while Delete and the speeds are hidden.
    controls->setFixedSize(std::max(controlWidth, widestActions), 100);
    main->addWidget(controls, 0, Qt::AlignTop);

    // The track area.
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    // The band's 100 points, and a slim scroll bar beneath it while zoomed in.
    area_->setFixedHeight(100 + scrollBarHeight);
    SlimScrollBar::apply(area_->horizontalScrollBar(), Tokens::studioPalette().line, scrollBarHeight);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tracks keep the width that followZoom() gives them; a resizable widget would be
    // stretched by the scroll area instead.
    area_->setWidgetResizable(false);
    area_->setFocusPolicy(Qt::NoFocus);
    area_->viewport()->setAutoFillBackground(false);
    tracks_ = new StudioTracks(store_);
    // The scroll area takes ownership of the tracks. setWidget() also turns on their background
    // filling, so the line that turns it off has to come after.
    area_->setWidget(tracks_);
    tracks_->setAutoFillBackground(false);
    area_->viewport()->installEventFilter(this);
    main->addWidget(area_, 1, Qt::AlignTop);

    duration_ = new ThemedLabel(
        QString::fromStdString(formatClock(store_.duration())), DesignFonts::geistMono(12, QFont::Normal),
        [](const Tokens& t) { return t.muted; }, this);
    duration_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    duration_->setFixedSize(44, 48);
    duration_->setAccessibleName(QStringLiteral("Recording length"));
    main->addWidget(duration_, 0, Qt::AlignTop);

    hint_ = new HintLine(this);
    outer->addWidget(hint_);

    // The zoom badge floats above the band, so it lives in the parent (it may reach past this strip).
    badge_ = new ZoomBadge(parent ? parent : this);
    auto* bRow = new QHBoxLayout(badge_);
    bRow->setContentsMargins(8, 0, 8, 0);
    bRow->setSpacing(6);
    badgeText_ = new ThemedLabel(
        QString(), DesignFonts::geistMono(10, QFont::Normal), [](const Tokens& t) { return t.muted; }, badge_);
    bRow->addWidget(badgeText_);
    // Reset only sets the store's zoom to 1; the signal that follows runs followZoom(), which
    // hides the badge.
    bRow->addWidget(new TextButton(
        QStringLiteral("Reset"), [s] { s->setTimelineZoom(1); }, badge_));
    badge_->setFixedHeight(18);
    badge_->hide();

    connect(&store_, &EditorStore::isPlayingChanged, this, [this] { followPlayback(); });
    connect(&store_, &EditorStore::currentTimeChanged, this, [this] { followClock(); });
    // The settings hold both the output speed and the removed ranges, so an edit or an undo can
    // change the transport as well as the clip actions.
    connect(&store_, &EditorStore::settingsChanged, this, [this] {
        followPlayback();
        followSelection();
    });
    connect(&store_, &EditorStore::selectedSegmentChanged, this, [this] { followSelection(); });
    connect(&store_, &EditorStore::timelineZoomChanged, this, [this] { followZoom(); });
    // The signals tell only of changes, so each follower runs once here to show the state the
    // store already has. This needs all the widgets above to exist.
    followClock();
    followPlayback();
    followSelection();
    followZoom();
}

StudioTimeline::~StudioTimeline() {
    // Needed when the strip is destroyed while still shown, with no hide event before it.
    if (filtering_) qApp->removeEventFilter(this);
    // A badge in the parent is not a child of this widget, so Qt would not delete it along with
    // the strip.
    if (badge_ && badge_->parent() != this) delete badge_;
}

QString StudioTimeline::clockText() const { return clock_->text(); }
QString StudioTimeline::durationText() const { return duration_->text(); }

void StudioTimeline::followClock() {
    const QString now = QString::fromStdString(formatClock(store_.currentTime()));
    // The playhead moves more often than the shown second changes, and an unchanged text is not
    // announced again. An empty accessible name marks the first run, which must go through.
    if (now == clock_->text() && !clock_->accessibleName().isEmpty()) return;
    clock_->setText(now);
    // Read as the classic clock reads: "0:03 of 0:12", told each time it changes.
    clock_->setAccessibleName(now + QStringLiteral(" of ") + QString::fromStdString(formatClock(store_.duration())));
}

void StudioTimeline::followPlayback() {
    play_->setPlaying(store_.isPlaying());
    play_->setNothingToPlay(store_.keepsNothing() ? QString::fromLatin1(EditorStore::nothingToPlay) : QString());
    const double speed = store_.settings().playbackSpeed;
    // An exact comparison works because the buttons set these same preset values. A speed that is
    // not among the presets leaves no button selected.
    for (size_t i = 0; i < outputSpeeds_.size(); ++i)
        outputSpeeds_[i]->setSelected(speed == Presets::playbackSpeeds[i].value);
}

void StudioTimeline::followSelection() {
    const auto& sel = store_.selectedSegment();
    // Tests the middle of the clip, since its ends may touch a removed neighbour: a clip from 4 to
    // 10 is tested at 7. With nothing selected, removed is false.
    const bool removed =
        sel && TimelineEdit::removedRange((sel->start + sel->end) / 2, store_.settings().removedRanges);
    // A kept clip shows Delete and the speeds, a removed one only Restore, and no selection none
    // of the three. Split stays in all cases.
    delete_->setVisible(sel && !removed);
    restore_->setVisible(sel && removed);
    clipSpeedGroup_->setVisible(sel && !removed);
    // A clip without a speed of its own counts as 1×, so that button is lit.
    const double chosen = store_.selectedSegmentSpeed().value_or(1.0);
    for (size_t i = 0; i < clipSpeeds_.size(); ++i) clipSpeeds_[i]->setSelected(chosen == kClipSpeeds[i]);
}

void StudioTimeline::followZoom() {
    const double zoom = store_.timelineZoom();
    const double w = area_->viewport()->width();
    // A viewport of 600 at zoom 2.5 gives a band of 1500. The band is never narrower than the
    // viewport, so it fills the area at zoom 1.
    tracks_->setBandWidth(std::max(w, w * zoom));
    area_->setHorizontalScrollBarPolicy(zoom > 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    badgeText_->setText(QString::fromStdString(formatFixed(zoom, 1)) + QStringLiteral("\u00D7"));
    // Just above 1 the badge would read 1.0×, so it waits until 1.01 is passed. isVisible()
    // matters because a badge in the parent could otherwise appear while the strip is hidden;
    // showEvent() runs this again.
    badge_->setVisible(zoom > 1.01 && isVisible());
    placeBadge();
}

void StudioTimeline::placeBadge() {
    // The size comes first, as the position below is counted back from the badge's width.
    badge_->adjustSize();
    const QPoint topRight = area_->geometry().topRight();
    // QRect's right edge is x + width − 1, hence the + 1. The badge is 18 high and starts 22 above
    // the tracks, leaving a gap of 4. With the strip's top margin of 12 that is y = −10, outside
    // the strip.
    QPoint at(topRight.x() + 1 - badge_->width(), area_->y() - 22);
    // mapTo() needs an ancestor of this widget, so the strip must stay somewhere inside the
    // badge's parent.
    if (badge_->parentWidget() != this) at = mapTo(badge_->parentWidget(), at);
    badge_->move(at);
    badge_->raise();
}

// Serves two filters: the viewport's own, for hover, size and plain scrolling, and the
// application's, for Ctrl + wheel. While the strip is shown, a viewport event can pass through
// both; setting the hover flag or fitting the band a second time gives the same result.
bool StudioTimeline::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_->viewport()) {
        switch (event->type()) {
            case QEvent::Enter: hover_ = true; break;
            case QEvent::Leave: hover_ = false; break;
            // A new viewport width changes the band's width, which is a multiple of it.
            case QEvent::Resize: followZoom(); break;
            case QEvent::Wheel: {
                // The wheel scrolls the band only while the timeline is zoomed in,
                // and then along it, the only way it can go, as the classic panel does.
                if (store_.timelineZoom() <= 1) return true;
                auto* wheel = static_cast<QWheelEvent*>(event);
                // A mostly vertical turn is handed to the horizontal scroll bar and ends here. A
                // mostly sideways one goes on to the scroll area, which handles it itself.
                if (std::abs(wheel->angleDelta().y()) > std::abs(wheel->angleDelta().x())) {
                    QCoreApplication::sendEvent(area_->horizontalScrollBar(), wheel);
                    return true;
                }
                break;
            }
            default: break;
        }
        // Lets the viewport handle its own enter, leave and resize events as usual.
        return false;
    }
    // The application's filter sees the wheel events of every widget, so hover_ limits the zooming
    // to turns made over the tracks.
    if (event->type() == QEvent::Wheel && hover_) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Consumed even at the limits, so nothing else scrolls instead.
            const double notches = ScrollZoom::notches(wheel->pixelDelta(), wheel->angleDelta());
            store_.setTimelineZoom(ScrollZoom::next(store_.timelineZoom(), notches));
            return true;
        }
    }
    return false;
}

void StudioTimeline::showEvent(QShowEvent* e) {
    // The flag keeps installing and removing paired, and tells the destructor whether a filter is
    // still in place.
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    // The badge was kept hidden while the strip was, so its visibility and place are worked out
    // now.
    followZoom();
    QWidget::showEvent(e);
}

void StudioTimeline::hideEvent(QHideEvent* e) {
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
    // Cleared by hand, so that no old hover lets Ctrl + wheel zoom when the strip is shown again
    // with the pointer elsewhere.
    hover_ = false;
    // A badge in the parent does not disappear along with this widget.
    badge_->hide();
    QWidget::hideEvent(e);
}

void StudioTimeline::resizeEvent(QResizeEvent*) { placeBadge(); }
// The badge's position is in the parent's coordinates, so it must follow when the strip moves
// without changing size.
void StudioTimeline::moveEvent(QMoveEvent*) { placeBadge(); }

void StudioTimeline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens& t = Tokens::studioPalette();
    // The viewport and the tracks have their background filling turned off, so this colour also
    // shows behind the band.
    p.fillRect(rect(), t.card);
    p.fillRect(QRectF(0, 0, width(), 1), withOpacity(t.line, 0.6));
}

}  // namespace vantrel
