/*
 * Runs timers on Qt's event loop and reads time from Qt's clocks. A timer wraps a QTimer and
 * passes its timeout on to the handler, so it fires only while its thread's event loop runs, not
 * during sleep().
 */
#include "Clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace zq {
namespace {

class QtTimer : public Timer {
public:
    QtTimer() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
    }
    void setInterval(int ms) override {
        interval_ = ms;
        timer_.setInterval(ms);
        if (enabled_) restart();
    }
    int interval() const override { return interval_; }
    void setEnabled(bool on) override {
        enabled_ = on;
        if (on) restart(); else timer_.stop();
    }
    bool enabled() const override { return enabled_; }

private:
    void restart() {
        // QTimer takes an interval of 0 as "fire on each pass of the event loop", so a zero or
        // negative interval stops it instead; enabled() still reports true, and a later positive
        // interval starts it.
        if (interval_ > 0) timer_.start(interval_); else timer_.stop();
    }
    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
};

class QtClock : public Clock {
public:
    // monotonicMs() counts from here, so its values compare only within one clock.
    QtClock() { elapsed_.start(); }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<QtTimer>(); }
    void sleep(int ms) override {
        if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
    }
    std::int64_t monotonicMs() const override { return elapsed_.elapsed(); }
    std::int64_t wallMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

private:
    QElapsedTimer elapsed_;
};

}  // namespace

std::unique_ptr<Clock> makeQtClock() { return std::make_unique<QtClock>(); }

}  // namespace zq
