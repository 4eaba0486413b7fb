#pragma once
// The recordings the home window shows, newest first. One shared instance,
// used on the main thread.
#include "Model/Session.h"

#include <QObject>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vantrel {

class Library : public QObject {
    Q_OBJECT
public:
    // Every list the library shows is at most this long.
    static constexpr int recentLimit = 500;

    // Made on first use, which lists the recordings root at once.
    static Library& shared();

    const std::vector<Session>& sessions() const { return sessions_; }
    void setSessions(std::vector<Session> sessions);
    // What a recording says beside its own data, by folder, for this run: a
    // take cut short whose paused parts could not all be joined says so.
    const std::string* note(const std::filesystem::path& folder) const;
    void setNotes(std::map<std::filesystem::path, std::string> notes);
    // sessions = Session::listRecent(recentLimit).
    void reload();

    // Asks the system to move the recording folder to the Trash, then reloads
    // the list on the main thread, whether the move worked or not.
    void moveToTrash(const Session& session);

signals:
    void sessionsChanged();

private:
    Library();
    std::vector<Session> sessions_;
    std::map<std::filesystem::path, std::string> notes_;
};

}  // namespace vantrel
