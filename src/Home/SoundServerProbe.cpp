#include "Home/SoundServerProbe.h"

#include "Platform/Audio/SoundServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <thread>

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
    running_ = true;
    QPointer<SoundServerProbe> self(this);
    std::thread([self] {
        const SoundServer::Answer answer = SoundServer::reach(kAnswerLimit);
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self, answer] {
                    if (self) self->finish({answer.reached, QString::fromStdString(answer.error)});
                },
                Qt::QueuedConnection);
    }).detach();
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
