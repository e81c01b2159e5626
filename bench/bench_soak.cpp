// A long run of the built-in ROM set, headless, with keys typed throughout: one million
// frame ends. Prints the process's peak resident memory at the start and at the end, which
// must not grow, and fails unless the screen shows what was typed last.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/screen_text.h"
#include "roms/builtin_roms.h"
#include "video/memory_toolkit.h"

namespace tamo {
namespace {

constexpr uint64_t kSoakFrames = 1'000'000;
constexpr uint64_t kBootFrames = 10;
constexpr uint64_t kFramesPerKey = 4;    // the kernal takes up to ten keys at each frame end
constexpr uint64_t kSettleFrames = 100;  // nothing typed at the end: the last key is shown
constexpr size_t kMostKeysWaiting = 1;   // typed between frame ends, taken at the next one
constexpr long kPeakGrowthLimitKiB = 1024;
constexpr int32_t kCursorRow = 0x00D6;
constexpr int32_t kStoreAddress = 0xC100;
constexpr uint16_t kReturn = 13;

// As the headless runner shows frames: through FastBlit into memory.
class SoakToolkit : public MemoryToolkit {
 public:
  void messageBox(const std::string& text) override { messages.push_back(text); }

  std::vector<std::string> messages;
};

// Peak resident memory of this process in KiB, or -1 when /proc does not tell. Reads into
// a buffer on the stack: a stream's own buffer would add to the peak it measures.
long peakResidentKiB() {
  char text[4096];
  const int file = ::open("/proc/self/status", O_RDONLY);
  if (file < 0) return -1;
  const ssize_t length = ::read(file, text, sizeof text - 1);
  ::close(file);
  if (length <= 0) return -1;
  text[length] = '\0';
  const char* field = std::strstr(text, "VmHWM:");
  return field != nullptr ? std::strtol(field + 6, nullptr, 10) : -1;
}

// The lines typed into the monitor, a key at a time. In each round of 16 lines: words the
// monitor answers with "?", one store of the line's number at $C100, and a clear at the
// end; a round fills more than the screen, so it scrolls too.
class TypedLines {
 public:
  enum class Kind { kWord, kStore, kClear };

  uint16_t nextKey() {
    if (typed_ < line_.size()) return static_cast<uint8_t>(line_[typed_++]);
    previous_ = line_;
    previousKind_ = kindOf(number_);
    if (previousKind_ == Kind::kStore) lastStored_ = number_;
    line_ = lineFor(++number_);
    typed_ = 0;
    return kReturn;
  }

  std::string typedPart() const { return line_.substr(0, typed_); }
  const std::string& previous() const { return previous_; }
  Kind previousKind() const { return previousKind_; }
  int lastStored() const { return lastStored_; }

 private:
  static Kind kindOf(int number) {
    switch (number % 16) {
      case 15:
        return Kind::kClear;
      case 7:
        return Kind::kStore;
      default:
        return Kind::kWord;
    }
  }

  static std::string lineFor(int number) {
    char text[32];
    switch (kindOf(number)) {
      case Kind::kClear:
        return "C";
      case Kind::kStore:
        std::snprintf(text, sizeof text, ": %04X %02X %02X %02X", kStoreAddress, number & 0xFF,
                      (number >> 8) & 0xFF, (number >> 16) & 0xFF);
        return text;
      case Kind::kWord:
        break;
    }
    std::string word = "Q";  // no command starts with Q
    for (int rest = number; word.size() < 7; rest /= 26) word += static_cast<char>('A' + rest % 26);
    return word;
  }

  int number_ = 0;
  std::string line_ = lineFor(0);
  size_t typed_ = 0;
  std::string previous_;
  Kind previousKind_ = Kind::kClear;
  int lastStored_ = -1;
};

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A screen row without its trailing blanks; the cursor's reversed cell reads as its character.
std::string trimmedRow(const Machine& machine, int row) {
  return trimmed(screenRow(machine, row));
}

// What differs between the screen and the last lines typed; empty when nothing does.
std::string screenMismatch(const Machine& machine, const TypedLines& lines) {
  const int row = machine.mem[kCursorRow];
  auto expectRow = [&](int index, const std::string& text) -> std::string {
    if (index >= 0 && trimmedRow(machine, index) == text) return {};
    return "row " + std::to_string(index) + " shows \"" +
           (index >= 0 ? trimmedRow(machine, index) : std::string()) + "\", not \"" + text + "\"";
  };
  if (std::string error = expectRow(row, trimmed("> " + lines.typedPart())); !error.empty()) {
    return error;
  }
  switch (lines.previousKind()) {
    case TypedLines::Kind::kClear:
      return row == 0 ? std::string() : "the clear left the prompt on row " + std::to_string(row);
    case TypedLines::Kind::kStore: {
      const int number = lines.lastStored();
      for (int i = 0; i < 3; ++i) {
        if (machine.mem[kStoreAddress + i] != ((number >> (8 * i)) & 0xFF)) {
          return "the last store did not reach $C100";
        }
      }
      return expectRow(row - 1, "> " + lines.previous());
    }
    case TypedLines::Kind::kWord:
      if (std::string error = expectRow(row - 1, "?"); !error.empty()) return error;
      return expectRow(row - 2, "> " + lines.previous());
  }
  return {};
}

void BM_SoakMillionFramesWithTyping(benchmark::State& state) {
  SoakToolkit toolkit;
  auto machine = std::make_unique<Machine>(toolkit);  // the record is too big for the stack
  TypedLines lines;
  long startKiB = 0;
  long endKiB = 0;
  uint64_t keys = 0;
  size_t mostWaiting = 0;
  for (auto _ : state) {
    machine->load(builtinRoms());
    machine->start();
    machine->runFrames(kBootFrames);
    startKiB = peakResidentKiB();
    while (machine->frameEnds + kFramesPerKey + kSettleFrames <= kSoakFrames &&
           machine->runState == RunState::kRunning) {
      machine->keyPress(lines.nextKey());
      ++keys;
      machine->runFrames(kFramesPerKey);
      mostWaiting = std::max(mostWaiting, machine->pendingKeys.size());
    }
    machine->runFrames(kSoakFrames - machine->frameEnds);
    endKiB = peakResidentKiB();
  }

  state.counters["frame ends"] = static_cast<double>(machine->frameEnds);
  state.counters["keys typed"] = static_cast<double>(keys);
  state.counters["peak KiB at start"] = static_cast<double>(startKiB);
  state.counters["peak KiB at end"] = static_cast<double>(endKiB);
  std::cerr << "soak: " << machine->frameEnds << " frame ends, " << keys
            << " keys typed; peak resident memory " << startKiB << " KiB at the start, " << endKiB
            << " KiB at the end\n";

  if (machine->runState != RunState::kRunning || !toolkit.messages.empty()) {
    state.SkipWithError("the machine stopped");
  } else if (machine->offTableInstructions != 0) {
    state.SkipWithError("the ROM code ran an opcode outside the original table");
  } else if (machine->frameEnds != kSoakFrames) {
    state.SkipWithError("the run ended early");
  } else if (mostWaiting > kMostKeysWaiting) {
    state.SkipWithError("typed keys piled up in the machine's queue");
  } else if (endKiB - startKiB > kPeakGrowthLimitKiB) {
    state.SkipWithError("peak memory grew during the run");
  } else if (const std::string mismatch = screenMismatch(*machine, lines); !mismatch.empty()) {
    state.SkipWithError(("the screen does not show the last typing: " + mismatch).c_str());
  }
}
BENCHMARK(BM_SoakMillionFramesWithTyping)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tamo
