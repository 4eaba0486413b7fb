/*
 * Sends every name through one shared Qt signal; each observer's connection compares the name and
 * ignores the others.
 */
#include "Platform/Core/NotificationCenter.h"

namespace vantrel {

NotificationCenter& NotificationCenter::shared() {
    // Never deleted, so it outlasts the destructors of static objects.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

void NotificationCenter::post(const QString& name) { emit posted(name); }

QMetaObject::Connection NotificationCenter::observe(const QString& name, QObject* context,
                                                    std::function<void()> handler) {
    return connect(this, &NotificationCenter::posted, context, [name, handler = std::move(handler)](const QString& n) {
        if (n == name) handler();
    });
}

}  // namespace vantrel
