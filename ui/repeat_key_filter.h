#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace tamo {

// Drops the repeats of a held key. A message raised by a command typed with Return appears
// while that Return is still down; its repeats would answer the message at once, so the
// message needs a fresh press. A repeat comes flagged, or (where the window system sends
// it as a release and a press) as a press with the time stamp of the release before it.
class RepeatKeyFilter final : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (event->type() == QEvent::KeyRelease) {
      releasedKey_ = key.key();
      releasedAt_ = key.timestamp();
      return key.isAutoRepeat();
    }
    return key.isAutoRepeat() || (key.key() == releasedKey_ && key.timestamp() == releasedAt_);
  }

 private:
  int releasedKey_ = 0;
  quint64 releasedAt_ = 0;
};

}  // namespace tamo
