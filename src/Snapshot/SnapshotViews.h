#pragma once
// The windows snapshot mode pictures, made the way their own windows make
// them but over the run's stores.
#include <memory>

class QWidget;

namespace vantrel {

class EditorStore;

namespace SnapshotViews {

// The home window's content over the shared library, probe and recording store.
std::unique_ptr<QWidget> home();
// The settings window's content, 640 points wide.
std::unique_ptr<QWidget> settings();
// The floating recording toolbar over the shared recording store.
std::unique_ptr<QWidget> recordingToolbar();

// The classic editor's root view over `store`, its preview showing still
// frames (`snapshot`) or playing live.
std::unique_ptr<QWidget> classicEditor(EditorStore& store, bool snapshot = true);
// The Studio editor's root view, the same way.
std::unique_ptr<QWidget> studioEditor(EditorStore& store, bool snapshot = true);

}  // namespace SnapshotViews
}  // namespace vantrel
