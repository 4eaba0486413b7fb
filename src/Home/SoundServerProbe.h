#pragma once
// Whether a sound server answers, for the home window's sound rows. A desktop
// without one (PulseAudio ended, or never started) records no microphone and no
// system audio, whatever those rows are set to. Asking costs one short
// connection on a thread of its own, so a server that hangs never stalls the
// window; the answer comes back on the main thread. The application waits for
// that thread before it goes.
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace vantrel {

class SoundServerProbe : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool reached = false;
        QString error;  // why not, when not
        bool operator==(const Result&) const = default;
    };

    explicit SoundServerProbe(QObject* parent = nullptr);

    // The shared probe of the application.
    static SoundServerProbe& shared();

    // The last answer; none before the first one.
    const std::optional<Result>& result() const { return result_; }
    // Whether the last answer says no server answered.
    bool unreachable() const { return result_ && !result_->reached; }
    // Asks again unless an answer is on its way; resultChanged follows when
    // the answer differs from the last one.
    void check();
    // How many checks finished.
    int completed() const { return completed_; }

signals:
    void resultChanged();
    void finished();

private:
    void finish(Result result);

    std::optional<Result> result_;
    bool running_ = false;
    int completed_ = 0;
};

}  // namespace vantrel
