// The run loop against the straightforward reference pass: random machines and the built-in
// ROM set, both processors, both frameskip settings, keys, debug mode and reports, compared in
// every field, memory cell, pixel, presented pixel and toolkit call.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/key_map.h"
#include "cpu/opcode_table.h"
#include "roms/builtin_roms.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/twin_machines.h"

namespace tamo::test {
namespace {

// Memory mostly of opcodes that have handlers, so that a run goes on for a while.
std::vector<uint8_t> randomMemory(std::mt19937& random) {
  std::vector<uint8_t> opcodes;
  for (const OpcodeInfo& info : opcodeList()) opcodes.push_back(info.opcode);
  std::vector<uint8_t> memory(0x10000);
  for (uint8_t& cell : memory) {
    cell =
        random() % 200 == 0 ? static_cast<uint8_t>(random()) : opcodes[random() % opcodes.size()];
  }
  return memory;
}

// A key as the window, paste or --type would press it: a character, RUN/STOP, RESTORE or reset.
void pressRandomKey(Machine& machine, uint32_t choice) {
  switch (choice % 8) {
    case 0:
      machine.pressKey({C64Key::Kind::kStop, kStopCode});
      return;
    case 1:
      machine.pressKey({C64Key::Kind::kRestore, 0});
      return;
    case 2:
      machine.keyPress(kResetKey);
      return;
    default:
      machine.keyPress(static_cast<uint16_t>(32 + choice % 96));
  }
}

// A store between passes into what the renderer and the line count read, as the running
// program makes them: the raster line, the colours, the screen page and the screen.
void storeIntoVideoCell(Machine& machine, uint32_t choice, uint8_t value) {
  const int32_t screen = machine.mem[cell::kScreenPage] * 256;
  const int32_t cells[] = {cell::kRasterLine, cell::kBorderColour, cell::kBackgroundColour,
                           cell::kScreenPage,
                           (screen + static_cast<int32_t>(choice % 1000)) & 0xFFFF};
  machine.mem[cells[choice % std::size(cells)]] = value;
}

TEST(RunLoopAgainstReference, RandomMachinesAgreePassByPass) {
  constexpr int kMachines = 32;
  constexpr int kPasses = 4000;
  for (int seed = 1; seed <= kMachines; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(static_cast<uint32_t>(seed));
    const std::vector<uint8_t> memory = randomMemory(random);
    std::vector<uint8_t> glyphs(kChargenSize);
    for (uint8_t& row : glyphs) row = static_cast<uint8_t>(random());
    const auto start = static_cast<int32_t>(random() & 0xFFFF);
    const uint8_t skipLevel = seed % 2 == 0 ? 0 : 3;
    const bool debugMode = seed % 5 == 0;
    const Processor processor = seed % 3 == 0 ? Processor::kExact : Processor::kTable;

    TwinMachines twins;
    twins.forBoth([&](Machine& m) {
      m.load(blankRoms());
      m.start();
      std::copy(memory.begin(), memory.end(), m.mem.begin());
      std::copy(glyphs.begin(), glyphs.end(), m.characterImage.begin());
      m.forgetDrawnLines();
      m.PC = start;
      m.setSkipLevel(skipLevel);
      m.deb = debugMode ? kTrue : kFalse;
      m.processor = processor;
    });
    for (int pass = 0; pass < kPasses; ++pass) {
      if (twins.fast->runState == RunState::kHalted) {  // an opcode without a handler
        twins.forBoth([](Machine& m) { m.keyPress(kResetKey); });
      } else if (random() % 200 == 0) {
        const uint32_t key = random();
        twins.forBoth([key](Machine& m) { pressRandomKey(m, key); });
      } else if (random() % 100 == 0) {
        const uint32_t choice = random();
        const auto value = static_cast<uint8_t>(random());
        twins.forBoth([&](Machine& m) { storeIntoVideoCell(m, choice, value); });
      }
      twins.runPass();
      ASSERT_EQ(twins.difference(pass % 8 == 0), "") << "after pass " << pass;
    }
    ASSERT_EQ(twins.difference(), "");
  }
}

TEST(RunLoopAgainstReference, BuiltInRomsAgreeFrameByFrameWhileTakingACommand) {
  for (const uint8_t skipLevel : {uint8_t{0}, uint8_t{3}}) {
    SCOPED_TRACE("frameskip " + std::to_string(skipLevel));
    TwinMachines twins;
    twins.forBoth([&](Machine& m) {
      m.load(builtinRoms());
      m.start();
      m.setSkipLevel(skipLevel);
    });
    for (int frame = 0; frame < 260; ++frame) {
      if (frame == 120) twins.forBoth([](Machine& m) { m.typeText("PRINT 12*3\nLIST\n"); });
      if (frame == 200) {
        twins.forBoth([](Machine& m) { m.pressKey({C64Key::Kind::kStop, kStopCode}); });
      }
      twins.runFrame();
      ASSERT_EQ(twins.difference(), "") << "after frame " << frame;
    }
    EXPECT_EQ(twins.fast->runState, RunState::kRunning);
  }
}

// Keys and menus act inside the event pump; an instruction limit ends a run mid-frame.
TEST(RunLoopAgainstReference, EventHandlersAndInstructionLimitsAgree) {
  TwinMachines twins;
  int pumps = 0;
  twins.forBoth([](Machine& m) {
    m.load(builtinRoms());
    m.start();
  });
  for (auto* toolkit : {&twins.fastToolkit, &twins.referenceToolkit}) {
    Machine* machine = toolkit == &twins.fastToolkit ? twins.fast.get() : twins.reference.get();
    toolkit->onEvents = [machine, &pumps] {
      ++pumps;
      if (machine->frameEnds % 37 == 5) machine->keyPress(kResetKey);
      if (machine->frameEnds % 23 == 7) machine->setSkipLevel(machine->frameEnds % 4);
      if (machine->frameEnds == 90) machine->deb = kTrue;
      if (machine->frameEnds == 93) machine->deb = kFalse;
    };
  }
  uint64_t limit = 0;
  for (int run = 0; run < 160; ++run) {
    limit += 1000 + run * 37;
    twins.runFrame(limit);
    ASSERT_EQ(twins.difference(), "") << "after run " << run;
  }
  EXPECT_GT(pumps, 0);
}

}  // namespace
}  // namespace tamo::test
