/*
 * Runs the editor windows, one for each recording session. Opening a session raises its window if
 * there is one, otherwise it builds a store, the controls and the signal connections, in that
 * order, and lists the window. Controls act on the store, and the store's signals redraw the play
 * button, time, format picker and status line. Closing may first ask about a running export; it
 * then closes the store, unlists the window and deletes it later. The list of open windows and the
 * set of hooks are shared by all editors.
 */
#include "Editor/EditorWindowController.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Design/VSegmented.h"
#include "Editor/ApplicationServices.h"
#include "Editor/EditorLayout.h"
#include "Editor/EditorStore.h"
#include "Editor/PlaybackServices.h"
#include "Editor/PreviewView.h"
#include "Export/Exporter.h"
#include "Platform/Core/NotificationCenter.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// The pointers do not own their windows. show() adds an entry, and both windowWillClose() and the
// destructor take it out, so no entry outlives its window.
std::vector<EditorWindowController*>& openList() {
    static std::vector<EditorWindowController*> list;
    return list;
}

// The well the video sits in; the area around the video shows it.
class Stage final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const Tokens t = tokensFor(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.line, 1));
        p.setBrush(t.well);
        // A one-pixel line is centred on its path, so the rectangle moves in by half a pixel to
        // keep the whole line inside the widget: 100 by 50 is drawn as 99 by 49 from (0.5, 0.5).
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// "1:05.3": minutes, seconds and tenths.
QString clockText(double seconds) {
    // NaN, infinity and negative times all read "0:00.0"; converting NaN or infinity to int below
    // would be undefined.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // The small addend keeps a product that lands just under a whole tenth from losing that tenth.
    // 65.3 s gives 653 tenths: 653 / 600 = 1 minute, 65 % 60 = 5 seconds, 653 % 10 = 3, so
    // "1:05.3". Minutes do not roll over into hours; 3600 s reads "60:00.0".
    const int tenths = int(std::floor(seconds * 10 + 1e-6));
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

QString windowTitleFor(const Session& session) {
    // Qt counts milliseconds from 1970 in UTC, so the time point is converted to that unit first
    // and moved to local time before the locale formats it.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(session.date.time_since_epoch()).count();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), QLocale::ShortFormat);
}

// exportVideo() makes the same choice for the file suffix; the two must agree, or the panel would
// list one kind of file and save another.
QString nameFilterFor(ExportFormat format) {
    return format == ExportFormat::gif ? QStringLiteral("GIF image (*.gif)") : QStringLiteral("MPEG-4 movie (*.mp4)");
}

}  // namespace

// One set for all windows. Each hook is tested before use: an unset services, settings,
// recorderPhase or reveal falls back to a default, and an unset orderOutHome or showHome does
// nothing.
EditorWindowController::Hooks& EditorWindowController::hooks() {
    static Hooks h;
    return h;
}

// A failed recorder counts as resting too, so after a failure the last closing editor still brings
// Home back.
bool EditorWindowController::isAtRest(const RecorderStore::Phase& phase) {
    using Kind = RecorderStore::Phase::Kind;
    return phase.is(Kind::idle) || phase.is(Kind::failed);
}

const std::vector<EditorWindowController*>& EditorWindowController::openEditors() { return openList(); }

// Null when none of the editors is the active window, so callers must test the result.
EditorWindowController* EditorWindowController::keyEditor() {
    for (auto* c : openList())
        if (c->isActiveWindow()) return c;
    return nullptr;
}

EditorWindowController* EditorWindowController::show(const Session& session) {
    // One window for each session: two editors on the same recording would each hold their own
    // store. A match is raised and returned without touching Home.
    for (auto* c : openList()) {
        if (c->store().session() == session) {
            c->bringForward();
            return c;
        }
    }
    // The window has no parent to free it; windowWillClose() does that through deleteLater().
    auto* c = new EditorWindowController(session);
    openList().push_back(c);
    c->bringForward();
    if (hooks().orderOutHome) hooks().orderOutHome();
    return c;
}

