#pragma once
// The account's sense of time: the wall clock its token expiries are kept in
// and the waits of the sign-in poll. Tests run it in virtual time.
#include <QtCore/QObject>

#include <functional>

namespace vantrel {

class CloudClock {
public:
    virtual ~CloudClock() = default;

    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual double now() const = 0;
    // Runs `fn` on `context`'s thread after `seconds`, unless `context` is
    // destroyed first.
    virtual void after(double seconds, QObject* context, std::function<void()> fn) = 0;

    // The real clock and QTimer.
    static CloudClock& system();
};

}  // namespace vantrel
