/*
 * Shows one export from its run to its result on a single card with three pages, of which at most
 * one is visible. The store holds the truth: its signals lead to refresh, which derives the state
 * with stateOf, fills in that state's texts and, only when the state is a new one, swaps the page,
 * the keys' actions and the focus. The buttons never change the card directly. They set the
 * exporter's cancel flag, clear the store's result or call the file actions, and the card follows
 * when the store reports back.
 */
#include "Editor/Views/ExportSheet.h"

#include "Design/AccessibleControl.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/Ornament.h"
#include "Design/Shapes.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Design/ValueText.h"
#include "Editor/Store/EditorStore.h"
#include "Export/Exporter.h"
#include "Platform/Desktop/Desktop.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

// A 32-point circle in a token colour with a heavy symbol in ink.
class ResultBadge final : public Ornament {
public:
    ResultBadge(QString symbol, QColor Tokens::*fill, QWidget* parent = nullptr)
        : Ornament(QSize(32, 32), parent), symbol_(std::move(symbol)), fill_(fill) {}

protected:
    void paint(QPainter& p, const Tokens& t) override {
        const QRectF r = rect();
        p.setPen(Qt::NoPen);
        p.setBrush(t.*fill_);
        p.drawEllipse(r);
        p.setPen(QPen(t.line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        // The 14-point symbol is centred in the 32-point circle: (32 - 14) / 2 = 9.
        SymbolIcons::paint(p, QRectF(9, 9, 14, 14), symbol_, t.ink);
    }

private:
    QString symbol_;
    // Names a member of Tokens and not a colour, so the fill is looked up at each paint and
    // follows the theme.
    QColor Tokens::*fill_;
};

// The colour is given as a member of Tokens, which the label's function reads from whatever tokens
// it is handed.
ThemedLabel* label(const QString& text, const QFont& font, QColor Tokens::*color) {
    return new ThemedLabel(text, font, [color](const Tokens& t) { return t.*color; });
}

// Makes an empty page with no parent; the sheet's column adopts it when the constructor adds it.
QWidget* page() {
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return w;
}

// The cast is unchecked and holds only for widgets made by page(), whose layout is a QVBoxLayout.
QVBoxLayout* columnOf(QWidget* w) { return static_cast<QVBoxLayout*>(w->layout()); }

// The badge beside a title over a detail.
QHBoxLayout* resultRow(ResultBadge* badge, ThemedLabel* title, ThemedLabel* detail) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(detail);
    // The stretch gives the texts all the width beside the badge, which the height worked out for
    // the error message in refresh counts on.
    row->addLayout(texts, 1);
    return row;
}

VBtn* button(const QString& title, std::optional<QString> symbol, VButtonVariant variant, std::function<void()> f) {
    return new VBtn({.title = title, .systemImage = std::move(symbol), .variant = variant, .size = VButtonSize::sm},
                    std::move(f));
}

}  // namespace

// ---- progress bar -------------------------------------------------------------------

ExportProgressBar::ExportProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void ExportProgressBar::setProgress(double progress) {
    // An unchanged value costs neither a repaint nor an announcement.
    if (progress == progress_) return;
    progress_ = progress;
    Accessible::valueChanged(this, std::isfinite(progress) ? progress : 0);
    update();
}

// Gives the value a screen reader gets, held between 0 and 1: 1.2 becomes 1, and a value that is
// not finite becomes 0.
std::optional<AccessibleControl::Range> ExportProgressBar::accessibleRange() const {
    return Range{std::isfinite(progress_) ? std::clamp(progress_, 0.0, 1.0) : 0.0, 0, 1, 0.01};
}

QString ExportProgressBar::accessibleValueText() const { return percentText(progress_); }