void EditorWindowController::pauseAll() {
    for (auto* c : openList()) c->store().pause();
}

bool EditorWindowController::anyExporting() {
    return std::any_of(openList().begin(), openList().end(),
                       [](EditorWindowController* c) { return c->store().exporting(); });
}

void EditorWindowController::bringForward() {
    // Qualified because the static show(const Session&) hides the inherited one that takes no
    // arguments.
    QWidget::show();
    // show() leaves a minimized window minimized, so it is restored separately.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

// ---- building the window ------------------------------------------------------------

EditorWindowController::EditorWindowController(const Session& session) : QWidget(nullptr) {
    // A services hook replaces the whole set. Without it, usePlayback() fills its part first and
    // the result is passed on through applicationServices(). The store has to exist before
    // buildContent(), which reads its session and settings.
    EditorServices services;
    if (hooks().services) services = hooks().services();
    else {
        usePlayback(services);
        services = applicationServices(std::move(services));
    }
    store_ = std::make_unique<EditorStore>(session, std::move(services));

    // windowWillClose() schedules the deletion itself, so Qt must not add its own on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(windowTitleFor(session));
    const SettingsStore& settings = hooks().settings ? *hooks().settings : SettingsStore::shared();
    // Decided before applyStyle() runs, since that picks the palette by it.
    studio_ = EditorLayout::isStudio(settings);
    setStudioChrome(this, studio_);

    resize(1440, 900);
    setMinimumSize(1120, 700);
    // Centres on the area the desktop leaves free for windows. A 1440 by 900 frame in a free area
    // of 1920 by 1040 starting at the origin goes to (240, 70). With no screen the position is
    // left to the system.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    buildContent();
    // The focus rests on the window (Space plays) until Tab reaches a control;
    // a click on a button leaves it there.
    KeyboardFocus::setUpWindow(this);
    // Has to follow buildContent(), because it sets the palettes of the two labels made there.
    applyStyle();
    // A Studio window stays dark whatever the theme; a classic one follows it.
    NotificationCenter::shared().observe(QString::fromLatin1(Notifications::themeChanged), this,
                                         [this] { applyStyle(); });

    auto* undo = new QAction(QStringLiteral("Undo"), this);
    undo->setShortcut(QKeySequence::Undo);
    connect(undo, &QAction::triggered, this, [this] { store_->undo(); });
    auto* redo = new QAction(QStringLiteral("Redo"), this);
    redo->setShortcut(QKeySequence::Redo);
    connect(redo, &QAction::triggered, this, [this] { store_->redo(); });
    // A shortcut works only once its action sits on a widget; there is no menu here, so the window
    // itself carries them.
    addActions({undo, redo});

    connect(store_.get(), &EditorStore::isPlayingChanged, this, [this] { refreshPlayback(); });
    connect(store_.get(), &EditorStore::currentTimeChanged, this, [this] { refreshPlayback(); });
    // The format picker and status line read the settings, and the time is read again as well so
    // that the output length shown does not lag behind an edit.
    connect(store_.get(), &EditorStore::settingsChanged, this, [this] {
        refreshPlayback();
        refreshExport();
    });
    // All four feed the same status line, so one handler serves them.
    for (auto signal : {&EditorStore::exportingChanged, &EditorStore::exportProgressChanged,
                        &EditorStore::exportErrorChanged, &EditorStore::exportedURLChanged})
        connect(store_.get(), signal, this, [this] { refreshExport(); });
    // The signals report later changes only; the starting state has to be drawn by hand.
    refreshPlayback();
    refreshExport();
}

EditorWindowController::~EditorWindowController() {
    // Unlisting again after windowWillClose() does no harm: remove() finds nothing and an empty
    // range is erased. It matters for a window destroyed without being closed. The preview is
    // deleted by hand because members such as store_ are destroyed before QWidget deletes its
    // children, which would leave the preview with a dangling store reference.
    auto& list = openList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The preview's worker ends before the store it draws for.
    delete preview_;
    preview_ = nullptr;
}

// Lays out three rows: title, format and Export on top, the stage in the middle, playback and
// status below. Texts and icons that depend on state are filled in by the refresh methods, which
// the constructor calls afterwards.
void EditorWindowController::buildContent() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 20);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    titleLabel_ = new QLabel(store_->session().directory.filename().string().c_str(), this);
    titleLabel_->setFont(DesignFonts::manrope(15, QFont::Bold));
    top->addWidget(titleLabel_);
    top->addStretch(1);
    formatPicker_ = new VSegmented({{QVariant(int(ExportFormat::mp4)), QStringLiteral("MP4")},
                                    {QVariant(int(ExportFormat::gif)), QStringLiteral("GIF")}},
                                   QVariant(int(store_->settings().exportFormat)), 32, this);
    formatPicker_->setAccessibleName(QStringLiteral("Export format"));
    formatPicker_->setMinimumWidth(124);
    // Options are keyed by the enum's number, hence the cast back. The choice goes through
    // store_->edit(), and refreshExport() sets the selection from what the store then holds.
    formatPicker_->setOnSelect([this](const QVariant& v) {
        const auto format = ExportFormat(v.toInt());
        store_->edit([format](EditorSettings& s) { s.exportFormat = format; });
    });
    top->addWidget(formatPicker_);
    VBtn::Options exportOptions;
    exportOptions.title = QStringLiteral("Export");
    exportOptions.systemImage = QStringLiteral("arrow.down.to.line");
    exportOptions.variant = VButtonVariant::accent;
    exportOptions.kbd = QStringLiteral("Ctrl E");
    exportButton_ = new VBtn(
        exportOptions, [this] { exportVideo(); }, this);
    exportButton_->setAccessibleName(QStringLiteral("Export"));
    top->addWidget(exportButton_);
    column->addLayout(top);

    stage_ = new Stage(this);
    auto* stageLayout = new QVBoxLayout(stage_);
    stageLayout->setContentsMargins(28, 28, 28, 28);
    preview_ = new PreviewView(*store_, false, stage_);
    stageLayout->addWidget(preview_);
    // The stretch factor gives spare height to the stage; the rows above and below keep their own.
    column->addWidget(stage_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(14);
    VBtn::Options playOptions;
    playOptions.systemImage = QStringLiteral("play.fill");
    playOptions.size = VButtonSize::md;
    playButton_ = new VBtn(
        playOptions, [this] { store_->isPlaying() ? store_->pause() : store_->play(); }, this);
    bottom->addWidget(playButton_);
    timeLabel_ = new QLabel(this);
    // Screen readers read the time itself, as it changes.
    timeLabel_->setFont(DesignFonts::geistMono(14, QFont::Medium));
    bottom->addWidget(timeLabel_);
    bottom->addStretch(1);
    statusLabel_ = new QLabel(this);
    statusLabel_->setFont(DesignFonts::manrope(13, QFont::DemiBold));
    // Lets an export error be selected and copied.
    statusLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(statusLabel_);
    column->addLayout(bottom);

    auto* play = new QAction(QStringLiteral("Play or Pause"), this);
    play->setShortcut(Qt::Key_Space);
    // The same toggle as the play button; the two have to change together.
    connect(play, &QAction::triggered, this, [this] { store_->isPlaying() ? store_->pause() : store_->play(); });
    auto* exportAction = new QAction(QStringLiteral("Export"), this);
    // Must match the "Ctrl E" hint on the Export button. This action stays enabled while the
    // button is disabled, so exportVideo() does its own check for a running export.
    exportAction->setShortcut(Qt::CTRL | Qt::Key_E);
    connect(exportAction, &QAction::triggered, this, [this] { exportVideo(); });
    addActions({play, exportAction});
}

