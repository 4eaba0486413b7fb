#include "App/AppDelegate.h"

#include "App/EditorWindows.h"
#include "App/HomeWindowController.h"
#include "App/MainMenu.h"
#include "App/RecordingWindows.h"
#include "App/SettingsWindowController.h"
#include "App/ShellServices.h"
#include "App/WindowStyle.h"
#include "Cloud/VantrelAccount.h"
#include "Design/Fonts/FontLoader.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Window/EditorWindowController.h"
#include "Recording/CameraRecorder.h"
#include "Recording/TakeRecovery.h"
#include "Recording/Windows/CameraBubble.h"
#include "Recording/Windows/CountdownWindow.h"
#include "Recording/Windows/RecordingToolbar.h"
#include "Home/AppActions.h"
#include "Design/RecordingDate.h"
#include "Library/Library.h"
#include "Platform/Core/BackgroundJobs.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/SettingsStore.h"
#include "Platform/Desktop/Desktop.h"
#include "Platform/Icons/SymbolIcons.h"
#include "Settings/RecordingSettingsCard.h"
#include "Settings/SettingsView.h"
#include "Timeline/FormatClock.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QSessionManager>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSystemTrayIcon>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace vantrel {

namespace {

using Kind = RecorderStore::Phase::Kind;

bool atRest(const RecorderStore::Phase& p) { return p.is(Kind::idle) || p.is(Kind::failed); }

// Most recordings the "Open Recent" submenu lists.
constexpr size_t kRecentItems = 12;
constexpr double kStatusInterval = 0.25;
// How long a quit waits for a running take to finish and be saved.
constexpr double kQuitWait = 20.0;
// How long a quit waits for the keyring read started at launch.
constexpr int kKeyringWaitMs = 5000;

// Windows that go away during a take: visible, ordinary windows (no tool
// panels, nothing kept above the others).
// A window of its own for the user: not a menu, tooltip, palette or splash.
bool isNormalWindow(const QWidget* w) {
    if (!w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Tool && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
           type != Qt::Desktop;
}

bool hidesForRecording(const QWidget* w) {
    if (!isNormalWindow(w) || !w->isVisible()) return false;
    return !(w->windowFlags() & Qt::WindowStaysOnTopHint);
}

QIcon trayIcon(bool recording) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (recording) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x3B, 0x30));
        p.drawEllipse(QRectF(12, 12, 40, 40));
    } else {
        // A light disc behind the symbol keeps it visible on dark and light panels.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawEllipse(QRectF(2, 2, 60, 60));
        SymbolIcons::paint(p, QRectF(8, 8, 48, 48), QStringLiteral("record.circle"), QColor(0x1A, 0x1A, 0x1A));
    }
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    if (MainMenu::delegate() == this) MainMenu::setDelegate(nullptr);
    removeStatusItem();
}

RecorderStore& AppDelegate::recorder() const { return *ShellServices::current().recorder; }

QString AppDelegate::presetTitle(Theme::Preset preset) {
    switch (preset) {
        case Theme::Preset::vezar: return QStringLiteral("Vezar");
        case Theme::Preset::violet: return QStringLiteral("Vantrel Violet");
        case Theme::Preset::vezarDark: return QStringLiteral("Vezar Dark");
    }
    return {};
}

