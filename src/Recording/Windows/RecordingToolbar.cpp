/*
 * Shows the controls of a take in a floating panel that changes with the store's phase. follow()
 * calls show() or hide() on a phase change; show() has the view rebuild its row, then sizes,
 * places and cuts the panel. Within the recording row, changes of time, counts and pause only
 * refresh the existing widgets. When a refresh changes the row's width, the view resizes itself
 * and emits wantsRefit, and refit() adjusts the panel around it. Button clicks go to the store or
 * its recorder and are not acted on in the panel itself.
 */
#include "Recording/Windows/RecordingToolbar.h"

#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Platform/Icons/SymbolIcons.h"
#include "Recording/RecorderStore.h"
#include "Recording/Windows/FloatingWindow.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace vantrel {

using Kind = RecorderStore::Phase::Kind;

namespace {

constexpr double kRadius = 10;
// Used for painting the shadow and for the outline; the two must agree, or the cut window would
// clip the shadow.
constexpr int kShadow = 4;
// How long the first click on restart stays in force.
constexpr double kArmedSeconds = 3.0;

// The colour goes into the label's palette when it is made, so a label keeps the colour that was
// current at its rebuild().
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// A symbol drawn in a colour, beside the words that say the same.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, QColor color, int size, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), color_(color), size_(size) {
        setFixedSize(size, size);
        Accessible::setDecorative(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SymbolIcons::paint(p, QRectF(rect()), name_, color_);
    }

private:
    QString name_;
    QColor color_;
    int size_;
};

}  // namespace

// ---- Record dot and spinner ----

PulsingRecDot::PulsingRecDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(12, 12);
    setAccessibleName("Recording");
}

// Returns early when nothing changed, which saves a repaint and a needless change of the
// accessible name.
void PulsingRecDot::set(double elapsed, bool paused) {
    if (elapsed == elapsed_ && paused == paused_) return;
    elapsed_ = elapsed;
    paused_ = paused;
    setAccessibleName(paused ? "Recording paused" : "Recording");
    update();
}

// The dot has no timer of its own: it pulses because the elapsed time moves on. At 3.4 seconds the
// whole second is 3, odd, so the fill is at 55 %; at 4.0 it is full again. A paused dot is muted
// and steady.
void PulsingRecDot::paintEvent(QPaintEvent*) {
    const Tokens t = tokensFor(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool odd = int64_t(std::floor(std::max(0.0, elapsed_))) % 2 == 1;
    QColor fill = paused_ ? t.muted : t.record;
    if (!paused_ && odd) fill = withOpacity(fill, 0.55);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0, 0, 12, 12));
    p.setPen(QPen(t.ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
}

// The timer runs for as long as the widget lives; it stops when rebuild() drops the spinner.
ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(16, 16);
    Accessible::setDecorative(this);
    startTimer(50);
}

