#include "Snapshot/SnapshotViews.h"

#include "App/ShellServices.h"
#include "Design/Theme.h"
#include "Editor/EditorStore.h"
#include "Editor/Inspector/PanelFactory.h"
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

std::unique_ptr<QWidget> classicEditor(EditorStore& store, bool snapshot) {
    // As the editor window builds it, but nothing here leaves the picture: no
    // window to close, no export panel, no file manager.
    EditorRootView::Actions actions;
    actions.onBack = [] {};
    actions.onExport = [] {};
    actions.panels = [&store](EditorTool tool) {
        return makeInspectorPanel(tool, PanelContext{store, [] {}, &SnapshotHarness::account()});
    };
    actions.reveal = [](const std::filesystem::path&) {};
    actions.open = [](const std::filesystem::path&) {};
    actions.stillPreview = snapshot;
    return std::make_unique<EditorRootView>(store, std::move(actions));
}

// The Studio editor's root is not part of this build yet.
std::unique_ptr<QWidget> studioEditor(EditorStore&, bool) { return nullptr; }

}  // namespace vantrel::SnapshotViews
