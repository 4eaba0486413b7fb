/*
 * Opens one editor window per recording, finds it again while it is open, and takes it down in
 * stages. show() searches the open list or builds a controller, whose constructor makes the store
 * first and then one of two root views over it. A close runs through closeEvent(), which may
 * refuse it and ask a question. The answer is kept in closing_ or discardUnsaved_ and read by the
 * next attempt. An accepted close moves the editor from the open list to the closed one and defers
 * its deletion, and the destructor takes it off both lists.
 */
#include "Editor/Window/EditorWindowController.h"

#include "Design/KeyboardFocus.h"
#include "Design/RecordingDate.h"
#include "Design/Tokens.h"
#include "Design/WindowPalette.h"
#include "Editor/Services/ApplicationServices.h"
#include "Editor/Store/EditorLayout.h"
#include "Editor/Store/EditorShortcuts.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Services/PlaybackServices.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Views/EditorRootView.h"
#include "Export/Exporter.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Desktop/Desktop.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Built on first use and kept in order of opening. The entries are plain pointers, so an editor
// has to be taken out before its memory goes.
std::vector<EditorWindowController*>& openList() {
    static std::vector<EditorWindowController*> list;
    return list;
}

// Editors whose window closed, until their deferred deletion runs.
std::vector<EditorWindowController*>& closedList() {
    static std::vector<EditorWindowController*> list;
    return list;
}

// Does nothing when the editor is not in the list, so the destructor can call it on both lists
// without knowing which one holds the editor.
void forget(std::vector<EditorWindowController*>& list, EditorWindowController* editor) {
    list.erase(std::remove(list.begin(), list.end(), editor), list.end());
}

QString nameFilterFor(ExportFormat format) {
    return format == ExportFormat::gif ? QStringLiteral("GIF image (*.gif)") : QStringLiteral("MPEG-4 movie (*.mp4)");
}

}  // namespace

EditorWindowController::Hooks& EditorWindowController::hooks() {
    static Hooks h;
    return h;
}

bool EditorWindowController::isAtRest(const RecorderStore::Phase& phase) {
    using Kind = RecorderStore::Phase::Kind;
    return phase.is(Kind::idle) || phase.is(Kind::failed);
}

const std::vector<EditorWindowController*>& EditorWindowController::openEditors() { return openList(); }

// Takes the front afresh on each turn because every delete shortens the list, which would
// invalidate an iterator. A closed editor may still have a deferred deletion pending; Qt drops
// that event when the object is destroyed, so it is not deleted twice.
void EditorWindowController::endAll() {
    // Each destructor takes its editor off its list.
    while (!closedList().empty()) delete closedList().front();
    while (!openList().empty()) delete openList().front();
}

EditorWindowController* EditorWindowController::keyEditor() {
    for (auto* c : openList())
        if (c->isActiveWindow()) return c;
    return nullptr;
}