// 30 degrees every 50 ms is twelve steps, or about 0.6 seconds, for a full turn.
void ProgressSpinner::timerEvent(QTimerEvent*) {
    angle_ = (angle_ + 30) % 360;
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    const Tokens t = tokensFor(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(t.muted, 0.3), 2));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.setPen(QPen(t.muted, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign makes it turn
    // clockwise. An angle of 30 starts the arc at -480, and its length of 1600 is 100 degrees.
    p.drawArc(QRectF(2, 2, 12, 12), -angle_ * 16, 100 * 16);
}

// ---- The view ----

QMargins RecordingToolbarView::chrome() {
    // 2 all round; 6 more right and below for the shadow; 12 / 8 of padding.
    return QMargins(2 + 12, 2 + 8, 2 + 6 + 12, 2 + 6 + 8);
}

RecordingToolbarView::RecordingToolbarView(RecorderStore& store, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), store_(store), scheduler_(scheduler) {
    setObjectName("RecordingToolbarView");
    setAccessibleName("Recording toolbar");
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(chrome());
    row_->setSpacing(10);
    // The view always takes the size its row asks for. This is what turns a longer title or a new
    // chip into a resizeEvent() and so into a refit.
    row_->setSizeConstraint(QLayout::SetFixedSize);
    repaintOnThemeChange(this);
    // These connections outlive each rebuild() and also fire while another row is shown;
    // refreshRecordingRow() has to cope with that.
    connect(&store_, &RecorderStore::elapsedChanged, this, &RecordingToolbarView::refreshRecordingRow);
    connect(&store_, &RecorderStore::clickCountChanged, this, &RecordingToolbarView::refreshRecordingRow);
    connect(&store_, &RecorderStore::zoomMarksChanged, this, &RecordingToolbarView::refreshRecordingRow);
    // The "Paused" label and the button's title change the width; the
    // resize that follows refits the panel.
    connect(&store_, &RecorderStore::isPausedChanged, this, &RecordingToolbarView::refreshRecordingRow);
    rebuild();
}

// Replaces the whole row by the one for the current phase. The view itself and its connections
// stay.
void RecordingToolbarView::rebuild() {
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A click on one of these buttons can lead here through a phase change, so the button
            // must not be deleted while its handler is still running. Until the deferred deletion
            // it is still a child of the view, hence the hiding.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Cleared before anything is added, so that a refresh cannot reach widgets waiting for
    // deletion. Only the recording row sets them again.
    dot_ = nullptr, clock_ = pausedLabel_ = nullptr, clicks_ = zooms_ = nullptr, pause_ = restart_ = nullptr;
    const Tokens t = tokensFor(this);
    const QFont bold13 = DesignFonts::manrope(13, QFont::Bold);
    const RecorderStore::Phase& phase = store_.phase();
    auto add = [&](QWidget* w) {
        row_->addWidget(w, 0, Qt::AlignVCenter);
        w->show();  // children added to a shown panel start hidden
    };

    if (phase.is(Kind::countingDown)) {
        add(new SymbolView("timer", t.ink, 14, this));
        add(textLabel(QString("Recording in %1…").arg(phase.count), bold13, t.ink, this));
        add(new VBtn(
            {.title = "Cancel", .variant = VButtonVariant::white, .size = VButtonSize::xs},
            [this] { store_.cancelCountdown(); }, this));
    } else if (phase.is(Kind::waitingForStart) || phase.is(Kind::finishing)) {
        add(new ProgressSpinner(this));
        add(textLabel(phase.is(Kind::finishing) ? "Saving your take…" : "Starting…", bold13, t.muted, this));
    } else {
        // Every phase not named above gets this row, including an idle one when the view is
        // constructed.
        dot_ = new PulsingRecDot(this);
        add(dot_);
        QFont mono = DesignFonts::geistMono(16, QFont::Bold);
        clock_ = textLabel("", mono, t.ink, this);
        add(clock_);
        pausedLabel_ = textLabel("Paused", bold13, t.muted, this);
        add(pausedLabel_);
        add(new VVDivider(22, this));
        clicks_ = new VChip({.systemImage = "cursorarrow.click", .fill = t.accentSoft, .height = 24}, this);
        add(clicks_);
        zooms_ = new VChip({.systemImage = "plus.magnifyingglass", .fill = t.mintSoft, .height = 24}, this);
        add(zooms_);
        add(new VBtn(
            {.title = "Zoom",
             .systemImage = "plus.magnifyingglass",
             .kbd = "Ctrl+Alt+Z",
             .variant = VButtonVariant::white,
             .size = VButtonSize::xs,
             .help = "Mark a zoom here"},
            [this] {
                // Without a recorder the click does nothing.
                if (store_.recorder()) store_.recorder()->markZoom();
            },
            this));
        // Made without a title or symbol, like the restart button below; the refresh at the end of
        // this branch fills in both from the current state.
        pause_ = new VBtn(
            {}, [this] { store_.togglePause(); }, this);
        add(pause_);
        restart_ = new VBtn(
            {}, [this] { restartClicked(); }, this);
        add(restart_);
        add(new VBtn(
            {.title = "Stop",
             .systemImage = "stop.fill",
             .kbd = "Ctrl+Alt+S",
             .variant = VButtonVariant::ink,
             .size = VButtonSize::xs,
             .help = "Stop recording"},
            [this] {
                // The phase is read at the click, not when the row was built.
                if (store_.phase().is(Kind::countingDown)) store_.cancelCountdown();
                else if (store_.recorder()) store_.recorder()->stop();
            },
            this));
        refreshRecordingRow();
    }
    // Comes after the widgets are added, because buttons() reads them from the row.
    for (VBtn* b : buttons()) b->setFocusPolicy(Qt::NoFocus);
    // Lays the row out at once instead of at the next event, so that its size is right for a
    // caller that reads it straight away.
    row_->activate();
    update();
}

// Goes through the row and not through the view's children, so buttons waiting for deletion are
// not among the results.
std::vector<VBtn*> RecordingToolbarView::buttons() const {
    std::vector<VBtn*> out;
    for (int i = 0; i < row_->count(); ++i)
        if (auto* b = qobject_cast<VBtn*>(row_->itemAt(i)->widget())) out.push_back(b);
    return out;
}

// Brings every changing widget of the recording row up to date from the store, whichever signal
// called it. It may be called at any time and as often as needed.
void RecordingToolbarView::refreshRecordingRow() {
    // No dot means another row is shown, and then the other pointers are null as well.
    if (!dot_) return;
    const bool paused = store_.isPaused();
    dot_->set(store_.elapsed(), paused);
    clock_->setText(QString::fromStdString(formatElapsed(store_.elapsed())));
    clock_->setAccessibleName("Elapsed " + clock_->text());
    pausedLabel_->setVisible(paused);
    // Starts from the chip's present style and changes the text only, which keeps the fill and
    // height given in rebuild().
    ChipStyle c = clicks_->chipStyle();
    c.text = QString("%1 clicks").arg(store_.clickCount());
    clicks_->setStyle(c);
    clicks_->setAccessibleName(Accessible::countText(store_.clickCount(), "click", "clicks"));
    ChipStyle z = zooms_->chipStyle();
    z.text = QString::number(store_.zoomMarks());
    zooms_->setStyle(z);
    zooms_->setAccessibleName(Accessible::countText(store_.zoomMarks(), "zoom mark", "zoom marks"));
    // Hidden at zero marks. The first mark brings it in and widens the row, which leads to a
    // refit.
    zooms_->setVisible(store_.zoomMarks() >= 1);
    if (paused)
        pause_->setOptions({.title = "Resume",
                            .systemImage = "play.fill",
                            .kbd = "Ctrl+Alt+P",
                            .variant = VButtonVariant::accent,
                            .size = VButtonSize::xs,
                            .help = "Keep recording"});
    else
        pause_->setOptions({.title = "Pause",
                            .systemImage = "pause.fill",
                            .kbd = "Ctrl+Alt+P",
                            .variant = VButtonVariant::white,
                            .size = VButtonSize::xs,
                            .help = "Pause: nothing is captured until you resume"});
    // Until it is armed the button has no title and shows its symbol alone; the words appear with
    // the first click and make the row wider.
    VBtn::Options r{.systemImage = "arrow.counterclockwise", .variant = VButtonVariant::white, .size = VButtonSize::xs};
    if (armedRestart_) {
        r.title = "Throw away?";
        r.help = "Click again to delete this take and start over";
    } else {
        r.help = "Restart this take";
    }
    restart_->setOptions(r);
    restart_->setAccessibleName(armedRestart_ ? "Throw away? Click again to restart" : "Restart this take");
}

// Takes two clicks, as the take is lost. The first arms the button for three seconds: after a
// click at 10.0, one at 12 discards the take, while one at 14 only arms it again.
void RecordingToolbarView::restartClicked() {
    if (armedRestart_) {
        // Disarmed before the discard, so that whatever the store sets off in the view already
        // finds the button in its resting state.
        armedRestart_ = false;
        refreshRecordingRow();
        store_.discard(true);
        return;
    }
    armedRestart_ = true;
    refreshRecordingRow();
    QPointer<RecordingToolbarView> self(this);
    // The view may be gone when the time is up, and the second click may have disarmed the button
    // already; in both cases there is nothing left to do.
    disarm_ = scheduler_.after(kArmedSeconds, [self] {
        if (!self || !self->armedRestart_) return;
        self->armedRestart_ = false;
        self->refreshRecordingRow();
    });
}

// Reports every change of size. The panel receives it through a queued connection, so the refit
// runs after the current layout work is done.
void RecordingToolbarView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    emit wantsRefit();
}