void AppDelegate::applicationDidFinishLaunching() {
    const ShellServices& s = ShellServices::current();
    FontLoader::registerBundledFonts();
    WindowStyle::applyToApplication();
    MainMenu::setDelegate(this);

    QPointer<AppDelegate> self(this);
    connectEditorWindows();
    connectRecordingWindows();
    // A file or folder that nothing could open or show is told in a message;
    // an Exported card tells it on the card instead.
    connect(&Desktop::LaunchReports::shared(), &Desktop::LaunchReports::failed, this,
            [](const QString& path, const QString& message) {
                for (EditorWindowController* e : EditorWindowController::openEditors())
                    if (e->store().exportedURL() && QString::fromStdString(e->store().exportedURL()->string()) == path)
                        return;
                auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Vantrel"), message,
                                            QMessageBox::Ok, QApplication::activeWindow());
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            });
    AppActions::openEditor = [](const Session& session) { EditorWindows::show(session); };
    AppActions::openRecordingPanel = [self] {
        if (self) self->openRecording();
    };
    AppActions::showSettings = [self] {
        if (self) self->showSettings();
    };
    AppActions::showHome = [] { HomeWindowController::shared().show(); };

    s.recorder->onPhaseChange = [self](const RecorderStore::Phase& phase) {
        if (self) self->phaseChanged(phase);
    };
    RecordingWindows::installCameraBubble();
    // Not awaited: signed out, this asks nothing.
    s.account->refreshCredits();
    s.recorder->onFinished = [self](const Session& session) {
        if (self) self->finishedTake(session);
    };
    applyStatusSetting();
    NotificationCenter::shared().observe(Notifications::statusItemChanged, this, [this] { applyStatusSetting(); });
    NotificationCenter::shared().observe(Notifications::themeChanged, this, [] { WindowStyle::applyToApplication(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &AppDelegate::commitData, Qt::DirectConnection);
    // Every window close is looked at: when none of Vantrel's windows is left.
    qApp->installEventFilter(this);
    HomeWindowController::shared().show();
    startRecovery();
}

// ---- Takes cut short ----

// What the recovery job and the application share: a quit stops the job at
// once, and it then hands nothing back.
struct AppDelegate::Recovery {
    std::atomic<bool> stop{false};
};

void AppDelegate::startRecovery() {
    // Joining a paused take's parts and finishing its webcam file copy
    // gigabytes: the windows never wait for it. Takes that become recordings
    // join the list when it ends. Stopped, a join or a copy leaves the files
    // it came from as they were, for the next launch.
    auto recovery = std::make_shared<Recovery>();
    recovery_ = recovery;
    recovering_ = true;
    QPointer<AppDelegate> self(this);
    const bool started =
        BackgroundJobs::start([recovery, self, root = Session::root()](const BackgroundJobs::Stopped& stopped) {
            const auto stop = [&] { return recovery->stop.load() || stopped(); };
            TakeRecovery::Report report = TakeRecovery::recoverAll(root, stop);
            if (!stop())
                runOnMainThread([self, report = std::move(report)] {
                    if (self) self->endRecovery(report);
                });
        });
    if (!started) recovering_ = false;
}

void AppDelegate::endRecovery(const TakeRecovery::Report& report) {
    recovering_ = false;
    const ShellServices& s = ShellServices::current();
    // Also for a take whose parts were joined at last: its length changed.
    // Every recording with parts beside its movie says so in the library; the
    // launch tells only what is news.
    std::vector<std::string> notes;
    std::map<std::filesystem::path, std::string> byFolder;
    for (const auto& [folder, note] : report.notes) {
        if (std::find(report.toldBefore.begin(), report.toldBefore.end(), folder) == report.toldBefore.end())
            notes.push_back(note);
        byFolder[folder] = note;
    }
    s.library->setNotes(std::move(byFolder));
    s.library->reload();
    s.recorder->reportRecovered(int(report.recovered.size()), notes);
    NotificationCenter::shared().post(Notifications::recordingsRecovered);
    emit recoveryEnded();
}

void AppDelegate::stopRecovery() {
    // A join or a copy under way stops within a moment, its files kept as
    // they were for the next launch; the program waits for it at its end.
    if (recovery_) recovery_->stop = true;
}

void AppDelegate::connectEditorWindows() {
    // The editor windows open recordings, pause for takes and report exports;
    // a hook already filled (by a test) is kept.
    EditorWindows::Hooks& h = EditorWindows::hooks();
    QPointer<AppDelegate> self(this);
    if (!h.show)
        h.show = [self](const Session& session) {
            if (self) self->openEditor(session);
        };
    if (!h.pauseAll) h.pauseAll = [] { EditorWindowController::pauseAll(); };
    if (!h.anyExporting) h.anyExporting = [] { return EditorWindowController::anyExporting(); };

    EditorWindowController::Hooks& e = EditorWindowController::hooks();
    // Editors closed on the way out bring no home window back.
    e.showHome = [self] {
        if (!self || !(self->quitPending_ || self->quitting_)) HomeWindowController::shared().show();
    };
    e.orderOutHome = [] {
        if (HomeWindowController::exists()) HomeWindowController::shared().window()->hide();
    };
    e.recorderPhase = [] { return ShellServices::current().recorder->phase(); };
    e.reveal = [](const std::filesystem::path& path) { Desktop::reveal(QString::fromStdString(path.string())); };
    e.settings = ShellServices::current().settings;
}

EditorWindowController* AppDelegate::openEditor(const Session& session) {
    EditorWindowController* editor = EditorWindowController::show(session);
    if (editor && !editor->property("vantrel.menuBar").toBool()) {
        // The window's own commands, reached through its menu bar as the key
        // window's would be: export, reveal, and undo and redo of its store.
        QPointer<EditorWindowController> e(editor);
        MainMenu::WindowCommands commands;
        commands.exportVideo = [e] {
            if (e) e->exportVideo();
        };
        commands.revealRecording = [e] {
            if (e) e->revealRecording();
        };
        commands.undo = [e] {
            if (e) e->undo();
        };
        commands.redo = [e] {
            if (e) e->redo();
        };
        MainMenu::attach(editor, std::move(commands));
        editor->setProperty("vantrel.menuBar", true);
    }
    return editor;
}

void AppDelegate::connectRecordingWindows() {
    // The camera bubble, the recording toolbar and the countdown, over the
    // shell's recording store; hooks already filled (by a test) are kept.
    const ShellServices& s = ShellServices::current();
    RecordingWindows::Hooks& h = RecordingWindows::hooks();
    QPointer<AppDelegate> self(this);
    if (!h.installCameraBubble) {
        bubble_ = std::make_unique<CameraBubble>(*s.recorder, *s.settings, CameraRecorder::systemResolver());
        h.installCameraBubble = [self] {
            if (self)
                self->bubble_->install([](const QWindow* w) {
                    return HomeWindowController::exists() &&
                           HomeWindowController::shared().window()->windowHandle() == w;
                });
        };
        h.updateCameraBubble = [self] {
            if (self) self->bubble_->update();
        };
    }
    if (!h.showToolbar) {
        toolbar_ = std::make_unique<RecordingToolbar>(*s.recorder, *s.scheduler);
        h.showToolbar = [self](const std::optional<DisplayInfo>& display) {
            if (self) self->toolbar_->show(display);
        };
        h.hideToolbar = [self] {
            if (self) self->toolbar_->hide();
        };
        CountdownWindow::follow(*s.recorder);
    }
}

void AppDelegate::finishedTake(const Session& session) {
    ShellServices::current().library->reload();
    // A take finished by quitting is in the library; no editor opens for it.
    if (!quitting_) EditorWindows::show(session);
}

void AppDelegate::phaseChanged(const RecorderStore::Phase& phase) {
    if (!atRest(phase)) {
        EditorWindows::pauseAll();
        if (hidden_.empty()) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (hidesForRecording(w)) hidden_.emplace_back(w);
            for (const auto& w : hidden_) w->hide();
        }
        RecordingWindows::showToolbar(recorder().currentDisplay());
    } else {
        RecordingWindows::hideToolbar();
        auto taken = std::move(hidden_);
        hidden_.clear();
        if (quitting_) {
            // The take ended because Vantrel is quitting: nothing comes back.
        } else if (phase.is(Kind::failed)) {
            // The failure is shown on the home window; the rest stays hidden.
            HomeWindowController::shared().show();
        } else {
            for (const auto& w : taken) {
                if (!w) continue;
                // Back in front, without taking the keyboard from whatever has it.
                const bool was = w->testAttribute(Qt::WA_ShowWithoutActivating);
                w->setAttribute(Qt::WA_ShowWithoutActivating, true);
                w->show();
                w->raise();
                w->setAttribute(Qt::WA_ShowWithoutActivating, was);
            }
        }
    }
    RecordingWindows::updateCameraBubble();
    updateStatusItem();
}