// Runs once while the window is built and again on each theme change. Studio takes a fixed
// palette, the classic window the live one.
void EditorWindowController::applyStyle() {
    const Tokens t = studio_ ? Tokens::studioPalette() : Tokens::live();
    QPalette p = palette();
    p.setColor(QPalette::Window, t.paper);
    p.setColor(QPalette::WindowText, t.ink);
    p.setColor(QPalette::Base, t.card);
    p.setColor(QPalette::Text, t.ink);
    p.setColor(QPalette::Button, t.card);
    p.setColor(QPalette::ButtonText, t.ink);
    p.setColor(QPalette::Highlight, t.accent);
    p.setColor(QPalette::HighlightedText, t.onAccent);
    setPalette(p);
    setAutoFillBackground(true);
    // A copy with one role changed, so the status text is quieter than the time beside it.
    QPalette muted = p;
    muted.setColor(QPalette::WindowText, t.muted);
    statusLabel_->setPalette(muted);
    timeLabel_->setPalette(p);
    update();
    // Stage takes its colours from tokens while it paints, not from the palette, so the children
    // are told to repaint.
    for (auto* child : findChildren<QWidget*>()) child->update();
}

void EditorWindowController::refreshPlayback() {
    const bool playing = store_->isPlaying();
    auto o = playButton_->options();
    o.systemImage = playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    o.help = playing ? QStringLiteral("Pause (Space)") : QStringLiteral("Play (Space)");
    playButton_->setOptions(o);
    // The button shows just an icon, so its spoken name has to change with the state.
    playButton_->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));

    const OutputClock& clock = store_->clock();
    // The store keeps time in the source recording, while the label shows time in the edited
    // output. A source moment the clock gives no output time for reads "0:00.0".
    const double now = clock.outputForSource(store_->currentTime()).value_or(0);
    timeLabel_->setText(clockText(now) + QStringLiteral(" / ") + clockText(clock.outputLength()));
}