// Only the open list is searched. A recording whose window has just closed gets a new controller
// and store, even while the old one still waits for its deletion.
EditorWindowController* EditorWindowController::show(const Session& session) {
    for (auto* c : openList()) {
        if (c->store().session() == session) {
            c->bringForward();
            return c;
        }
    }
    auto* c = new EditorWindowController(session);
    // The constructor does not register the editor. It enters the list here, once it is fully
    // built, so a search of the list never meets a half-made one.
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
    // Qualified because the static show(session) of this class hides the inherited show(). The
    // window has to be visible and restored before raising and activating it can bring it to the
    // user.
    QWidget::show();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

// ---- building the window ------------------------------------------------------------

EditorWindowController::EditorWindowController(const Session& session) : QWidget(nullptr) {
    // A services hook replaces the whole set. Without one, playback is filled in first and the
    // result is handed on to applicationServices(), which returns the set the store opens with.
    EditorServices services;
    if (hooks().services) services = hooks().services();
    else {
        usePlayback(services);
        services = applicationServices(std::move(services));
    }
    // Has to come before buildContent(), since both root views are constructed with a reference to
    // the store.
    store_ = std::make_unique<EditorStore>(session, std::move(services));

    // Qt must not delete the window on close: windowWillClose() first changes the lists and then
    // schedules the deletion itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(recordingDateText(session));
    const SettingsStore& settings = hooks().settings ? *hooks().settings : SettingsStore::shared();
    // Read once. A later change of the setting leaves this window's layout alone and counts for
    // editors opened afterwards.
    studio_ = EditorLayout::isStudio(settings);
    setStudioChrome(this, studio_);

    setMinimumSize(1120, 700);
    resize(1440, 900);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // On a screen no larger than the window, the window manager's title
        // bar would push the timeline's foot off the bottom edge: the first
        // size leaves room for a frame around the window.
        const QSize room = screen->availableGeometry().size() - QSize(16, 48);
        // With 1366 by 768 available, room is 1350 by 720 and becomes the size. With 1024 by 600,
        // room is 1008 by 552, and the minimum wins: the window is 1120 by 700 and larger than the
        // screen.
        resize(size().boundedTo(room).expandedTo(minimumSize()));
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // The root holds the focus (Space plays) until Tab reaches a control; a
    // click on a button leaves it there.
    buildContent();
    applyStyle();
    // Three store signals feed one signal of the window, so a listener asks canUndo(), canRedo()
    // and canExport() again whichever of them fired.
    for (auto signal : {&EditorStore::canUndoChanged, &EditorStore::canRedoChanged, &EditorStore::exportingChanged})
        connect(store_.get(), signal, this, &EditorWindowController::commandsChanged);
    if (root_) connect(root_, &EditorRootView::sheetsChanged, this, &EditorWindowController::commandsChanged);
    if (studioRoot_)
        connect(studioRoot_, &StudioEditorView::sheetsChanged, this, &EditorWindowController::commandsChanged);
    // A Studio window stays dark whatever the theme; a classic one follows it.
    NotificationCenter::shared().observe(QString::fromLatin1(Notifications::themeChanged), this,
                                         [this] { applyStyle(); });
    // One owner per key: the editor's keys go to the keyboard of its root;
    // Undo, Redo, Export and the application's commands belong to the menu
    // bar the application gives the window.
}

// The roots are deleted by hand because Qt would delete child widgets only in the QWidget
// destructor. That runs after this class's members, store_ among them, are already gone.
EditorWindowController::~EditorWindowController() {
    forget(openList(), this);
    forget(closedList(), this);
    // The views, and the preview's worker with them, end before the store they show.
    delete root_;
    root_ = nullptr;
    delete studioRoot_;
    studioRoot_ = nullptr;
}

// Relies on buildContent() having set exactly one of the two roots. The classic root is
// dereferenced unchecked when there is no Studio one.
QWidget& EditorWindowController::content() {
    if (studioRoot_) return *studioRoot_;
    return *root_;
}

PreviewView& EditorWindowController::preview() { return studioRoot_ ? studioRoot_->preview() : root_->preview(); }

// Makes one root and leaves the other pointer null, which is how the other methods tell the
// layouts apart. The actions may capture `this` because the root is deleted in the controller's
// destructor. Back goes through close(), so it meets the same questions as the window's own close
// button.
void EditorWindowController::buildContent() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (studio_) {
        StudioEditorView::Actions actions;
        actions.onBack = [this] { close(); };
        actions.onExport = [this] { exportVideo(); };
        actions.reveal = [](const std::filesystem::path& file) { reveal(file); };
        actions.open = [](const std::filesystem::path& file) { open(file); };
        studioRoot_ = new StudioEditorView(*store_, std::move(actions), this);
        layout->addWidget(studioRoot_);
        return;
    }
    EditorRootView::Actions actions;
    actions.onBack = [this] { close(); };
    actions.onExport = [this] { exportVideo(); };
    // Panels are made on request, one call per tool, and their export action is the same
    // exportVideo() with the same checks.
    actions.panels = [this](EditorTool tool) {
        return makeInspectorPanel(tool, PanelContext{*store_, [this] { exportVideo(); }});
    };
    actions.reveal = [](const std::filesystem::path& file) { reveal(file); };
    actions.open = [](const std::filesystem::path& file) { open(file); };
    root_ = new EditorRootView(*store_, std::move(actions), this);
    layout->addWidget(root_);
}

// Runs again on each theme change. The live tokens are therefore fetched anew each time, while a
// Studio window gets its own palette again.
void EditorWindowController::applyStyle() {
    const Tokens t = studio_ ? Tokens::studioPalette() : Tokens::live();
    setPalette(windowPalette(t));
    setAutoFillBackground(true);
    update();
}

QFileDialog* EditorWindowController::exportPanel() const { return exportPanel_.data(); }
QMessageBox* EditorWindowController::closeQuestion() const { return closeQuestion_.data(); }

// ---- the window's commands ----------------------------------------------------------

bool EditorWindowController::sheetUp() const {
    if (studioRoot_) return studioRoot_->topSheet() != nullptr;
    return root_ && root_->topSheet() != nullptr;
}