// ---- Quit ----
//
// A quit asks every question before it acts: the running exports (one
// question for all of them), then each editor whose edit cannot be written,
// in the order the editors opened. Each answer looks again from the top, so
// what changed meanwhile (an export that ended, an edit written by Save
// again, an editor closed) is asked about as it is now. Keep Exporting or
// Cancel ends the quit with every editor and export as it was; only when
// nothing is left to ask are the exports cancelled, the editors closed and
// the event loop ended.

void AppDelegate::requestQuit() { quitWhenAllowed(false); }

void AppDelegate::quitWhenAllowed(bool exportsAnswered) {
    askBeforeQuitting(
        [this](bool allowed) {
            // An editor that did not close stops the quit, and its edit is
            // asked about as the window's own close asks; the exports were
            // answered already.
            if (allowed && !closeEditorsAndQuit()) quitWhenAllowed(true);
        },
        exportsAnswered);
}

void AppDelegate::askBeforeQuitting(std::function<void(bool allowed)> answered, bool exportsAnswered) {
    if (quitting_) return;
    // One quit at a time: a request while its questions are open is settled
    // by their answers.
    whenAnswered_.push_back(std::move(answered));
    if (quitPending_) return;
    quitPending_ = true;
    exportsAnswered_ = exportsAnswered;
    dropUnsaved_.clear();
    askNextQuestion();
}

