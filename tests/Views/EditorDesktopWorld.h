#pragma once
// What the editor's desktop tests share: editor windows opened through their
// controller in the layout asked for, on a virtual clock and with settings of
// their own; Tab walks through XTest to the control wanted; afterwards every editor still open is closed, a running export
// cancelled first, and the controller's hooks put back.
#include "Editor/EditorTestSupport.h"
#include "Editor/Window/EditorWindowController.h"
#include "Export/Exporter.h"
#include "Support/Desktop.h"

#include <QtWidgets/QApplication>

namespace vantrel::test {

struct EditorDesktopWorld {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};

    // `layout` is "classic" or "studio".
    void openEditorsIn(const QString& layout) {
        auto& h = EditorWindowController::hooks();
        h = {};
        h.services = [this] { return playerServices(clock, prefs); };
        h.settings = &prefs;
        prefs.setValue("editorLayout", layout);
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // Presses `keys` and waits for the focus to move.
    static void move(const char* keys) {
        QWidget* before = focus();
        desktop()->press(keys);
        waitUntil([&] { return focus() != before; }, 2);
    }
    // Tab until `wanted` holds for the focused widget, at most once round the window.
    template <class Wanted>
    static QWidget* tabTo(Wanted wanted) {
        for (int i = 0; i < 200 && !wanted(focus()); ++i) move("Tab");
        return wanted(focus()) ? focus() : nullptr;
    }
    static void closeEditors() {
        for (auto* c : std::vector(EditorWindowController::openEditors())) {
            if (auto e = c->store().exporter()) e->cancelled = true;
            waitUntil([&] { return !c->store().exporting(); }, 60);
            delete c;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settleFor(0.1);
        EditorWindowController::hooks() = {};
    }
};

}  // namespace vantrel::test
