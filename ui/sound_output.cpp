#include "ui/sound_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <vector>

namespace tamo {
namespace {

constexpr int64_t kNanosecondsPerSample = 1'000'000'000 / SoundOutput::kRate;
constexpr int kBytesPerSample = 2;
// The device's queue: room for the lead and a few frames more.
constexpr int kBufferBytes = SoundOutput::kRate * kBytesPerSample * 3 / 10;  // 300 ms

QAudioFormat soundFormat() {
  QAudioFormat format;
  format.setSampleRate(SoundOutput::kRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  return format;
}

}  // namespace

SoundOutput::SoundOutput() : pending_(static_cast<size_t>(kLeadNs / kNanosecondsPerSample)) {}
SoundOutput::~SoundOutput() {
  stop();
}

bool SoundOutput::open(std::string& error) {
  // The audio backends say on their own when there is no sound server; the window says it
  // in one line of its own instead.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  qInstallMessageHandler(previous);
  if (device.isNull()) {
    error = "no audio output device";
    return false;
  }
  if (!device.isFormatSupported(soundFormat())) {
    error = "the audio device " + device.description().toStdString() +
            " does not take 48 kHz 16-bit mono";
    return false;
  }
  sink_ = std::make_unique<QAudioSink>(device, soundFormat());
  sink_->setBufferSize(kBufferBytes);
  sink_->setVolume(volume_);
  return true;
}

void SoundOutput::start() {
  if (!sink_ || device_ != nullptr) return;
  device_ = sink_->start();
  writtenSamples_ = 0;
  if (device_ == nullptr) return;
  const std::vector<int16_t> silence(static_cast<size_t>(kLeadNs / kNanosecondsPerSample), 0);
  play(silence);
}

void SoundOutput::stop() {
  pending_.clear();
  if (!sink_ || device_ == nullptr) return;
  sink_->stop();
  device_ = nullptr;
}

void SoundOutput::play(std::span<const int16_t> samples) {
  if (device_ == nullptr) return;
  const auto room = static_cast<size_t>(sink_->bytesFree()) / kBytesPerSample;
  writtenSamples_ +=
      static_cast<int64_t>(pending_.play(samples, room, [this](const int16_t* data, size_t count) {
        const qint64 written = device_->write(reinterpret_cast<const char*>(data),
                                              static_cast<qint64>(count * kBytesPerSample));
        return static_cast<size_t>(std::max<qint64>(0, written)) / kBytesPerSample;
      }));
}

void SoundOutput::setVolume(double volume) {
  volume_ = volume;
  if (sink_) sink_->setVolume(volume);
}

// What went into the sink less what still waits in its buffer. (The sink's own count of
// processed time is not used: some backends count the silence of an underrun in it.)
int64_t SoundOutput::playedNanoseconds() const {
  if (!sink_ || device_ == nullptr) return 0;
  const qsizetype held = sink_->bufferSize() - sink_->bytesFree();
  return (writtenSamples_ - held / kBytesPerSample) * kNanosecondsPerSample;
}

// The sink's buffer fills and empties in the device's chunks (the pace averages it), and
// what waits to go into it.
int64_t SoundOutput::queuedNanoseconds() const {
  if (!sink_ || device_ == nullptr) return 0;
  const qsizetype held = sink_->bufferSize() - sink_->bytesFree();
  return (held / kBytesPerSample + static_cast<int64_t>(pending_.waiting())) *
         kNanosecondsPerSample;
}

}  // namespace tamo