void AppDelegate::askNextQuestion() {
    if (EditorWindows::anyExporting() && !exportsAnswered_) return askAboutExports();
    for (EditorWindowController* e : EditorWindowController::openEditors()) {
        // An edit written now needs no question; one whose closing write
        // just failed is asked about as it is.
        if (std::find(dropUnsaved_.begin(), dropUnsaved_.end(), e) != dropUnsaved_.end() ||
            (e != closeFailed_ && e->store().flushSave()))
            continue;
        if (e == closeFailed_) closeFailed_ = nullptr;
        QPointer<EditorWindowController> editor(e);
        return e->askAboutUnsavedEdit([this, editor](EditorWindowController::UnsavedAnswer answer) {
            using Answer = EditorWindowController::UnsavedAnswer;
            if (answer == Answer::keep) return quitAnswered(false);
            if (answer == Answer::closeWithoutSaving) dropUnsaved_.emplace_back(editor);
            askNextQuestion();
        });
    }
    quitAnswered(true);
}

void AppDelegate::askAboutExports() {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("An export is still running"),
                                QStringLiteral("Quit Vantrel and cancel the export?"));
    box->setInformativeText(QStringLiteral("The exported file is not finished yet; quitting now stops it."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* keep = box->addButton(QStringLiteral("Keep Exporting"), QMessageBox::RejectRole);
    QPushButton* quit = box->addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    connect(box, &QDialog::finished, this, [this, box, quit] {
        if (box->clickedButton() != quit) return quitAnswered(false);
        exportsAnswered_ = true;
        askNextQuestion();
    });
    alert_ = box;
    box->open();
}

void AppDelegate::quitAnswered(bool allowed) {
    quitPending_ = false;
    if (!allowed) dropUnsaved_.clear();
    for (const auto& answered : std::exchange(whenAnswered_, {})) answered(allowed);
}

bool AppDelegate::closeEditorsAndQuit() {
    // Every answer allowed it, just now: nothing asks again. A question
    // opened meanwhile (an earlier caller's quit stopped) is waited for.
    if (quitting_) return true;
    if (quitPending_) return false;
    quitting_ = true;
    const std::vector<EditorWindowController*> editors = EditorWindowController::openEditors();
    for (EditorWindowController* e : editors) {
        const bool drop = std::find(dropUnsaved_.begin(), dropUnsaved_.end(), e) != dropUnsaved_.end();
        if (e->closeForQuit(drop)) continue;
        // Closing writes the edit once more, and that write failed: the
        // editors closed so far stay closed, this one and the rest stay open.
        quitting_ = false;
        dropUnsaved_.clear();
        closeFailed_ = e;
        return false;
    }
    dropUnsaved_.clear();
    // From here on no window opens: a later launch starts on its own.
    emit quitBegan();
    // A running take is stopped and given time to finish its movie and its
    // metadata document, so quitting never leaves a recording half-written.
    recorder().finishBeforeQuit(kQuitWait);
    stopRecovery();
    waitForKeyring();
    emit quitReady();
    QCoreApplication::quit();
    return true;
}

void AppDelegate::commitData(QSessionManager& manager) {
    // Where the session lets Vantrel ask, it asks only when there is a
    // question: asking the session is itself a request to interact.
    if (!sessionMayEnd([&manager] { return manager.allowsInteraction(); })) manager.cancel();
    manager.release();
}

bool AppDelegate::sessionMayEnd(const std::function<bool()>& mayAsk) {
    // The session is ending. Edits are written now; when something still
    // needs an answer (an export runs, an edit cannot be written) and the
    // session lets Vantrel ask, the quit's questions are asked, and the
    // session waits for their answers, which let the logout go on or hold
    // it back. The session's protocol wants the answer before this returns,
    // so the wait is a local event loop under the open questions.
    if (quitting_) return true;
    bool ready = !EditorWindows::anyExporting();
    for (EditorWindowController* e : EditorWindowController::openEditors()) ready = e->store().flushSave() && ready;
    if (ready || !mayAsk()) return true;

    struct Wait {
        QEventLoop loop;
        std::optional<bool> allowed;
    };
    auto wait = std::make_shared<Wait>();
    for (bool exportsAnswered = false;; exportsAnswered = true) {
        wait->allowed.reset();
        askBeforeQuitting(
            [wait](bool allowed) {
                wait->allowed = allowed;
                wait->loop.quit();
            },
            exportsAnswered);
        if (!wait->allowed) wait->loop.exec();
        // A wait ended from elsewhere (the application is ending) holds nothing back.
        if (!wait->allowed) return true;
        if (!*wait->allowed) return false;
        // An editor that did not close is asked about again, in the same wait.
        if (closeEditorsAndQuit()) return true;
    }
}

void AppDelegate::waitForKeyring() {
    // The stored session is read from the keyring on a thread of its own at
    // launch, and written or removed there after a sign-in or sign-out;
    // ending the process in the middle is not safe, and a sign-out cut short
    // would leave the session in the keyring. The wait is bounded.
    VantrelAccount& account = *ShellServices::current().account;
    if (!account.keyringBusy()) return;
    QEventLoop loop;
    connect(&account, &VantrelAccount::keyringSettled, &loop, &QEventLoop::quit);
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    // A quit that did not come through the menus (the session ending, the
    // window system) is a quit request like any other: it waits for the
    // editors' answers instead of abandoning the windows that refuse.
    if (watched == qApp && event->type() == QEvent::Quit && !quitting_) {
        requestQuit();
        event->ignore();
        return true;
    }
    // Closing an editor never leaves Vantrel without a window: another
    // editor stays, the home window comes back, or a take is running. A menu
    // closing is no window closing: File ▸ Close Window's menu closes before
    // the editor does, while the home window is still on its way back.
    if (event->type() == QEvent::Close && watched->isWidgetType() && isNormalWindow(static_cast<QWidget*>(watched)) &&
        !qobject_cast<EditorWindowController*>(watched)) {
        QTimer::singleShot(0, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (hidesForRecording(w)) return;
            lastWindowClosed();
        });
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::lastWindowClosed() {
    // Closing the last window keeps Vantrel running only where the tray icon
    // can bring it back; without one it would run on out of reach.
    if (!atRest(recorder().phase())) return;
    if (statusItem_ && QSystemTrayIcon::isSystemTrayAvailable()) return;
    requestQuit();
}

void AppDelegate::reopen() {
    if (atRest(recorder().phase())) HomeWindowController::shared().show();
}

void AppDelegate::applicationWillTerminate() {
    // Reached also when the session ends without a menu quit.
    emit quitBegan();
    recorder().finishBeforeQuit(kQuitWait);
    stopRecovery();
}

// ---- Menu actions ----

void AppDelegate::newRecording() { HomeWindowController::shared().show(); }
void AppDelegate::showHome() { HomeWindowController::shared().show(); }
void AppDelegate::toggleRecording() { recorder().toggle(); }

void AppDelegate::markZoom() {
    if (RecorderProcess* p = recorder().recorder()) p->markZoom();
}

void AppDelegate::showSettings() { SettingsWindowController::shared().show(); }

void AppDelegate::openRecording() {
    auto* panel = new QFileDialog(nullptr, QStringLiteral("Open a Vantrel recording"),
                                  QString::fromStdString(Session::root().string()));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setNameFilters({QStringLiteral("Recordings (*.json *.mp4 *.mov)"), QStringLiteral("All files (*)")});
    panel->resize(760, 480);
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
        auto* message = new QLabel(QStringLiteral("Choose a recording folder, its vantrel.meta.json, or its video."));
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!path.isEmpty()) openRecordingPath(path);
    });
    // Opening a recording's folder chooses it: the folder is the recording.
    QPointer<QFileDialog> guard(panel);
    connect(panel, &QFileDialog::directoryEntered, this, [this, guard](const QString& dir) {
        if (!guard || !Session::load(dir.toStdString())) return;
        guard->close();
        openRecordingPath(dir);
    });
    openPanel_ = panel;
    panel->open();
}

