/*
 * Finds out whether the screen can be recorded, with local checks first: the session's kind, the
 * program file, DISPLAY, and only then a question to the display in a background job. Early
 * failures go straight to finish(). Otherwise the job and a timer both end in the same deliver
 * function, where running_ and generation_ let only the first answer through.
 */
#include "Home/CaptureProbe.h"

#include "Platform/Core/BackgroundJobs.h"
#include "Platform/Core/DesktopSession.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Desktop/DisplayCapabilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <chrono>

namespace vantrel {

namespace {
// A display that has not answered by then counts as not reached.
constexpr int kAnswerLimitMs = 8000;
}  // namespace

CaptureProbe::CaptureProbe(QObject* parent) : QObject(parent) {}

CaptureProbe::~CaptureProbe() = default;

CaptureProbe& CaptureProbe::shared() {
    // The application object is the parent and deletes the probe, so the first call has to come
    // after that object exists.
    static auto* probe = new CaptureProbe(QCoreApplication::instance());
    return *probe;
}

QString CaptureProbe::programPath(const QProcessEnvironment& env) {
    const QString fromEnv = env.value(QStringLiteral("VANTREL_RECORDER"));
    if (!fromEnv.isEmpty()) return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vantrel-recorder"));
}

void CaptureProbe::check() {
    if (running_) return;
    const QProcessEnvironment env = env_.value_or(QProcessEnvironment::systemEnvironment());
    if (const DesktopSession session = DesktopSession::of(env); session.isWayland()) {
        finish({.problem = Problem::wayland, .error = session.waylandText()});
        return;
    }
    const QString program = programPath(env);
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable()) {
        finish({.problem = Problem::missingProgram, .error = program});
        return;
    }
    const QString display = env.value(QStringLiteral("DISPLAY"));
    if (display.isEmpty()) {
        finish({.problem = Problem::noDisplay, .error = QStringLiteral("DISPLAY is not set")});
        return;
    }

    running_ = true;
    // Numbers the question so that leftovers of an earlier one cannot end it. If check 1 is
    // answered after 1 s and check 2 starts at 3 s, the timer of check 1 fires at 8 s, finds
    // generation 2 and returns.
    const int generation = ++generation_;
    QPointer<CaptureProbe> self(this);
    auto deliver = [self, generation, display](const DisplayCapabilities& caps) {
        if (!self || self->generation_ != generation || !self->running_) return;
        self->running_ = false;
        Result r;
        if (!caps.reached) {
            r.problem = Problem::noDisplay;
            r.error = display + QStringLiteral(": ") + QString::fromStdString(caps.error);
        } else {
            r.screen = caps.sharedMemory && caps.cursor;
            r.clicks = caps.inputEvents;
        }
        self->finish(r);
    };
    // Asked on a thread of its own: a display that is slow to answer never
    // holds the window. The question is given up once it is past its time or
    // the application ends, so a display that never answers holds no quit.
    const bool started =
        BackgroundJobs::start([deliver, name = display.toStdString()](const BackgroundJobs::Stopped& stopped) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerLimitMs);
            const DisplayCapabilities caps =
                DisplayCapabilities::of(name, [&] { return stopped() || std::chrono::steady_clock::now() > limit; });
            // deliver changes the probe's fields and emits signals, so it is posted to the main
            // thread; a stopped job posts nothing.
            if (!stopped()) runOnMainThread([deliver, caps] { deliver(caps); });
        });
    if (!started) {
        running_ = false;
        return;
    }
    // Ends the check even if the job has not come back by the limit. After a normal answer
    // running_ is already false and deliver returns at once.
    QTimer::singleShot(kAnswerLimitMs, this, [deliver] {
        DisplayCapabilities silent;
        silent.error = DisplayCapabilities::abandonedError;
        deliver(silent);
    });
}

void CaptureProbe::finish(Result result) {
    // Count and result are stored before the signals, so a slot sees the new answer. The first
    // answer differs from the empty optional, so it emits resultChanged too.
    ++completed_;
    const bool changed = result_ != result;
    result_ = std::move(result);
    if (changed) emit resultChanged();
    emit finished();
}

}  // namespace vantrel
