#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/rom_images.h"
#include "core/machine.h"
#include "tests/support/recording_toolkit.h"

namespace tamo::test {

// Where the tests place their code: plain RAM, outside the ROM areas and the I/O cells.
constexpr int32_t kCodeAt = 0xC000;

// ROM images of the right sizes, every byte `fill`.
inline RomImages blankRoms(uint8_t fill = 0) {
  return RomImages{std::vector<uint8_t>(kKernalSize, fill), std::vector<uint8_t>(kBasicSize, fill),
                   std::vector<uint8_t>(kChargenSize, fill)};
}

// Writes bytes straight into memory (past any ROM protection), wrapping at $FFFF.
inline void placeCode(Machine& machine, int32_t at, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    machine.mem[(at + static_cast<int32_t>(i)) & 0xFFFF] = bytes[i];
  }
}

// A test that owns a machine on a recording toolkit; the record is too big for the stack.
class OwnedMachineTest : public ::testing::Test {
 protected:
  OwnedMachineTest() : machine_(std::make_unique<Machine>(toolkit)) {}

  RecordingToolkit toolkit;

 private:
  std::unique_ptr<Machine> machine_;

 protected:
  Machine& m = *machine_;
};

// A machine started from blank ROM images, so that nothing runs but what a test places.
class MachineTest : public OwnedMachineTest {
 protected:
  MachineTest() {
    m.load(blankRoms());
    m.start();
    // The start-up test program would run on behind code placed at kCodeAt.
    std::fill(m.mem.begin() + cell::kTestProgram, m.mem.begin() + cell::kTestProgram + 6, 0);
    toolkit.clear();
  }

  // Places `code` at `at` and points the processor at it.
  void runFrom(int32_t at, const std::vector<uint8_t>& code) {
    placeCode(m, at, code);
    m.PC = at;
  }
  void runFrom(const std::vector<uint8_t>& code) { runFrom(kCodeAt, code); }

  // Sets up the last line of a frame so that the next pass, running a CLV at PC, ends it.
  void prepareFrameEnd() {
    m.mem[m.PC & 0xFFFF] = 0xB8;  // CLV: 2 cycles
    m.cycles = kCyclesPerLine - 1;
    m.mem[cell::kRasterLine] = kLastLine;
  }

  void runPasses(int count) {
    for (int i = 0; i < count; ++i) m.runPass();
  }
};

template <typename Param>
class MachineTestWithParam : public MachineTest, public ::testing::WithParamInterface<Param> {};

// Turns a case description into a test name: letters, digits and '_' kept, blanks become '_',
// the rest is dropped.
inline std::string testName(const std::string& text) {
  std::string name;
  for (char c : text) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '_') name += c;
    if (c == ' ') name += '_';
  }
  return name;
}

}  // namespace tamo::test
