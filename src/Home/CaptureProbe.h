#pragma once
// What this computer lets Vantrel record, asked by the application itself:
// the capture program must be there, the X display must answer, its
// shared-memory and cursor extensions make screen recording possible and
// XInput2 makes clicks visible. A Wayland session is refused before the
// display is asked: its X server (XWayland, when there is one) answers, but
// shows only X programs' windows, so a take would record black. Asking
// costs one short connection to the display, from a child process on a thread
// of its own, so a display that does not answer never stalls the window, nor
// the quit.
#include <QtCore/QObject>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

#include <optional>

namespace vantrel {

class CaptureProbe : public QObject {
    Q_OBJECT
public:
    // What stands in the way, when something does.
    enum class Problem {
        none,
        wayland,         // a Wayland session, with XWayland or without X
        missingProgram,  // the capture program is not where Vantrel looks
        noDisplay,       // the X display does not answer
    };

    struct Result {
        bool screen = false;  // frames and the cursor can be grabbed
        bool clicks = false;  // clicks and keys can be watched
        Problem problem = Problem::none;
        QString error;  // the details of the problem: the path, the display, the reason;
                        // for Wayland what the user reads
        bool operator==(const Result&) const = default;
    };

    explicit CaptureProbe(QObject* parent = nullptr);
    ~CaptureProbe() override;

    // The shared probe of the application.
    static CaptureProbe& shared();

    // The capture program: $VANTREL_RECORDER when set, else "vantrel-recorder"
    // next to this program.
    static QString programPath(const QProcessEnvironment& env);
    // The environment the probe reads (the session's kind, DISPLAY,
    // VANTREL_RECORDER); without one, the process's own as it is at each check.
    void setEnvironment(QProcessEnvironment env) { env_ = std::move(env); }

    // The last answer; none before the first one.
    const std::optional<Result>& result() const { return result_; }
    // Asks again unless an answer is on its way; resultChanged follows when
    // the answer differs from the last one.
    void check();
    bool running() const { return running_; }
    // How many checks finished.
    int completed() const { return completed_; }

signals:
    void resultChanged();
    void finished();

private:
    void finish(Result result);

    std::optional<QProcessEnvironment> env_;
    std::optional<Result> result_;
    bool running_ = false;
    int generation_ = 0;
    int completed_ = 0;
};

}  // namespace vantrel
