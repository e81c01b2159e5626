#include "ui/refresh_pacer.h"

#include <QScreen>
#include <QWidget>

namespace tamo {
namespace {
constexpr double kFallbackRefreshRate = 60.0;
constexpr qint64 kNanosecondsPerSecond = 1'000'000'000;
constexpr qint64 kNanosecondsPerMillisecond = 1'000'000;
}  // namespace

qint64 screenRefreshIntervalNs(const QWidget& widget) {
  const QScreen* screen = widget.screen();
  const double rate = screen != nullptr && screen->refreshRate() > 1.0 ? screen->refreshRate()
                                                                       : kFallbackRefreshRate;
  return static_cast<qint64>(kNanosecondsPerSecond / rate);
}

int timerMilliseconds(qint64 nanoseconds) {
  return static_cast<int>((nanoseconds + kNanosecondsPerMillisecond - 1) /
                          kNanosecondsPerMillisecond);
}

RefreshPacer::RefreshPacer(qint64 intervalNs, std::function<void()> action)
    : intervalNs_(intervalNs), action_(std::move(action)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { run(); });
}

void RefreshPacer::request() {
  const qint64 wait = sinceRun_.isValid() ? intervalNs_ - sinceRun_.nsecsElapsed() : 0;
  if (wait <= 0) {
    timer_.stop();
    run();
    return;
  }
  // Should no request come once the interval is over, the timer shows the last one; while
  // requests go on, the first after the interval runs, with the newest state.
  if (!timer_.isActive()) {
    timer_.start(timerMilliseconds(wait + intervalNs_));
  }
}

void RefreshPacer::run() {
  sinceRun_.start();
  action_();
}

}  // namespace tamo
