// The editor as a user has it open, live preview and all, played while its
// window is resized: resident memory must not grow without bound.
#include "Editor/Store/EditorStore.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotServices.h"
#include "Snapshot/SnapshotSteps.h"
#include "Snapshot/SnapshotText.h"
#include "Snapshot/SnapshotViews.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <chrono>

namespace vantrel::SnapshotHarness {

void checkLiveEditorMemory(const Session& session) {
    using SnapshotText::format;
    const double before = residentMB();
    auto store = std::make_unique<EditorStore>(session, editorServices());
    auto root = SnapshotViews::studioEditor(*store, false);
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root.release());
    window->setGeometry(0, 0, 1440, 900);
    window->show();
    window->activateWindow();

    waitUntil([&] { return store->pathsReady() && !store->thumbnails().empty(); }, 10);
    store->play();
    double peak = before;
    for (int i = 0; i < 12; ++i) {
        hold(0.25);
        window->resize(1200 + 20 * i, 760 + 10 * i);
        peak = std::max(peak, residentMB());
    }
    store->pause();
    window->hide();
    window.reset();  // the view goes before the store it shows
    store.reset();
    hold(2);
    const double after = residentMB();
    log(format("live editor: rss %.0f MB before, %.0f MB peak while playing + resizing, %.0f MB after close", before,
               peak, after));
    if (peak - before > 900) fail(format("live editor grew %.0f MB", peak - before));
}

}  // namespace vantrel::SnapshotHarness
