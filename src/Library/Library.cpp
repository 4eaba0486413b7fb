#include "Library/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPointer>
#include <QString>
#include <QThreadPool>

namespace vantrel {

namespace {

// Same recordings in the same order with the same documents and dates.
bool sameList(const std::vector<Session>& a, const std::vector<Session>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id() != b[i].id() || a[i].date != b[i].date || !(a[i].meta == b[i].meta)) return false;
    return true;
}

// QFile::moveToTrash falls back to the Trash in the user's data folder; when
// that Trash cannot be made (no data folder yet, or something else in its
// place) it moves the item into "files" below the process's current folder
// and reports success. So the Trash is made first, and a move that still
// lands somewhere relative is put back and counts as failed.
bool moveFolderToTrash(const QString& folder) {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty()) return false;
    const QString trash = dataHome + QStringLiteral("/Trash");
    if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
        return false;
    QString where;
    if (!QFile::moveToTrash(folder, &where)) return false;
    if (QDir::isRelativePath(where)) {
        const QFileInfo moved(where);
        QFile::remove(
            moved.dir().filePath(QStringLiteral("../info/") + moved.fileName() + QStringLiteral(".trashinfo")));
        QDir().rename(where, folder);
        return false;
    }
    return true;
}

}  // namespace

Library::Library() : sessions_(Session::listRecent(recentLimit)) {}

Library& Library::shared() {
    static Library* instance = new Library;  // lives as long as the process
    return *instance;
}

const std::string* Library::note(const std::filesystem::path& folder) const {
    auto it = notes_.find(folder);
    return it == notes_.end() ? nullptr : &it->second;
}

void Library::setNotes(std::map<std::filesystem::path, std::string> notes) {
    if (notes == notes_) return;
    notes_ = std::move(notes);
    emit sessionsChanged();
}

void Library::setSessions(std::vector<Session> sessions) {
    if (sameList(sessions, sessions_)) return;
    sessions_ = std::move(sessions);
    emit sessionsChanged();
}

void Library::reload() { setSessions(Session::listRecent(recentLimit)); }

void Library::moveToTrash(const Session& session) {
    const QString folder = QString::fromStdString(session.directory.string());
    QPointer<Library> self(this);
    // Moving a large folder can take a while when the Trash is elsewhere; the
    // list is reloaded on the main thread afterwards, success or not.
    QThreadPool::globalInstance()->start([folder, self] {
        moveFolderToTrash(folder);
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self] {
                    if (self) self->reload();
                },
                Qt::QueuedConnection);
    });
}

}  // namespace vantrel