// Leaves 2 free at the left and top and 8 at the right and bottom, where the shadow falls. A view
// of 520 x 64 gives a card of 510 x 54 at (2, 2). It has to match the margins in chrome().
QRectF RecordingToolbarView::cardRect() const { return QRectF(rect()).adjusted(2, 2, -2 - 6, -2 - 6); }

QRegion RecordingToolbarView::outline() const {
    // Filled by winding: the card's outline and its shadow's together cover
    // the whole inside, not only a ring along the edge.
    QPainterPath card;
    card.addRoundedRect(cardRect(), kRadius, kRadius);
    const QRegion face(card.toFillPolygon().toPolygon(), Qt::WindingFill);
    // Moved by the view's position, because the mask is applied to the panel and must be in the
    // panel's coordinates.
    return (face + face.translated(kShadow, kShadow)).translated(pos());
}

void RecordingToolbarView::paintEvent(QPaintEvent*) {
    const Tokens t = tokensFor(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // Shadow, card and border are painted in this order, each over the one before.
    paintPopShadow(p, t, card, kShadow, kRadius, true);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(shape, t.card);
    paintInkBorder(p, t, card, kRadius, t.ink, 1);
}

// The offset is kept on any press, but only the left button moves the panel.
void RecordingToolbarView::mousePressEvent(QMouseEvent* e) {
    dragOffset_ = e->globalPosition().toPoint() - window()->pos();
}

void RecordingToolbarView::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) window()->move(e->globalPosition().toPoint() - dragOffset_);
}