// The filled part is at least 8 points wide, so that the bar shows something from the start, but
// never wider than the track. On a track of 400 points, progress 0.01 gives 4 and is raised to 8,
// and 0.5 gives 200. On a track of 5 points the result is 5, because the limit to the track is
// applied last.
double ExportProgressBar::fillWidth(double trackWidth, double progress) {
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    return std::min(trackWidth, std::max(trackWidth * p, 8.0));
}

void ExportProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF track = rect();
    // Half the height gives round ends: 7 points for the 14-point bar.
    const double radius = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(t.paper);
    p.drawRoundedRect(track, radius, radius);
    p.setBrush(t.accent);
    p.drawRoundedRect(QRectF(track.left(), track.top(), fillWidth(track.width(), progress_), track.height()), radius,
                      radius);
    p.setPen(QPen(t.line, 1));
    p.setBrush(Qt::NoBrush);
    // Moved in by half a point on each side, so the one-point outline lies wholly inside the
    // widget instead of being cut at its edge.
    const QRectF inner = track.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
}

// ---- sheet --------------------------------------------------------------------------

ExportSheet::ExportSheet(EditorStore& store, FileAction reveal, FileAction open, QWidget* parent)
    : ModalCard(cardWidth, {}, parent), store_(store), revealFile_(std::move(reveal)), openFile_(std::move(open)) {
    setAccessibleName(QStringLiteral("Export"));
    QVBoxLayout* column = contentLayout();
    // All three pages are made up front and kept; refresh writes into their labels even before the
    // page concerned is shown.
    running_ = runningPage();
    finished_ = finishedPage();
    failed_ = failedPage();
    for (QWidget* w : {running_, finished_, failed_}) column->addWidget(w);

    // One handler serves all four signals, since refresh reads the whole state from the store each
    // time.
    for (auto signal : {&EditorStore::exportingChanged, &EditorStore::exportProgressChanged,
                        &EditorStore::exportErrorChanged, &EditorStore::exportedURLChanged})
        connect(&store_, signal, this, [this] { refresh(); });
    // Open and Show in File Manager say so on the card when nothing could.
    connect(&Desktop::LaunchReports::shared(), &Desktop::LaunchReports::failed, this,
            [this](const QString& path, const QString& message) {
                // The reports are shared by the application, so one about another file is ignored,
                // as is one that comes when the store has no exported file.
                if (!store_.exportedURL() || path != QString::fromStdString(store_.exportedURL()->string())) return;
                launchProblem_ = message;
                showNotice();
            });
    // The page, its texts and its actions are in place before the card is presented.
    refresh();
    present();
}

// The order decides when several are set: a run in progress comes before any result, so an error
// or a file left from before does not show over it.
ExportSheet::State ExportSheet::stateOf(const EditorStore& store) {
    if (store.exporting()) return State::running;
    // A failure is always the latest word: it never hides behind a finished card.
    if (store.exportError()) return State::failed;
    if (store.exportedURL()) return State::finished;
    return State::empty;
}

// The qualified name reaches the free function; without it the call would find this method and
// recurse without end.
QString ExportSheet::percentText(double progress) { return vantrel::percentText(progress); }

// Clears only the store's result. The card does not close itself: EditorSheets makes it leave once
// the store has neither a run, a file nor an error.
void ExportSheet::clear() { store_.clearExportResult(); }

void ExportSheet::cancelExport() {
    // Only the running exporter's flag; the store reports the end of the run.
    if (const auto& exporter = store_.exporter()) exporter->cancelled = true;
}

// Depends on state_, so refresh has to store the new state before it asks for the focus to move.
QWidget* ExportSheet::defaultControl() {
    switch (state_) {
        case State::running: return this;
        case State::finished: return done_;
        case State::failed: return close_;
        default: return nullptr;
    }
}

