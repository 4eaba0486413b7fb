// Linked into every test program that can open editor windows. After the last
// test, while the application object still exists, every editor ends: the
// open ones and the ones closed and waiting for a deletion that no turn of the
// event loop will run any more. With each go its preview worker, decoders,
// sound and project writer; then the work left on the thread pool ends. What
// is still running when the application object goes (a worker painting) would
// crash the process after its tests passed.
#include "Editor/Window/EditorWindowController.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

namespace {

class EditorTeardown : public ::testing::Environment {
public:
    void TearDown() override {
        if (!QCoreApplication::instance()) return;
        vantrel::EditorWindowController::endAll();
        QThreadPool::globalInstance()->waitForDone();
    }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new EditorTeardown);

}  // namespace
