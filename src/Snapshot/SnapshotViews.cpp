/*
 * Builds the views that the scenes draw. The home, settings and toolbar views take their parts
 * from the current ShellServices, which must therefore be set up before the first call; the two
 * editors work on the store they are given and share one set of do-nothing actions.
 */
#include "Snapshot/SnapshotViews.h"

#include "App/ShellServices.h"
#include "Design/Theme.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Views/EditorRootView.h"
#include "Home/HomeView.h"
#include "Home/NewRecordingCard.h"
#include "Platform/Core/Scheduler.h"
#include "Recording/Windows/RecordingToolbar.h"
#include "Settings/RecordingSettingsCard.h"
#include "Settings/SettingsView.h"
#include "Snapshot/SnapshotServices.h"

#include <QtWidgets/QWidget>

namespace vantrel::SnapshotViews {

std::unique_ptr<QWidget> home() {
    const ShellServices& s = ShellServices::current();
    // The recorder is dereferenced here and in the two functions below, so the current services
    // must hold one.
    return std::make_unique<HomeView>(
        HomeView::Parts{s.library, s.probe, s.scheduler, new NewRecordingCard(*s.recorder)});
}

std::unique_ptr<QWidget> settings() {
    const ShellServices& s = ShellServices::current();
    return std::make_unique<SettingsView>(SettingsView::Parts{&Theme::shared(), s.settings, s.account,
                                                              new RecordingSettingsCard(*s.recorder, *s.settings)});
}

std::unique_ptr<QWidget> recordingToolbar() {
    const ShellServices& s = ShellServices::current();
    return std::make_unique<RecordingToolbarView>(*s.recorder, *s.scheduler);
}

namespace {

// Nothing leaves the picture: no window to close, no export panel, no file
// manager. The AI edit panel shows the run's own account.
template <typename Actions>
Actions stillActions(EditorStore& store, bool snapshot) {
    // A template because each editor declares its own Actions type; both must have the same member
    // names.
    Actions actions;
    actions.onBack = [] {};
    actions.onExport = [] {};
    // Keeps a reference to the store, so the store must outlive the view that holds these actions.
    actions.panels = [&store](EditorTool tool) {
        return makeInspectorPanel(tool, PanelContext{store, [] {}, &SnapshotHarness::account()});
    };
    actions.reveal = [](const std::filesystem::path&) {};
    actions.open = [](const std::filesystem::path&) {};
    actions.stillPreview = snapshot;
    return actions;
}

}  // namespace

std::unique_ptr<QWidget> classicEditor(EditorStore& store, bool snapshot) {
    return std::make_unique<EditorRootView>(store, stillActions<EditorRootView::Actions>(store, snapshot));
}

std::unique_ptr<QWidget> studioEditor(EditorStore& store, bool snapshot) {
    return std::make_unique<StudioEditorView>(store, stillActions<StudioEditorView::Actions>(store, snapshot));
}

}  // namespace vantrel::SnapshotViews