void EditorWindowController::refreshExport() {
    formatPicker_->setSelection(QVariant(int(store_->settings().exportFormat)));
    // Button and picker are both off during an export, so neither can start a second one or change
    // the format under the first.
    exportButton_->setEnabled(!store_->exporting());
    formatPicker_->setEnabled(!store_->exporting());
    QString text;
    // The first match wins: a running export hides an earlier error or result, an error hides an
    // earlier file, and with none of these the format is described. Progress of 0.426 is rounded
    // to "Exporting 43 %".
    if (store_->exporting())
        text = QStringLiteral("Exporting %1 %").arg(int(std::lround(store_->exportProgress() * 100)));
    else if (store_->exportError()) text = QString::fromStdString(*store_->exportError());
    else if (store_->exportedURL())
        text = QStringLiteral("Exported ") + QString::fromStdString(store_->exportedURL()->filename().string());
    else text = QString::fromStdString(store_->formatLabel());
    statusLabel_->setText(text);
}

// Both dialogs delete themselves on close, so read these pointers afresh each time and do not keep
// them.
QFileDialog* EditorWindowController::exportPanel() const { return exportPanel_.data(); }
QMessageBox* EditorWindowController::closeQuestion() const { return closeQuestion_.data(); }

// ---- export and reveal --------------------------------------------------------------