void AppDelegate::openRecordingPath(const QString& path) {
    if (auto session = Session::load(path.toStdString())) {
        EditorWindows::show(*session);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vantrel"),
                                QStringLiteral("That isn't a Vantrel recording"), QMessageBox::Ok);
    box->setInformativeText(
        QStringLiteral("Pick a folder recorded by Vantrel — it holds the video and a "
                       "vantrel.meta.json with the cursor and click data."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    alert_ = box;
    box->open();
}

void AppDelegate::openRecent(const QString& path) {
    // A recording removed since the menu was filled opens nothing.
    if (auto session = Session::load(path.toStdString())) EditorWindows::show(*session);
}

void AppDelegate::chooseTheme(const QString& raw) {
    if (auto preset = Theme::presetFromRawValue(raw)) Theme::shared().apply(*preset);
}

void AppDelegate::openHelp() { Desktop::openUrl(QUrl(QLatin1String(helpURL))); }

void AppDelegate::showAbout() {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Vantrel"),
                                QStringLiteral("Vantrel ") + SettingsView::versionText());
    box->setInformativeText(SettingsView::aboutNote());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void AppDelegate::fillRecentMenu(QMenu* menu) {
    menu->clear();
    const auto& sessions = ShellServices::current().library->sessions();
    if (sessions.empty()) {
        menu->addAction(QStringLiteral("No Recordings Yet"))->setEnabled(false);
        return;
    }
    for (size_t i = 0; i < sessions.size() && i < kRecentItems; ++i) {
        const Session& s = sessions[i];
        const QString path = QString::fromStdString(s.directory.string());
        QAction* a = menu->addAction(recordingDateText(s) + QStringLiteral(" — ") +
                                     QString::fromStdString(formatClock(s.meta.duration)));
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
}

void AppDelegate::validate(QAction* action) {
    if (action->objectName() == QStringLiteral("toggleRecording"))
        action->setText(atRest(recorder().phase()) ? QStringLiteral("Start Recording")
                                                   : QStringLiteral("Stop Recording"));
    else if (action->isCheckable() && action->data().typeId() == QMetaType::QString)
        action->setChecked(action->data().toString() == Theme::rawValue(Theme::shared().preset()));
}

// ---- Tray icon ----

void AppDelegate::applyStatusSetting() {
    if (RecordingSettingsCard::statusItemWanted(*ShellServices::current().settings)) installStatusItem();
    else removeStatusItem();
}

QString AppDelegate::elapsedTitle(double elapsed) {
    return QStringLiteral("● ") + QString::fromStdString(formatElapsed(elapsed));
}

void AppDelegate::installStatusItem() {
    if (statusItem_) return;
    // Without a system tray the icon simply never shows; everything else works the same.
    auto* item = new QSystemTrayIcon(this);
    item->setIcon(trayIcon(false));
    item->setToolTip(QStringLiteral("Vantrel"));
    auto* menu = new QMenu;
    menu->setAccessibleName(QStringLiteral("Vantrel"));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillStatusMenu(menu); });
    connect(item, &QObject::destroyed, menu, &QObject::deleteLater);
    item->setContextMenu(menu);
    // A left click opens the same menu as a right click.
    connect(item, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && statusMenu_ && !statusMenu_->isVisible())
            statusMenu_->popup(QCursor::pos());
    });
    statusItem_ = item;
    statusMenu_ = menu;
    statusShowsTime_ = false;
    item->show();
    QPointer<AppDelegate> self(this);
    statusTimer_ = ShellServices::current().scheduler->every(kStatusInterval, [self] {
        if (self) self->updateStatusItem();
    });
}

