#pragma once
// The window of one open recording. Each recording folder has at most one:
// opening a folder that is already open brings its window to the front. The
// controller owns the window's editor store and the editor's views over it,
// picks the layout from "editorLayout" when the window is made, runs the
// export panel, and asks before closing while an export runs or while the
// edit cannot be saved. While a sheet is up over the editor, the window's
// commands that change the project or start work (Undo, Redo, Export, and on
// its menu bar Start Recording and Open Recording) wait, as under a modal
// dialog; closing the window still asks as ever.
//
// The application shell fills `hooks()` at launch (the home window, the
// recorder's phase, the services a store opens with) and opens editors with
// `show(session)`.
#include "Editor/Store/EditorServices.h"
#include "Model/Session.h"
#include "Recording/RecorderStore.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <functional>
#include <vector>

class QFileDialog;
class QMessageBox;

namespace vantrel {

class EditorRootView;
class StudioEditorView;
class EditorStore;
class PreviewView;

class EditorWindowController : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The home window: shown after the last editor closed while no take
        // runs, ordered out when a new editor opens.
        std::function<void()> showHome, orderOutHome;
        // The recorder's phase; empty: RecorderStore::shared().
        std::function<RecorderStore::Phase()> recorderPhase;
        // What each new store opens with; empty: the real player and sound,
        // speech, AI edit and account.
        std::function<EditorServices()> services;
        // Selects a file in the file manager; empty: opens its folder.
        std::function<void(const std::filesystem::path&)> reveal;
        // Opens a file in its application; empty: the desktop's default one.
        std::function<void(const std::filesystem::path&)> open;
        // The settings store "editorLayout" is read from; null: the shared one.
        SettingsStore* settings = nullptr;
    };
    static Hooks& hooks();

    // Opens the editor of a recording, or brings its open window forward.
    static EditorWindowController* show(const Session& session);
    // Pauses every open editor (a take begins).
    static void pauseAll();
    // Whether any open editor is exporting (quit asks first then).
    static bool anyExporting();
    // The open editors, in order of opening.
    static const std::vector<EditorWindowController*>& openEditors();
    // Destroys every editor, open or closed and still waiting to be deleted,
    // and with each its preview worker, decoders, sound and project writer
    // (an open editor's pending save is written first). The end of a program
    // that opened editors calls it before the application object goes: after
    // the last turn of the event loop, nothing else deletes a closed editor.
    static void endAll();
    // The editor whose window is active, if any.
    static EditorWindowController* keyEditor();
    // Idle and failed phases are at rest; every other phase is a running take.
    static bool isAtRest(const RecorderStore::Phase& phase);

    ~EditorWindowController() override;

    EditorStore& store() { return *store_; }
    // The editor's views: the classic root or the Studio one, whichever the
    // window shows; the live preview on its stage or canvas.
    QWidget& content();
    EditorRootView& root() { return *root_; }
    StudioEditorView& studio() { return *studioRoot_; }
    PreviewView& preview();
    bool isStudio() const { return studio_; }

    // Whether a sheet is up over the editor (one that is leaving no longer counts).
    bool sheetUp() const;
    // Whether the window's commands can act now: none while a sheet is up;
    // Undo and Redo while the store has a step to take, Export while no
    // export runs and no save panel shows.
    bool canUndo() const;
    bool canRedo() const;
    bool canExport() const;

    // The export command: pauses and offers a save panel for the project's
    // format; nothing while it cannot export. An edit the store refuses to
    // export (every clip deleted) gets no panel: the export sheet tells why.
    void exportVideo();
    // Selects the recording's screen video in the file manager.
    void revealRecording();
    // The Edit menu's Undo and Redo: through the Studio root when it shows,
    // else straight to the store; nothing while they cannot act.
    void undo();
    void redo();
    // Selects a file in the file manager, or opens it, through the hooks.
    static void reveal(const std::filesystem::path& file);
    static void open(const std::filesystem::path& file);

    // The answer to the question about an edit that cannot be written.
    enum class UnsavedAnswer { saveAgain, closeWithoutSaving, keep };
    // Asks about the edit that cannot be written, with the reason of the last
    // write, and acts on nothing: `answered` gets the button chosen, or `keep`
    // when the question was dismissed. A question of the window still open
    // gives way to it.
    void askAboutUnsavedEdit(std::function<void(UnsavedAnswer)> answered);
    // Closes the window without asking again, as a quit whose every question
    // was answered does: the edit is written, then a running export is
    // cancelled. An edit that cannot be written is dropped only when
    // `dropUnsaved`; otherwise nothing changes and the answer is false (the
    // write may fail after the quit's questions had written it fine).
    bool closeForQuit(bool dropUnsaved);

    // The open export panel and closing question, if any (tests).
    QFileDialog* exportPanel() const;
    QMessageBox* closeQuestion() const;

    static constexpr const char* keepExporting = "Keep Exporting";
    static constexpr const char* cancelAndClose = "Cancel Export & Close";
    static constexpr const char* notSavedTitle = "This edit isn't saved";
    static constexpr const char* saveAgain = "Save again";
    static constexpr const char* closeWithoutSaving = "Close without saving";

signals:
    // What sheetUp(), canUndo(), canRedo() or canExport() answer may have changed.
    void commandsChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit EditorWindowController(const Session& session);
    void bringForward();
    void applyStyle();
    void buildContent();
    void windowWillClose();
    void askBeforeClosing();
    void askBeforeDiscarding();
    void closeCancellingExport();

    std::unique_ptr<EditorStore> store_;
    bool studio_ = false;
    bool closing_ = false;         // the close was confirmed
    bool discardUnsaved_ = false;  // closing without the edit that could not be saved was confirmed
    EditorRootView* root_ = nullptr;
    StudioEditorView* studioRoot_ = nullptr;
    QPointer<QFileDialog> exportPanel_;
    QPointer<QMessageBox> closeQuestion_;
};

}  // namespace vantrel