QWidget* ExportSheet::runningPage() {
    QWidget* w = page();
    QVBoxLayout* column = columnOf(w);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new VLabel(QStringLiteral("Rendering"), 11), 0, Qt::AlignVCenter);
    header->addStretch(1);
    // A placeholder; refresh writes the actual figure while the export runs.
    percent_ = label(QStringLiteral("0%"), DesignFonts::geistMono(28, QFont::Bold), &Tokens::ink);
    header->addWidget(percent_);
    column->addLayout(header);
    column->addSpacing(14);
    bar_ = new ExportProgressBar;
    bar_->setAccessibleName(QStringLiteral("Export progress"));
    column->addWidget(bar_);
    column->addSpacing(14);
    auto* note = label(QStringLiteral("Rendering on this computer. Nothing is uploaded."),
                       DesignFonts::manrope(12, QFont::Normal), &Tokens::muted);
    note->setWrapping(true);
    column->addWidget(note);
    column->addSpacing(14);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = button(QStringLiteral("Cancel"), std::nullopt, VButtonVariant::white, [this] { cancelExport(); });
    buttons->addWidget(cancel_);
    column->addLayout(buttons);
    return w;
}

QWidget* ExportSheet::finishedPage() {
    QWidget* w = page();
    QVBoxLayout* column = columnOf(w);
    file_ = label(QString(), DesignFonts::geistMono(11, QFont::Normal), &Tokens::muted);
    file_->setShrinkable(true);
    // Cutting a long name in the middle keeps both its beginning and its extension readable.
    file_->setElideMode(Qt::ElideMiddle);
    column->addLayout(
        resultRow(new ResultBadge(QStringLiteral("checkmark"), &Tokens::mint),
                  label(QStringLiteral("Exported"), DesignFonts::manrope(16, QFont::ExtraBold), &Tokens::ink), file_));
    // What the export could not honour, under the file it did write.
    notice_ = label(QString(), DesignFonts::manrope(12, QFont::Normal), &Tokens::ink);
    notice_->setWrapping(true);
    // The box holds the notice together with the 12 points above it, so hiding it removes the gap
    // as well as the text.
    noticeBox_ = new QWidget;
    auto* noticeColumn = new QVBoxLayout(noticeBox_);
    noticeColumn->setContentsMargins(0, 12, 0, 0);
    noticeColumn->addWidget(notice_);
    noticeBox_->hide();
    column->addWidget(noticeBox_);
    column->addSpacing(18);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    reveal_ = button(QStringLiteral("Show in File Manager"), QStringLiteral("folder"), VButtonVariant::white, [this] {
        // Both tests are needed: the file is optional, and calling an empty std::function throws.
        // Open does the same.
        if (store_.exportedURL() && revealFile_) revealFile_(*store_.exportedURL());
    });
    open_ = button(QStringLiteral("Open"), QStringLiteral("play.rectangle"), VButtonVariant::white, [this] {
        if (store_.exportedURL() && openFile_) openFile_(*store_.exportedURL());
    });
    done_ = button(QStringLiteral("Done"), std::nullopt, VButtonVariant::ink, [this] { clear(); });
    buttons->addWidget(reveal_);
    buttons->addWidget(open_);
    buttons->addStretch(1);
    buttons->addWidget(done_);
    column->addLayout(buttons);
    return w;
}

QWidget* ExportSheet::failedPage() {
    QWidget* w = page();
    QVBoxLayout* column = columnOf(w);
    error_ = label(QString(), DesignFonts::manrope(12, QFont::Normal), &Tokens::muted);
    error_->setWrapping(true);
    // failedTitle_ is assigned inside this call. Both texts stay empty until refresh finds an
    // error to show.
    column->addLayout(
        resultRow(new ResultBadge(QStringLiteral("exclamationmark"), &Tokens::rose),
                  failedTitle_ = label(QString(), DesignFonts::manrope(16, QFont::ExtraBold), &Tokens::ink), error_));
    column->addSpacing(18);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    close_ = button(QStringLiteral("Close"), std::nullopt, VButtonVariant::ink, [this] { clear(); });
    buttons->addWidget(close_);
    column->addLayout(buttons);
    return w;
}

