#pragma once
// Application-wide announcements by name ("VantrelThemeChanged",
// "VantrelStatusItemChanged"). Observers run on the thread of their context
// object; posting from another thread is delivered through its event loop.
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

namespace vantrel {

namespace Notifications {
inline constexpr const char* themeChanged = "VantrelThemeChanged";
inline constexpr const char* statusItemChanged = "VantrelStatusItemChanged";
// The launch's look at takes cut short has ended: it may have finished side
// files and rewritten the documents of recordings that are open.
inline constexpr const char* recordingsRecovered = "VantrelRecordingsRecovered";
}  // namespace Notifications

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared();

    void post(const QString& name);

    // Calls `handler` for every post of `name` until `context` is destroyed or
    // the returned connection is disconnected.
    QMetaObject::Connection observe(const QString& name, QObject* context, std::function<void()> handler);

signals:
    void posted(const QString& name);
};

}  // namespace vantrel
