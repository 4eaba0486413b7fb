#pragma once
// One Vantrel per user and X display: a later launch hands over to the copy
// that runs (which then shows its home window, as reopening an application
// does) and ends, through a local socket in the user's runtime folder. The
// hand-over counts only once the running copy has answered it: a copy that
// is quitting has stopped listening, and one whose socket is still there but
// does not answer is taken over, so a launch always ends in a window.
#include <QtCore/QObject>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

class QLocalServer;

namespace vantrel {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket of this user's copy on the display `env` names.
    static QString socketPath(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

    explicit SingleInstance(QString path = socketPath(), QObject* parent = nullptr);

    // True when this process is the copy that runs: it answers later launches
    // from now on. False when a running copy took the hand-over; this process
    // then has nothing more to do.
    bool claim();
    // Later launches are no longer answered: they start on their own. A
    // quitting copy calls it before it waits for anything. The socket of a
    // copy that took this one's place stays.
    void stopListening();
    // Whether this copy answers later launches.
    bool listening() const;

signals:
    // A later launch asked this copy to come forward.
    void reopenRequested();

private:
    void answer();

    QString path_;
    QLocalServer* server_ = nullptr;
    // The socket file this copy listens on, to tell it from a later copy's.
    unsigned long long device_ = 0, inode_ = 0;
};

}  // namespace vantrel