bool EditorWindowController::canUndo() const { return !sheetUp() && store_->canUndo(); }
bool EditorWindowController::canRedo() const { return !sheetUp() && store_->canRedo(); }
// exportPanel_ clears itself when the panel is deleted. The visibility test covers the time
// between the panel hiding and its deletion, when a new export is already allowed.
bool EditorWindowController::canExport() const {
    return !sheetUp() && !store_->exporting() && !(exportPanel_ && exportPanel_->isVisible());
}

void EditorWindowController::undo() {
    if (!canUndo()) return;
    if (studio_ && studioRoot_) studioRoot_->undo();
    else store_->undo();
}

void EditorWindowController::redo() {
    if (!canRedo()) return;
    if (studio_ && studioRoot_) studioRoot_->redo();
    else store_->redo();
}

// ---- export and reveal --------------------------------------------------------------

void EditorWindowController::exportVideo() {
    if (!canExport()) return;
    store_->pause();
    // An edit with nothing to export asks for no file: the export sheet says why.
    if (!store_->admitExport()) return;
    // Read once for this panel: filter, suffix and the file name check below all follow the format
    // the project had when the panel opened.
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
    panel->setWindowModality(Qt::WindowModal);
    QPointer<EditorWindowController> self(this);
    connect(panel, &QFileDialog::fileSelected, this, [self, suffix](const QString& chosen) {
        if (!self || chosen.isEmpty()) return;
        // With an mp4 project, "clip.mov" becomes "clip.mov.mp4", while "clip.MP4" stays as it is
        // because the comparison ignores case.
        QString path = chosen;
        // Only the project's own kind of file is written.
        if (!path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) path += QLatin1Char('.') + suffix;
        self->store_->exportTo(std::filesystem::path(path.toStdString()));
    });
    exportPanel_ = panel;
    // Sent for a cancelled panel as well as an accepted one, and after the panel has hidden, so
    // canExport() no longer counts it as showing.
    connect(panel, &QDialog::finished, this, &EditorWindowController::commandsChanged);
    emit commandsChanged();
    // Returns at once. The chosen file arrives later through fileSelected, and a cancelled panel
    // starts nothing.
    panel->open();
}

void EditorWindowController::revealRecording() { reveal(store_->session().directory / store_->session().meta.video); }

void EditorWindowController::reveal(const std::filesystem::path& file) {
    if (hooks().reveal) hooks().reveal(file);
    else Desktop::reveal(QString::fromStdString(file.string()));
}

void EditorWindowController::open(const std::filesystem::path& file) {
    if (hooks().open) hooks().open(file);
    else Desktop::openFile(QString::fromStdString(file.string()));
}

// ---- closing ------------------------------------------------------------------------

void EditorWindowController::closeEvent(QCloseEvent* event) {
    // The export question comes before any write is tried. Once closing_ is set this step is
    // skipped, whatever exporting() still reports.
    if (!closing_ && store_->exporting()) {
        event->ignore();
        askBeforeClosing();
        return;
    }
    // The edit is written now; one that cannot be written is not dropped
    // without asking.
    if (!store_->close() && !discardUnsaved_) {
        event->ignore();
        askBeforeDiscarding();
        return;
    }
    event->accept();
    // Reached only by an accepted close. Both refusals above return earlier and leave the editor
    // in the open list.
    windowWillClose();
}

// Returns false before any flag or the export is touched, so a refused quit can simply be tried
// again.
bool EditorWindowController::closeForQuit(bool dropUnsaved) {
    // The edit first: a write that fails leaves the export running and the
    // window as it was.
    if (!store_->close() && !dropUnsaved) return false;
    if (const auto& exporter = store_->exporter(); exporter && store_->exporting()) exporter->cancelled = true;
    // The export has only been told to stop and may still count as running. Without this flag
    // closeEvent() could ask about it again.
    closing_ = true;
    // Written just now, or its loss agreed to: the close's own write decides nothing more.
    discardUnsaved_ = true;
    return close();
}

void EditorWindowController::askBeforeClosing() {
    // Repeated closes while a question is still there do not stack up further boxes.
    if (closeQuestion_) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("An export is still running"),
                                QStringLiteral("An export is still running"), QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(QStringLiteral("Closing the editor cancels it."));
    QPushButton* keep = box->addButton(QString::fromLatin1(keepExporting), QMessageBox::RejectRole);
    QPushButton* cancel = box->addButton(QString::fromLatin1(cancelAndClose), QMessageBox::DestructiveRole);
    // Return and Escape both keep the export running; cancelling it takes a deliberate choice of
    // the other button.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    box->setWindowModality(Qt::ApplicationModal);
    QPointer<EditorWindowController> self(this);
    connect(box, &QMessageBox::buttonClicked, this, [self, cancel](QAbstractButton* button) {
        if (self && button == cancel) self->closeCancellingExport();
    });
    closeQuestion_ = box;
    box->open();
}

