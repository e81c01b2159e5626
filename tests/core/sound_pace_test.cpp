// The window's pace with sound on, against a fake audio device on a fake clock: ten emulated
// minutes of the hardware model's frames, their sound queued as the window queues it, the
// pace nudged as the window nudges it, and a device that takes its sound in chunks at its
// own rate, which may run fast or slow against the host's clock.
#include "common/sound_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "common/pacer.h"

namespace tamo {
namespace {

constexpr int64_t kSecondNs = 1'000'000'000;
constexpr int64_t kRate = 48'000;
constexpr uint64_t kCyclesPerFrame = 19'656;        // the PAL frame
constexpr int64_t kLeadNs = 100'000'000;            // what the window keeps queued
constexpr int64_t kBufferSamples = kRate * 3 / 10;  // the device's buffer, 300 ms

struct DeviceCase {
  const char* name;
  double clockError;    // the device's rate against the host clock's
  int64_t chunk;        // samples the device takes at once
  int64_t frameWorkNs;  // host time the machine spends on a frame
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name;
}

// A device that takes `chunk` samples every chunk's time at its own rate, and counts the
// times it found less than a chunk in its buffer.
class FakeDevice {
 public:
  explicit FakeDevice(const DeviceCase& c) : case_(c) {}

  void start(int64_t nowNs) { startedNs_ = nowNs; }
  // Takes every chunk due by `nowNs`.
  void runUntil(int64_t nowNs) {
    const double samplesPerNs = static_cast<double>(kRate) * (1 + case_.clockError) / kSecondNs;
    for (;;) {
      const auto dueNs = startedNs_ + static_cast<int64_t>(
                                          static_cast<double>(taken_ + case_.chunk) / samplesPerNs);
      if (dueNs > nowNs) return;
      if (held_ < case_.chunk) ++underruns_;
      const int64_t take = std::min(held_, case_.chunk);
      held_ -= take;
      taken_ += case_.chunk;  // an underrun plays silence for the rest
    }
  }
  size_t room() const { return static_cast<size_t>(kBufferSamples - held_); }
  size_t write(size_t count) {
    held_ += static_cast<int64_t>(count);
    return count;
  }
  int64_t held() const { return held_; }
  uint64_t underruns() const { return underruns_; }

 private:
  DeviceCase case_;
  int64_t startedNs_ = 0;
  int64_t held_ = 0;
  int64_t taken_ = 0;
  uint64_t underruns_ = 0;
};

class SoundPaceTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(SoundPaceTest, TenMinutesKeepTheQueueBoundedAndNeverDry) {
  const DeviceCase& c = GetParam();
  FakeDevice device(c);
  SoundQueue queue(static_cast<size_t>(kLeadNs * kRate / kSecondNs));
  SoundPace pace(kLeadNs);
  Pacer pacer;
  const auto write = [&](const int16_t*, size_t count) { return device.write(count); };
  int64_t nowNs = 0;
  // Sound starts with the lead of silence queued.
  device.start(nowNs);
  const std::vector<int16_t> lead(static_cast<size_t>(kLeadNs * kRate / kSecondNs), 0);
  queue.play(lead, device.room(), write);
  std::vector<int16_t> frame;
  uint64_t cycles = 0;
  uint64_t samplesMade = 0;
  constexpr uint64_t kFrames = 10 * 60 * 985'248 / kCyclesPerFrame;  // ten emulated minutes
  constexpr uint64_t kSettled = 3 * 50;                              // after three seconds
  int64_t leastQueued = INT64_MAX;
  int64_t mostQueued = 0;
  uint64_t underrunsWhenSettled = 0;
  for (uint64_t f = 1; f <= kFrames; ++f) {
    // The machine runs a frame, making exactly the samples of its emulated time.
    nowNs += c.frameWorkNs;
    device.runUntil(nowNs);
    cycles += kCyclesPerFrame;
    const uint64_t samplesDue = cycles * kRate / 985'248;
    frame.assign(samplesDue - samplesMade, 0);
    samplesMade = samplesDue;
    // The frame end: its sound to the device, the pace nudged, then the wait.
    queue.play(frame, device.room(), write);
    const int64_t queuedNs =
        (device.held() + static_cast<int64_t>(queue.waiting())) * kSecondNs / kRate;
    pace.frameFed(queuedNs);
    for (;;) {
      const int64_t ahead = pacer.nanosecondsAhead(cycles, nowNs + pace.skewNs());
      if (ahead <= 0) break;
      nowNs += (ahead + 999'999) / 1'000'000 * 1'000'000;  // the window's timer: whole ms
      device.runUntil(nowNs);
    }
    if (f == kSettled) underrunsWhenSettled = device.underruns();
    if (f > kSettled) {
      leastQueued = std::min(leastQueued, queuedNs);
      mostQueued = std::max(mostQueued, queuedNs);
    }
  }
  EXPECT_EQ(device.underruns(), underrunsWhenSettled) << "the device ran dry";
  EXPECT_EQ(queue.dropped(), 0u) << "sound piled up beyond the lead and was dropped";
  EXPECT_GT(leastQueued, 0);
  EXPECT_LT(mostQueued, 2 * kLeadNs);
  EXPECT_GT(leastQueued, kLeadNs / 4);
  // The machine kept the device's pace: emulated time over host time is the device's rate.
  const double emulatedSeconds = static_cast<double>(cycles) / 985'248;
  const double hostSeconds = static_cast<double>(nowNs) / kSecondNs;
  EXPECT_NEAR(emulatedSeconds / hostSeconds, 1 + c.clockError, 0.0005);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SoundPaceTest,
    ::testing::Values(DeviceCase{"Exact", 0.0, 480, 1'000'000},
                      DeviceCase{"FastDevice", 0.005, 480, 1'000'000},
                      DeviceCase{"SlowDevice", -0.005, 480, 1'000'000},
                      DeviceCase{"LargeChunks", 0.0, 4096, 1'000'000},
                      DeviceCase{"FastDeviceLargeChunksBusyHost", 0.005, 4096, 12'000'000},
                      DeviceCase{"SlowDeviceBusyHost", -0.005, 480, 15'000'000}),
    [](const auto& info) { return std::string(info.param.name); });

// The queue gives the device what fits and keeps the rest; beyond its most it drops the
// oldest.
TEST(SoundQueueTest, KeepsWhatDoesNotFitAndDropsBeyondItsMost) {
  SoundQueue queue(5);
  std::vector<int16_t> written;
  const auto write = [&](const int16_t* data, size_t count) {
    written.insert(written.end(), data, data + count);
    return count;
  };
  const std::vector<int16_t> first = {1, 2, 3, 4};
  EXPECT_EQ(queue.play(first, 3, write), 3u);
  EXPECT_EQ(queue.waiting(), 1u);
  const std::vector<int16_t> more = {5, 6, 7, 8, 9, 10};
  EXPECT_EQ(queue.play(more, 0, write), 0u);
  EXPECT_EQ(queue.waiting(), 5u);  // 4 ... 10 less the two oldest
  EXPECT_EQ(queue.dropped(), 2u);
  EXPECT_EQ(queue.play({}, 10, write), 5u);
  EXPECT_EQ(written, (std::vector<int16_t>{1, 2, 3, 6, 7, 8, 9, 10}));
}

}  // namespace
}  // namespace tamo