void EditorWindowController::exportVideo() {
    // Stops a second panel as well as a second export; button and shortcut both come through here.
    if (store_->exporting() || exportPanel_) return;
    store_->pause();
    const ExportFormat format = store_->settings().exportFormat;
    const QString suffix = format == ExportFormat::gif ? QStringLiteral("gif") : QStringLiteral("mp4");

    auto* panel = new QFileDialog(this, QStringLiteral("Export"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilters({nameFilterFor(format)});
    panel->setDefaultSuffix(suffix);
    panel->setDirectory(QString::fromStdString(Session::root().string()));
    panel->selectFile(QString::fromStdString(store_->suggestedExportName()));
    // With this window blocked, the format cannot be switched from its picker while the panel is
    // open, so the suffix captured below still fits the settings when a file is chosen.
    panel->setWindowModality(Qt::WindowModal);
    QPointer<EditorWindowController> self(this);
    // Runs when the user accepts a name; cancelling the panel never gets here. A name with another
    // ending gets the right one added, not swapped: for MP4, "clip.mov" becomes "clip.mov.mp4",
    // while "clip.MP4" stays as it is because case is ignored.
    connect(panel, &QFileDialog::fileSelected, this, [self, suffix](const QString& chosen) {
        if (!self || chosen.isEmpty()) return;
        QString path = chosen;
        // Only the project's own kind of file is written.
        if (!path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) path += QLatin1Char('.') + suffix;
        self->store_->exportTo(std::filesystem::path(path.toStdString()));
    });
    exportPanel_ = panel;
    // Returns at once; the outcome arrives through fileSelected.
    panel->open();
}

void EditorWindowController::revealRecording() {
    const auto file = store_->session().directory / store_->session().meta.video;
    // The hook is given the video file itself, while the fallback opens the folder that holds it.
    if (hooks().reveal) hooks().reveal(file);
    else QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(store_->session().directory.string())));
}

// ---- closing ------------------------------------------------------------------------

void EditorWindowController::closeEvent(QCloseEvent* event) {
    // The first close during an export is refused and turned into a question. Once the user
    // agrees, closing_ lets the next close through even if the export has not stopped yet.
    if (!closing_ && store_->exporting()) {
        event->ignore();
        askBeforeClosing();
        return;
    }
    event->accept();
    windowWillClose();
}

void EditorWindowController::askBeforeClosing() {
    // Closing again while the question is open does not stack a second box.
    if (closeQuestion_) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("An export is still running"),
                                QStringLiteral("An export is still running"), QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(QStringLiteral("Closing the editor cancels it."));
    QPushButton* keep = box->addButton(QString::fromLatin1(keepExporting), QMessageBox::RejectRole);
    QPushButton* cancel = box->addButton(QString::fromLatin1(cancelAndClose), QMessageBox::DestructiveRole);
    // Both Enter and Escape land on the harmless choice, so the export is lost only by a
    // deliberate click.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    box->setWindowModality(Qt::ApplicationModal);
    QPointer<EditorWindowController> self(this);
    connect(box, &QMessageBox::buttonClicked, this, [self, cancel](QAbstractButton* button) {
        if (!self || button != cancel) return;
        // This just raises a flag and does not wait for the exporter to stop, which is why
        // closing_ is needed for the close that follows.
        if (const auto& exporter = self->store_->exporter()) exporter->cancelled = true;
        self->closing_ = true;
        // Queued, so the message box finishes handling its click before its parent window closes.
        QMetaObject::invokeMethod(self.data(), &QWidget::close, Qt::QueuedConnection);
    });
    closeQuestion_ = box;
    box->open();
}

void EditorWindowController::windowWillClose() {
    store_->close();
    // Unlisted before the test below, so an empty list means this was the last editor.
    auto& list = openList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    const RecorderStore::Phase phase =
        hooks().recorderPhase ? hooks().recorderPhase() : RecorderStore::shared().phase();
    // Home returns only after the last editor, and not while the recorder is busy. The call waits
    // for the event loop so this close can finish first, and its context is qApp because this
    // window is about to go.
    if (list.empty() && isAtRest(phase)) {
        QTimer::singleShot(0, qApp, [] {
            if (hooks().showHome) hooks().showHome();
        });
    }
    // Still inside this window's own closeEvent(), so deleting it directly would pull the object
    // from under the running call.
    deleteLater();
}

}  // namespace vantrel
