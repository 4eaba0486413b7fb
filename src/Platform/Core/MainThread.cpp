#include "Platform/Core/MainThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

namespace vantrel {

void runOnMainThread(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // the application is gone: nobody is left to tell
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace vantrel