// ---- The panel ----

RecordingToolbar& RecordingToolbar::shared() {
    // Never deleted, so the pointer captured in follow() stays valid for the application's
    // toolbar.
    static RecordingToolbar* toolbar = new RecordingToolbar(RecorderStore::shared(), Scheduler::system());
    return *toolbar;
}

RecordingToolbar::RecordingToolbar(RecorderStore& store, Scheduler& scheduler) : store_(store), scheduler_(scheduler) {}

// The view is a child of the panel and goes with it.
RecordingToolbar::~RecordingToolbar() { delete panel_; }

// Centres the panel and leaves kBottomMargin below it. QRect::center() gives 719 for a width of
// 1440, so 1 is added: a panel 520 wide then starts at 720 - 260 = 460.
QPoint RecordingToolbar::origin(const QRect& available, const QSize& size) {
    return QPoint(available.center().x() + 1 - size.width() / 2,
                  available.y() + available.height() - kBottomMargin - size.height());
}

// Runs at each phase change that keeps the toolbar up. When a screen is found the panel returns to
// its standard place there, even if the user had dragged it; without one it stays where it is.
void RecordingToolbar::show(const std::optional<DisplayInfo>& display) {
    if (!panel_) {
        panel_ = new QWidget();
        panel_->setObjectName("RecordingToolbar");
        panel_->setWindowTitle("Recording toolbar");
        FloatingWindow::setUp(panel_);
        // No layout on the panel: its size changes only here and in refit(),
        // together with its place and its outline, so it never grows from
        // its top-left corner.
        view_ = new RecordingToolbarView(store_, scheduler_, panel_);
        view_->move(0, 0);
        // Every change of the row's size (the zoom chip, "Paused", "Throw
        // away?") refits the panel around its middle and bottom edge.
        QObject::connect(
            view_, &RecordingToolbarView::wantsRefit, panel_, [this] { refit(); }, Qt::QueuedConnection);
    }
    // The row is rebuilt and laid out before its size is read; otherwise the panel would get the
    // size of the previous phase's row.
    view_->rebuild();
    view_->layout()->activate();
    // The fixed size only stands in when the view has no usable size.
    const QSize size = view_->size().isValid() && !view_->size().isEmpty() ? view_->size() : QSize(520, 64);
    QRect frame(panel_->pos(), size);
    if (QScreen* screen = FloatingWindow::screenFor(display))
        frame.moveTopLeft(origin(screen->availableGeometry(), size));
    panel_->setGeometry(frame);
    // Follows the new geometry, as the outline comes from the view's present size.
    FloatingWindow::applyOutline(panel_, view_->outline());
    panel_->show();
    panel_->raise();
}

void RecordingToolbar::hide() {
    if (panel_) panel_->hide();
}

// Works from the panel's present geometry, so a toolbar the user dragged stays where it was put.
// With x 460 and width 520 the middle is 720; a row grown to 600 moves x to 420, and the bottom
// edge does not move.
void RecordingToolbar::refit() {
    if (!panel_ || !view_) return;
    const QRect before = panel_->geometry();
    const int middle = before.x() + before.width() / 2;
    const int bottom = before.y() + before.height();
    view_->layout()->activate();
    const QSize size = view_->size();
    // The request was queued, so show() or an earlier refit may have set this size already.
    if (size == before.size()) return;
    panel_->setGeometry(middle - size.width() / 2, bottom - size.height(), size.width(), size.height());
    FloatingWindow::applyOutline(panel_, view_->outline());
}

// To be called once for a toolbar, or each phase change would be handled twice. Idle and failed
// hide the panel; every other phase goes through show() and so gets a new row.
void RecordingToolbar::follow() {
    QObject::connect(&store_, &RecorderStore::phaseChanged, &store_, [this] {
        const Kind k = store_.phase().kind;
        if (k == Kind::idle || k == Kind::failed) hide();
        else show(store_.currentDisplay());
    });
}

}  // namespace vantrel
