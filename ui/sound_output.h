#pragma once

// The window's sound: 48 kHz 16-bit mono pushed to the host's default audio output through
// Qt Multimedia. It is also the clock the window paces the hardware model by while sound is
// on: the time the device has played, so the machine runs exactly as fast as the device
// takes its sound and nothing piles up or runs dry over a long run.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/sound_pace.h"

class QAudioSink;
class QIODevice;

namespace tamo {

class SoundOutput {
 public:
  static constexpr int kRate = 48000;
  // How much sound is kept queued ahead of the device: enough for the frames the machine
  // takes (20 ms each) and the host's scheduling, little enough not to be heard as a lag.
  static constexpr int64_t kLeadNs = 100'000'000;

  SoundOutput();
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Opens the default output; false, with the reason, when the host has none that takes
  // 48 kHz 16-bit mono.
  bool open(std::string& error);
  bool isOpen() const { return sink_ != nullptr; }
  // Starts playing: kLeadNs of silence go into the queue first, then the sound follows
  // as it comes. `stop` drops what is queued (warp speed, sound off).
  void start();
  void stop();
  bool playing() const { return device_ != nullptr; }
  void play(std::span<const int16_t> samples);
  // 0 to 1.
  void setVolume(double volume);

  // Nanoseconds of sound the device has taken since start(), and what it still holds.
  int64_t playedNanoseconds() const;
  int64_t queuedNanoseconds() const;
  // Samples dropped because they waited beyond the lead (the device took too little).
  uint64_t droppedSamples() const { return pending_.dropped(); }

 private:
  std::unique_ptr<QAudioSink> sink_;
  QIODevice* device_ = nullptr;
  int64_t writtenSamples_ = 0;  // into the sink since start()
  SoundQueue pending_;          // not yet taken by the sink
  double volume_ = 1.0;
};

}  // namespace tamo
