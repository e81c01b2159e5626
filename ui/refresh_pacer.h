#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class QWidget;

namespace tamo {

// The time between two refreshes of the screen that shows `widget`.
qint64 screenRefreshIntervalNs(const QWidget& widget);
// A wait in nanoseconds as a timer's interval, in whole milliseconds not shorter than it.
int timerMilliseconds(qint64 nanoseconds);

// Runs an action at most once per interval, however often it is asked for: at once when the
// last run is an interval ago; a request within the interval is run later, by the next
// request after it or, when none comes, from a timer.
class RefreshPacer {
 public:
  RefreshPacer(qint64 intervalNs, std::function<void()> action);

  void request();

 private:
  void run();

  const qint64 intervalNs_;
  const std::function<void()> action_;
  QTimer timer_;
  QElapsedTimer sinceRun_;
};

}  // namespace tamo
