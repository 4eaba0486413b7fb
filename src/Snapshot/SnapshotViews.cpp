#include "Snapshot/SnapshotViews.h"

#include "App/ShellServices.h"
#include "Design/Theme.h"
#include "Home/HomeView.h"
#include "Home/NewRecordingCard.h"
#include "Platform/Core/Scheduler.h"
#include "Recording/Windows/RecordingToolbar.h"
#include "Settings/RecordingSettingsCard.h"
#include "Settings/SettingsView.h"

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

// The editor's root views hang under the editor window's library, which this
// build does not have yet.
std::unique_ptr<QWidget> classicEditor(EditorStore&, bool) { return nullptr; }
std::unique_ptr<QWidget> studioEditor(EditorStore&, bool) { return nullptr; }

}  // namespace vantrel::SnapshotViews
