/*
 * Backs the account's clock with Qt's wall time and single-shot timers, through one shared
 * instance built on first use.
 */
#include "Cloud/CloudClock.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {

class SystemClock final : public CloudClock {
public:
    double now() const override { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
    void after(double seconds, QObject* context, std::function<void()> fn) override {
        // A negative or non-finite wait becomes 0; the longest is one day, 86,400,000 ms.
        const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 86'400'000.0) : 0.0;
        QTimer::singleShot(std::chrono::milliseconds(qint64(ms)), context, std::move(fn));
    }
};

}  // namespace

CloudClock& CloudClock::system() {
    static SystemClock clock;
    return clock;
}

}  // namespace vantrel
