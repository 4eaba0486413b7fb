#pragma once
// Qt's animations driven by a clock the test moves: while one of these lives,
// every QVariantAnimation and QPropertyAnimation advances only when the test
// calls advance(), by exactly the milliseconds given, however fast or slow the
// machine is. An animation started by the code under test takes its first
// step on the next advance().
#include <QtCore/QAbstractAnimation>
#include <QtCore/QCoreApplication>

namespace vantrel::test {

class VirtualAnimationClock : public QAnimationDriver {
public:
    VirtualAnimationClock() { install(); }
    ~VirtualAnimationClock() override { uninstall(); }
    VirtualAnimationClock(const VirtualAnimationClock&) = delete;
    VirtualAnimationClock& operator=(const VirtualAnimationClock&) = delete;

    // Lets newly started animations join (Qt starts them from the event
    // loop), then moves the clock on and steps every running animation.
    void advance(qint64 ms) {
        // Twice: a start queued while a stop was pending is queued in turn.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        now_ += ms;
        QAnimationDriver::advance();
    }
    qint64 elapsed() const override { return now_; }

protected:
    // Qt takes the driver's time as counted from its start: each start of
    // the driver (when animations begin after a pause) counts from zero.
    void start() override {
        now_ = 0;
        QAnimationDriver::start();
    }

private:
    qint64 now_ = 0;
};

}  // namespace vantrel::test
