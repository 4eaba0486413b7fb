#include "Home/SoundServerProbe.h"

#include "Platform/Audio/SoundServer.h"
#include "Platform/Core/BackgroundJobs.h"
#include "Platform/Core/MainThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace vantrel {

namespace {
// A server that has not answered by then counts as not there.
constexpr double kAnswerLimit = 3;
}  // namespace

SoundServerProbe::SoundServerProbe(QObject* parent) : QObject(parent) {}

SoundServerProbe& SoundServerProbe::shared() {
    static auto* probe = new SoundServerProbe(QCoreApplication::instance());
    return *probe;
}

void SoundServerProbe::check() {
    if (running_) return;
    QPointer<SoundServerProbe> self(this);
    // The application waits for the question at its end, and stops it early.
    running_ = BackgroundJobs::start([self](const BackgroundJobs::Stopped& stopped) {
        const SoundServer::Answer answer = SoundServer::reach(kAnswerLimit, stopped);
        if (stopped()) return;
        runOnMainThread([self, answer] {
            if (self) self->finish({answer.reached, QString::fromStdString(answer.error)});
        });
    });
}

void SoundServerProbe::finish(Result result) {
    running_ = false;
    ++completed_;
    const bool changed = result_ != result;
    result_ = std::move(result);
    if (changed) emit resultChanged();
    emit finished();
}

}  // namespace vantrel
