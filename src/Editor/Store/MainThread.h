#pragma once
// Work that finishes on another thread hands its result to the main thread
// with this; the function runs there from the event loop. It must check its
// own guard (a QPointer) before touching a store, which may be gone by then.
#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <utility>

namespace vantrel {

template <class Function>
void postToMain(Function&& function) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::forward<Function>(function), Qt::QueuedConnection);
}

}  // namespace vantrel
