#pragma once
// What this computer lets Vantrel record, as the capture program sees it: it
// runs `vantrel-recorder --probe` and reads its one line. The X server's
// shared-memory and cursor extensions make screen recording possible,
// XInput2 makes clicks visible, and a sound server gives the microphone. A
// Wayland session without an X server has none of them.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

#include <optional>

class QProcess;

namespace vantrel {

class CaptureProbe : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool screen = false;       // frames and the cursor can be grabbed
        bool clicks = false;       // clicks and keys can be watched
        bool microphone = false;   // a sound server answers
        bool waylandOnly = false;  // a Wayland session without an X server
        QString error;             // why the display could not be asked, when known
        bool operator==(const Result&) const = default;
    };

    explicit CaptureProbe(QObject* parent = nullptr);
    ~CaptureProbe() override;

    // The shared probe of the application.
    static CaptureProbe& shared();

    // The capture program: $VANTREL_RECORDER when set, else "vantrel-recorder"
    // next to this program.
    static QString programPath(const QProcessEnvironment& env);
    // The environment the probe reads and runs the program in; without one,
    // the process's own as it is at each check.
    void setEnvironment(QProcessEnvironment env) { env_ = std::move(env); }
    // Reads the probe program's output; nothing when it holds no probe line.
    static std::optional<Result> parse(const QByteArray& output);
    // True for a session that has Wayland and no X display.
    static bool waylandWithoutX(const QProcessEnvironment& env);

    // The last answer; none before the first one.
    const std::optional<Result>& result() const { return result_; }
    // Starts a probe unless one is already running; resultChanged follows
    // when the answer differs from the last one.
    void check();
    bool running() const { return bool(process_); }
    // How many probes finished.
    int completed() const { return completed_; }

signals:
    void resultChanged();
    void finished();

private:
    void finish(Result result);

    std::optional<QProcessEnvironment> env_;
    std::optional<Result> result_;
    QPointer<QProcess> process_;
    int completed_ = 0;
};

}  // namespace vantrel
