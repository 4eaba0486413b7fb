#pragma once
// One Vantrel per user and X display: a later launch hands over to the copy
// that runs (which then shows its home window, as reopening an application
// does) and ends, through a local socket in the user's runtime folder.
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

signals:
    // A later launch asked this copy to come forward.
    void reopenRequested();

private:
    void answer();

    QString path_;
    QLocalServer* server_ = nullptr;
};

}  // namespace vantrel
