#pragma once

// The window's sound on its way to the audio device, and the pace that follows the device.
// Neither knows the device itself: the window gives them what the device says (room in its
// buffer, sound still held), so the same code runs against a fake device in the tests.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tamo {

// Sound made but not yet taken by the device. The device takes its sound in chunks, so a
// frame's samples may not all fit at once: what does not fit waits for the next call.
// Waiting sound beyond `most` samples (a device slow to start, or stopped) is dropped,
// oldest first, so the lag stays short.
class SoundQueue {
 public:
  explicit SoundQueue(size_t most) : most_(most) {}

  // Appends `samples` and hands the device as many waiting samples as its `room` allows:
  // `write(data, count)` returns how many it took. Returns that number.
  template <typename Write>
  size_t play(std::span<const int16_t> samples, size_t room, Write&& write) {
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    const size_t count = std::min(room, pending_.size());
    size_t taken = 0;
    if (count != 0) {
      taken = std::min(count, static_cast<size_t>(write(pending_.data(), count)));
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    if (pending_.size() > most_) {
      dropped_ += pending_.size() - most_;
      pending_.erase(pending_.begin(),
                     pending_.begin() + static_cast<std::ptrdiff_t>(pending_.size() - most_));
    }
    return taken;
  }
  size_t waiting() const { return pending_.size(); }
  uint64_t dropped() const { return dropped_; }
  void clear() { pending_.clear(); }

 private:
  size_t most_;
  std::vector<int16_t> pending_;
  uint64_t dropped_ = 0;
};

// At each frame end the frame's sound goes to the device, and the pace is nudged by how much
// stands queued, averaged over about a second (devices take their sound in chunks, so the
// queue seen at one frame end says little): the pace's clock runs slow while more than the
// lead is queued and fast while less is, by up to 5 %, an integrating loop that settles in a
// few seconds. So over a run the machine keeps to the device's rate, whatever the host clock
// does, and after a stall the queue fills up again in a second or two. The pitch never
// changes (the sound is made per emulated second); only the machine's pace moves, by too
// little to notice.
class SoundPace {
 public:
  static constexpr int64_t kMostNudgeNs = 1'000'000;  // 5 % of a frame

  explicit SoundPace(int64_t leadNs) : leadNs_(leadNs), averageQueuedNs_(leadNs) {}

  // Sound starts (again) with the lead queued. The skew stays, so the clock never jumps.
  void restart() { averageQueuedNs_ = leadNs_; }
  // A frame's sound has gone to the device, which now holds `queuedNs` in all.
  void frameFed(int64_t queuedNs) {
    averageQueuedNs_ += (queuedNs - averageQueuedNs_) / 50;
    skewNs_ -= std::clamp((averageQueuedNs_ - leadNs_) / 100, -kMostNudgeNs, kMostNudgeNs);
  }
  // How far the pace's clock is set off the host's steady clock.
  int64_t skewNs() const { return skewNs_; }

 private:
  int64_t leadNs_;
  int64_t averageQueuedNs_;
  int64_t skewNs_ = 0;
};

}  // namespace tamo
