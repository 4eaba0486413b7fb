#pragma once
// The application itself: wires the subsystems together at launch, reacts to
// the recording phase (hiding Vantrel's windows during a take and bringing
// them back), opens finished takes in the editor, answers the menus and the
// tray icon, and decides what happens at quit.
#include "Design/Theme.h"
#include "Platform/Core/Scheduler.h"
#include "Recording/RecorderStore.h"
#include "Recording/TakeRecovery.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <vector>

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSystemTrayIcon>

class QAction;
class QMenu;
class QSessionManager;

#include <functional>
#include <memory>

namespace vantrel {

class CameraBubble;
class EditorWindowController;
class RecordingToolbar;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // The address "Vantrel Help" opens.
    static constexpr const char* helpURL = "https://vantrel.app/docs";
    static QString presetTitle(Theme::Preset preset);

    // The launch order: fonts, look, menus, hooks, the recording store's
    // callbacks, the camera bubble, a credits refresh, the tray icon, the
    // setting and theme observers, the home window, and the recovery of takes
    // cut short by a crash, as a background job that a quit stops: their
    // recordings join the list when it ends.
    void applicationDidFinishLaunching();
    // True from launch until the recovery of takes cut short has ended.
    bool recovering() const { return recovering_; }
    // After every change of the recording phase.
    void phaseChanged(const RecorderStore::Phase& phase);
    // Quit from a menu, the tray, a key or the window system: asks about the
    // running exports and about each editor's edit that cannot be written;
    // once every answer allows it, cancels the exports, closes the editors,
    // lets a running take finish (bounded) and ends the event loop. Keep
    // Exporting or Cancel leaves everything as it was; a later quit asks again.
    void requestQuit();
    // Whether a quit waits on an answer.
    bool quitPending() const { return quitPending_; }
    // The session is ending (a logout): edits are written; what still needs
    // an answer is asked as a quit asks, when `mayAsk()` (called only then)
    // says the session lets Vantrel ask. True lets the session end: after
    // answers that allowed it Vantrel has quit, otherwise it quits when the
    // session ends it. False (a Keep Exporting or Cancel) holds it back.
    bool sessionMayEnd(const std::function<bool()>& mayAsk);
    // The last moment before the process ends: no take is left unfinished.
    void applicationWillTerminate();
    // The last visible window was closed.
    void lastWindowClosed();
    // Vantrel was launched again: the home window comes forward, unless a
    // take is running.
    void reopen();

    // Opens a recording in its editor window (or brings that window forward)
    // and gives a new window its menu bar, whose Export, Show Recording, Undo
    // and Redo act on that window.
    EditorWindowController* openEditor(const Session& session);

    // ---- Menu actions ----
    void newRecording();
    void showHome();
    void toggleRecording();
    void markZoom();
    void showSettings();
    void openRecording();
    void openRecordingPath(const QString& path);
    void openRecent(const QString& path);
    void chooseTheme(const QString& raw);
    void openHelp();
    void showAbout();
    // Fills the "Open Recent" submenu from the library.
    void fillRecentMenu(QMenu* menu);
    // Brings an item's title and check mark up to date.
    void validate(QAction* action);

    // ---- Tray icon ----
    QSystemTrayIcon* statusItem() const { return statusItem_; }
    void installStatusItem();
    void removeStatusItem();
    void updateStatusItem();
    void fillStatusMenu(QMenu* menu);
    // The tray tooltip and the time line of its menu, while recording.
    static QString elapsedTitle(double elapsed);

    // The recording toolbar the shell shows during takes (none when a test set its own hooks).
    RecordingToolbar* recordingToolbar() const { return toolbar_.get(); }
    // The windows hidden for the running take.
    const std::vector<QPointer<QWidget>>& hiddenForRecording() const { return hidden_; }
    // The last open panel and alert made (for tests and screen readers).
    QFileDialog* openPanel() const { return openPanel_; }
    QMessageBox* lastAlert() const { return alert_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Every answer allowed the quit and the editors closed: no window opens
    // any more (before the quit waits for a running take).
    void quitBegan();
    // A quit was asked for and the take (if any) is finished.
    void quitReady();
    // The recovery of takes cut short has ended, and the library lists them.
    void recoveryEnded();

private:
    void connectEditorWindows();
    void connectRecordingWindows();
    void finishedTake(const Session& session);
    void startRecovery();
    void endRecovery(const TakeRecovery::Report& report);
    void stopRecovery();
    void applyStatusSetting();
    void quitWhenAllowed(bool exportsAnswered);
    void askBeforeQuitting(std::function<void(bool allowed)> answered, bool exportsAnswered = false);
    void askNextQuestion();
    void askAboutExports();
    void quitAnswered(bool allowed);
    // Closes the editors and ends the event loop; false, with nothing more
    // done, when an editor did not close (its closing write failed after the
    // questions had written the edit fine) or a quit's question is open.
    bool closeEditorsAndQuit();
    void commitData(QSessionManager& manager);
    void waitForKeyring();
    RecorderStore& recorder() const;

    std::unique_ptr<CameraBubble> bubble_;
    std::unique_ptr<RecordingToolbar> toolbar_;
    QPointer<QSystemTrayIcon> statusItem_;
    QPointer<QMenu> statusMenu_;
    TaskHandle statusTimer_;
    bool statusShowsTime_ = false;
    std::vector<QPointer<QWidget>> hidden_;
    QPointer<QFileDialog> openPanel_;
    QPointer<QMessageBox> alert_;
    bool quitPending_ = false;  // a quit's question is open
    bool quitting_ = false;     // every answer allowed the quit: nothing comes back, no editor opens
    // What the open quit has been told so far, and who waits for its answer.
    bool exportsAnswered_ = false;
    std::vector<QPointer<EditorWindowController>> dropUnsaved_;
    // The editor whose closing write failed: the next question asks about it
    // without writing first.
    QPointer<EditorWindowController> closeFailed_;
    std::vector<std::function<void(bool allowed)>> whenAnswered_;
    struct Recovery;
    std::shared_ptr<Recovery> recovery_;
    bool recovering_ = false;
};

}  // namespace vantrel
