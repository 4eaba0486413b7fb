#include "Platform/Core/RealtimePriority.h"

#include "Platform/Base/SerialQueue.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantrel::RealtimePriority {

namespace {

const QString kService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
constexpr int kServiceTimeoutMs = 500;

// Threads raised by the service, for the signal handler below: plain atomics,
// as a handler may touch nothing else.
std::array<std::atomic<pid_t>, 16> serviceRaised{};

void toNormal(pid_t tid) {
    sched_param param{};
    param.sched_priority = 0;
    sched_setscheduler(tid, SCHED_OTHER, &param);
}

// The kernel's warning that a thread raised by the service ran too long
// without a pause: every such thread returns to normal scheduling (the
// warning does not say which one), rather than the process being ended at
// the hard limit.
void onRealtimeLimit(int) {
    for (auto& slot : serviceRaised) {
        const pid_t tid = slot.exchange(0);
        if (tid) toNormal(tid);
    }
}

void rememberServiceRaised(pid_t tid) {
    for (auto& slot : serviceRaised) {
        pid_t empty = 0;
        if (slot.load() == tid || slot.compare_exchange_strong(empty, tid)) return;
    }
}

void forgetServiceRaised(pid_t tid) {
    for (auto& slot : serviceRaised) {
        pid_t same = tid;
        slot.compare_exchange_strong(same, 0);
    }
}

bool raiseDirectly(pid_t tid) {
    sched_param param{};
    param.sched_priority = kPriority;
    return sched_setscheduler(tid, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

std::optional<QVariant> serviceProperty(QDBusConnection& bus, const QString& name) {
    auto call = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("Get"));
    call << kService << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kServiceTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// The service grants only to processes that bound their realtime time; the
// soft limit below the hard one warns first (handled above).
bool limitRealtimeTime(long long maxMicroseconds) {
    if (maxMicroseconds <= 0) return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    const rlim_t hard = std::min<rlim_t>(limit.rlim_max, rlim_t(maxMicroseconds));
    struct sigaction current {};
    if (sigaction(SIGXCPU, nullptr, &current) != 0) return false;
    if (current.sa_handler != onRealtimeLimit) {
        // Someone else's handler stays; without ours the soft limit would end the process.
        if (current.sa_handler != SIG_DFL) return false;
        struct sigaction ours {};
        ours.sa_handler = onRealtimeLimit;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        if (sigaction(SIGXCPU, &ours, nullptr) != 0) return false;
    }
    limit.rlim_max = hard;
    limit.rlim_cur = std::min(limit.rlim_cur, hard / 2);
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool raiseThroughService(pid_t tid) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    const auto maxPriority = serviceProperty(bus, QStringLiteral("MaxRealtimePriority"));
    const auto maxTime = serviceProperty(bus, QStringLiteral("RTTimeUSecMax"));
    if (!maxPriority || !maxTime || maxPriority->toInt() < 1) return false;
    if (!limitRealtimeTime(maxTime->toLongLong())) return false;
    auto call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("MakeThreadRealtime"));
    call << QVariant::fromValue(qulonglong(tid))
         << QVariant::fromValue(uint(std::min(kPriority, maxPriority->toInt())));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kServiceTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return false;
    rememberServiceRaised(tid);
    return true;
}

struct State {
    SerialQueue queue{"realtime-priority"};
    std::mutex mutex;
    std::map<pid_t, Granted> granted;

    void set(pid_t tid, Granted g) {
        std::lock_guard lock(mutex);
        granted[tid] = g;
    }
};

State& state() {
    static State s;
    return s;
}

}  // namespace

pid_t currentThread() { return pid_t(::syscall(SYS_gettid)); }

void raise(pid_t tid) {
    state().queue.async([tid] {
        if (isRealtime(tid)) return;  // raised already, here or by whoever started the process
        Granted g = Granted::none;
        if (raiseDirectly(tid)) g = Granted::direct;
        else if (raiseThroughService(tid)) g = Granted::service;
        state().set(tid, g);
    });
}

void lower(pid_t tid) {
    state().queue.async([tid] {
        // A thread that was realtime before anything here raised it stays so.
        if (grantedTo(tid) == Granted::none) return;
        forgetServiceRaised(tid);
        toNormal(tid);
        state().set(tid, Granted::none);
    });
}

void settle() { state().queue.drain(); }

Granted grantedTo(pid_t tid) {
    std::lock_guard lock(state().mutex);
    const auto it = state().granted.find(tid);
    return it == state().granted.end() ? Granted::none : it->second;
}

bool isRealtime(pid_t tid) {
    const int policy = sched_getscheduler(tid);
    return policy >= 0 &&
           ((policy & ~SCHED_RESET_ON_FORK) == SCHED_RR || (policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO);
}

}  // namespace vantrel::RealtimePriority