// Calls itself after an answer. Save again leaves discardUnsaved_ false, so the write is tried
// once more and a failure asks again. Closing without saving sets it, and the second pass goes on
// to cancel the export.
void EditorWindowController::closeCancellingExport() {
    // The export goes only once the edit is written or its loss was agreed
    // to: a Cancel at that question leaves the export running and the window
    // as it was, its next close asking again.
    if (!store_->close() && !discardUnsaved_) {
        QPointer<EditorWindowController> self(this);
        askAboutUnsavedEdit([self](UnsavedAnswer answer) {
            if (!self || answer == UnsavedAnswer::keep) return;
            self->discardUnsaved_ = answer == UnsavedAnswer::closeWithoutSaving;
            self->closeCancellingExport();
        });
        return;
    }
    if (const auto& exporter = store_->exporter()) exporter->cancelled = true;
    closing_ = true;
    // Queued because this can run inside a signal of the message box, a child of this window. The
    // box finishes its own handling before the window closes.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void EditorWindowController::askBeforeDiscarding() {
    // The last question may still be on its way out when Save again failed once more.
    if (closeQuestion_ && closeQuestion_->isVisible()) return;
    QPointer<EditorWindowController> self(this);
    askAboutUnsavedEdit([self](UnsavedAnswer answer) {
        // Cancel, Escape or the question closed keep the window; Save again
        // either closes it or asks once more.
        if (!self || answer == UnsavedAnswer::keep) return;
        // Save again stores false here, so the queued close tries the write and returns to this
        // question if it fails. Closing without saving stores true, and closeEvent() then accepts
        // even a failed write.
        self->discardUnsaved_ = answer == UnsavedAnswer::closeWithoutSaving;
        QMetaObject::invokeMethod(self.data(), &QWidget::close, Qt::QueuedConnection);
    });
}

void EditorWindowController::askAboutUnsavedEdit(std::function<void(UnsavedAnswer)> answered) {
    // Ends the older question without a button click. An unsaved-edit question then answers keep,
    // and an export question, which listens for clicks only, does nothing.
    if (closeQuestion_ && closeQuestion_->isVisible()) closeQuestion_->done(QMessageBox::Cancel);
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromLatin1(notSavedTitle),
                                QString::fromLatin1(notSavedTitle), QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QString reason = QString::fromStdString(store_->saveError().value_or(std::string()));
    box->setInformativeText(QStringLiteral("Vantrel couldn't save it: %1.\n\nClosing without saving loses the "
                                           "changes made since the last save.")
                                .arg(reason));
    QPushButton* again = box->addButton(QString::fromLatin1(saveAgain), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(QString::fromLatin1(closeWithoutSaving), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(again);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::ApplicationModal);
    // Listens to finished rather than to a click, so dismissing the box also gives an answer. The
    // box is the sender and still exists while this runs. A null or unlisted button falls through
    // to keep, the answer that loses nothing.
    connect(box, &QDialog::finished, this, [box, again, discard, answered = std::move(answered)] {
        QAbstractButton* b = box->clickedButton();
        answered(b == again     ? UnsavedAnswer::saveAgain
                 : b == discard ? UnsavedAnswer::closeWithoutSaving
                                : UnsavedAnswer::keep);
    });
    closeQuestion_ = box;
    box->open();
}

// Leaves the open list first, so show() no longer finds this editor and the emptiness test below
// counts only the others. The closed list keeps it within reach of endAll() until it is deleted.
void EditorWindowController::windowWillClose() {
    auto& list = openList();
    forget(list, this);
    closedList().push_back(this);
    const RecorderStore::Phase phase =
        hooks().recorderPhase ? hooks().recorderPhase() : RecorderStore::shared().phase();
    if (list.empty() && isAtRest(phase)) {
        // Runs on a later turn of the event loop with the application as its context, so it does
        // not depend on this editor still existing. With two editors open, closing the first
        // leaves one in the list and the home window stays away.
        QTimer::singleShot(0, qApp, [] {
            if (hooks().showHome) hooks().showHome();
        });
    }
    // Deferred because the close event of this very widget is still being handled further up the
    // stack.
    deleteLater();
}

}  // namespace vantrel