void AppDelegate::removeStatusItem() {
    statusTimer_.reset();
    if (statusItem_) {
        statusItem_->hide();
        delete statusItem_;
    }
    statusItem_ = nullptr;
}

void AppDelegate::updateStatusItem() {
    if (!statusItem_) return;
    if (recorder().phase().is(Kind::recording)) {
        if (!statusShowsTime_) statusItem_->setIcon(trayIcon(true));
        statusShowsTime_ = true;
        statusItem_->setToolTip(QStringLiteral("Vantrel ") + elapsedTitle(recorder().elapsed()));
    } else if (statusShowsTime_) {
        statusShowsTime_ = false;
        statusItem_->setIcon(trayIcon(false));
        statusItem_->setToolTip(QStringLiteral("Vantrel"));
    }
}

void AppDelegate::fillStatusMenu(QMenu* menu) {
    menu->clear();
    const auto& phase = recorder().phase();
    if (phase.is(Kind::recording)) menu->addAction(elapsedTitle(recorder().elapsed()))->setEnabled(false);
    menu->addAction(atRest(phase) ? QStringLiteral("Start Recording") : QStringLiteral("Stop Recording"), this,
                    &AppDelegate::toggleRecording);
    if (phase.is(Kind::recording)) menu->addAction(QStringLiteral("Mark Zoom Here"), this, &AppDelegate::markZoom);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Show Vantrel"), this, &AppDelegate::showHome);
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Quit Vantrel"), this, &AppDelegate::requestQuit);
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
}

}  // namespace vantrel