// Puts the export's warnings and a failed launch into one notice, a line for each, and hides the
// box when there are none. It rebuilds the text from scratch, so it can be called again whenever
// either source changes.
void ExportSheet::showNotice() {
    QStringList lines;
    for (const std::string& warning : store_.exportWarnings()) lines << QString::fromStdString(warning);
    if (!launchProblem_.isEmpty()) lines << launchProblem_;
    // The notice spans the card beneath the badge row, so its height is worked out below with only
    // 2 * 24 = 48 points taken off the card's width.
    notice_->setText(lines.join(QLatin1Char('\n')));
    noticeBox_->setVisible(!lines.isEmpty());
    // The card's width is fixed: the notice keeps its whole height.
    if (!lines.isEmpty()) notice_->setFixedHeight(notice_->heightForWidth(int(cardWidth) - 2 * 24));
    relayout();
}

// Works in two parts. The texts are brought up to date on every signal, because progress or a
// message can change within one state; the page, the actions and the focus change only when the
// state does.
void ExportSheet::refresh() {
    const State s = stateOf(store_);
    if (s == State::running) {
        const double p = store_.exportProgress();
        percent_->setText(percentText(p));
        bar_->setProgress(p);
        // The sheet has the focus while it runs: a screen reader reads the
        // progress with its name.
        setAccessibleDescription(QStringLiteral("Rendering, %1. Escape cancels the export.").arg(percentText(p)));
    } else if (s == State::finished) {
        // Otherwise the description would go on telling of a rendering that is over.
        setAccessibleDescription(QString());
        // state_ still holds the previous state here, so an old launch problem is dropped only on
        // arriving at this page. Clearing it each time would lose a fresh one at the next signal.
        if (s != state_) launchProblem_.clear();
        // The file is there to be read: stateOf gives this state only when the store has one.
        file_->setText(QString::fromStdString(store_.exportedURL()->filename().string()));
        showNotice();
    } else if (s == State::failed) {
        setAccessibleDescription(QString());
        const std::string& error = *store_.exportError();
        // An edit that keeps nothing never started an export: the card says
        // so rather than tell of one that failed.
        failedTitle_->setText(error == EditorStore::nothingToExport ? QStringLiteral("Nothing to export")
                                                                    : QStringLiteral("Export didn't finish"));
        // The message stands beside the badge, so its height is worked out for 2 * 24 + 32 + 10 =
        // 90 points less than the card's width. The 32 is the badge and the 10 the gap in
        // resultRow; a change to either has to be made here too.
        error_->setText(QString::fromStdString(error));
        // The card's width is fixed, so the message's lines are known here:
        // it keeps its whole height however many it takes.
        error_->setFixedHeight(error_->heightForWidth(int(cardWidth) - 2 * 24 - 32 - 10));
        relayout();
    }
    // Progress reports end here. Going on would settle the layout and pull the focus back to the
    // default control at each one, away from a Cancel button reached with Tab.
    if (s == state_) return;
    // Stored before the focus moves, since defaultControl chooses by it.
    state_ = s;
    // When the store has nothing left to show, all three tests fail and every page is hidden.
    running_->setVisible(s == State::running);
    finished_->setVisible(s == State::finished);
    failed_->setVisible(s == State::failed);
    // The card settles to the new page's size.
    settleLayout();
    // While the export runs the backdrop is inert, Escape cancels as the
    // Cancel button does, and Return and Space do nothing: the sheet holds
    // the focus, not Cancel. After it, each closes the sheet as Done and Close do.
    if (s == State::running) {
        setDismiss({});
        setDefaultAction({});
        setCancelAction([this] { cancelExport(); });
    } else {
        setDismiss([this] { clear(); });
        setDefaultAction([this] { clear(); });
        setCancelAction([this] { clear(); });
    }
    // The new page's default button takes the focus from the old page's.
    focusDefaultControl();
}

}  // namespace vantrel
