#pragma once
// The recordings the home window shows, newest first. One shared instance,
// used on the main thread.
#include "Model/Session.h"

#include <QObject>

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
};

}  // namespace vantrel
