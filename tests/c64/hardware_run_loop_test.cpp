// The hardware model's run loop against recorded traces: random
// programs that work the chips (timer reads, interrupt acknowledges, raster reads and compares,
// banking changes, IRQs and NMIs taken and masked, drive 8's jump hook, jams) and the built-in
// ROM set, compared after every stretch in registers, counts, memory, colour RAM, the port, the
// chips and every toolkit call with the record as that call saw it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "c64/c64.h"
#include "common/kernal_files.h"
#include "roms/builtin_roms.h"
#include "tests/support/twin_machines.h"

namespace tamo::c64 {
namespace {

constexpr uint16_t kProgram = 0x1000;
constexpr uint16_t kProgramEnd = 0x1C00;
constexpr uint16_t kIrqHandler = 0x1C00;
constexpr uint16_t kNmiHandler = 0x1E00;
constexpr uint16_t kIrqVector = 0x0314;
constexpr uint16_t kNmiVector = 0x0318;
constexpr uint16_t kIrqCount = 0x0380;
constexpr uint16_t kNmiCount = 0x0381;

// One model on a logging toolkit, and the trace of its run: after every stretch a hash over
// its whole state (registers, counts, memory, colour RAM, the port, the chips, the frame)
// and the toolkit's calls. The traces below were recorded from the straightforward reference
// run (one processor call per instruction, the lines and the scheduler looked at before
// each), which the run loop matched stretch by stretch; a change of the machine's behaviour
// shows as a new trace. TAMO_RECORD_TRACES=1 prints the traces of this build instead of
// checking them, for a change meant to alter the behaviour.
struct TracedModel {
  explicit TracedModel(const RomImages& roms) : model(std::make_unique<C64>(toolkit)) {
    model->load(roms);
  }

  void run(uint64_t frames, uint64_t instructionLimit) {
    model->runFrames(frames, instructionLimit);
    record();
  }
  void record() {
    C64& x = *model;
    // The chips as at the machine's cycle (the video chip a cycle on, as far as a wait for
    // the bus may run it), however lazily the run caught them up.
    x.vic().catchUp(x.cycle() + 1);
    x.cia1().catchUp(x.cycle());
    x.cia2().catchUp(x.cycle());
    const Registers6510& r = x.registers();
    for (const uint64_t value :
         {uint64_t(r.PC), uint64_t{r.Accumulator}, uint64_t{r.Xreg}, uint64_t{r.Yreg},
          uint64_t{r.sp}, uint64_t(op::pushedStatus(r, false)), x.instructions(), x.frameEnds(),
          uint64_t(x.outcome()), x.cycle(), uint64_t{x.bus().portDirection()},
          uint64_t{x.bus().portData()}, uint64_t(x.vic().rasterLine()),
          uint64_t{x.vic().bankBase()}, uint64_t{x.interruptLines().irqSources()},
          uint64_t{x.interruptLines().nmiPending()}, uint64_t{x.keysWaiting()}}) {
      mix(value);
    }
    mixBytes(x.ram().data(), x.ram().size());
    mixBytes(x.bus().colourRam(), kColourRamSize);
    const auto view = x.processorView();
    mixBytes(view.data(), view.size());
    for (uint8_t reg = 0; reg < 0x40; ++reg) mix(x.vic().peekRegister(reg));
    mix(x.vic().clock());
    mixBytes(x.vic().frame().pixels(), Frame::kWidth * Frame::kHeight);
    for (const Cia* cia : {&x.cia1(), &x.cia2()}) {
      for (const uint64_t value :
           {uint64_t{cia->interruptHeld()}, uint64_t{cia->interruptMask()}, cia->nextEvent(),
            uint64_t{cia->portAOutput()}, uint64_t{cia->portBOutput()}}) {
        mix(value);
      }
    }
    for (const std::string& call : toolkit.calls) {
      mixBytes(reinterpret_cast<const uint8_t*>(call.data()), call.size());
    }
    toolkit.calls.clear();
  }
  void mix(uint64_t value) { trace = (trace ^ value) * 1099511628211u; }
  void mixBytes(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) mix(bytes[i]);
  }

  test::LoggingToolkit toolkit;
  std::unique_ptr<C64> model;
  uint64_t trace = 14695981039346656037u;
};

// Checks a run's trace against the recorded one, or prints it when recording.
void expectTrace(const TracedModel& traced, uint64_t recorded, const std::string& what) {
  if (std::getenv("TAMO_RECORD_TRACES") != nullptr) {
    std::printf("%s: 0x%016llXull\n", what.c_str(), static_cast<unsigned long long>(traced.trace));
    return;
  }
  EXPECT_EQ(traced.trace, recorded) << what;
}

// The recorded traces (see TracedModel); recorded again when the CIAs came to run cycle by
// cycle (every Lorenz program then ended on the cycle and instruction it had ended on with
// the reference run of that time beside the loop), and again for seed 16 when the
// SID came to answer at $D400 (they read what it gives), and all again when the chips came
// to be caught up before each hash (the same traces with the loop of that time and with
// the one that runs on past an IRQ line I masks, which leaves the chips lazier), and all
// again when JSR, RTS, RTI, BRK and the interrupt entry came to make their reads of the
// stack, the next byte and the opcode (every access in its own cycle since: a read waits
// while BA is low, and the pushes and pulls came a cycle or two later), and again when
// stores to memory the video chip reads came to wait for it (each fetch sees the byte of
// its cycle however lazily the chip runs: the seeds whose programs store to the bitmap,
// the character sets and colour RAM).
constexpr uint64_t kRandomProgramTraces[24] = {
    0x425F6372FB5A3531ull, 0x45CB38A7640DCA9Cull, 0xEEBBC22A45AF374Full, 0xDE0E5FB1CFC9DF5Dull,
    0xA1068F8B1AC80763ull, 0x821D3BE08047E4FBull, 0x1B9D3D3C0D719C33ull, 0x9A0313CA72F9D7F1ull,
    0x4AE5FA644E3D4DBEull, 0x859FEAA130FD425Aull, 0xC0A9C71BE412DA26ull, 0xD79A5FC6CE3C7F70ull,
    0x3577103D619A02EBull, 0xBBA332FFF67389D7ull, 0x9046CEDDD54C7D2Bull, 0xDBD0E74DD6AFFF03ull,
    0x5D49F4174562AD62ull, 0xDC0676CE6C961171ull, 0x7DD961432B41C8A7ull, 0x2812F0E1080F2225ull,
    0xE507D72BCD89A72Cull, 0x272571FD9A84AD80ull, 0xD2A082B9E56C5F51ull, 0x9FC53AEB2976DED6ull,
};
constexpr uint64_t kStoreCaseTraces[6] = {
    0xC1640E8CE90C1230ull, 0xD4A53868C6E508C0ull, 0x5CC7DDA65FE6D8CEull,
    0x3606B6F5F3BB0337ull, 0x5A4CF79FF3F0CDF3ull, 0x1778662B49D1DF21ull,
};
// The built-in ROM set's, recorded again whenever the set changes, with the run loop that
// matched the reference run, and for the reads above.
constexpr uint64_t kBuiltinRomTraces[2] = {
    0x701D27B024EEB688ull,
    0x8EEB950385210876ull,
};

// The instruction's length from the opcode's addressing mode, for every opcode.
int lengthOf(uint8_t opcode) {
  const int group = opcode & 3;
  const int mode = (opcode >> 2) & 7;
  if (group == 0) {
    if (mode == 0) return opcode == 0x20 ? 3 : (opcode >= 0x80 ? 2 : 1);
    if (mode == 2 || mode == 6) return 1;
    return mode == 3 || mode == 7 ? 3 : 2;
  }
  if (group == 2) {
    if (mode == 0) return opcode >= 0x80 ? 2 : 1;
    if (mode == 2 || mode == 4 || mode == 6) return 1;
    return mode == 3 || mode == 7 ? 3 : 2;
  }
  return mode == 3 || mode == 6 || mode == 7 ? 3 : 2;  // groups 1 and 3
}

// Jams halt the run, so they come seldom.
bool jams(uint8_t opcode) {
  return (opcode & 0x0F) == 0x02 && opcode != 0x82 && opcode != 0xA2 && opcode != 0xC2 &&
         opcode != 0xE2;
}

// Absolute operands: RAM, the chips' registers, colour RAM, the port, the ROM areas, the
// program itself and the vectors.
uint16_t randomAddress(std::mt19937& random) {
  static constexpr uint16_t kChipCells[] = {
      0xDC00, 0xDC01, 0xDC04, 0xDC05, 0xDC06, 0xDC07, 0xDC0D, 0xDC0E, 0xDC0F, 0xDD00, 0xDD02,
      0xDD04, 0xDD05, 0xDD0D, 0xDD0E, 0xDD0F, 0xD011, 0xD012, 0xD016, 0xD018, 0xD019, 0xD01A,
      0xD020, 0xD021, 0xD400, 0xD418, 0xDE00, 0xD3FF, 0xDCFF, 0xDBFF, 0xDF00,
  };
  switch (random() % 10) {
    case 0:
    case 1:
    case 2:
      return kChipCells[random() % std::size(kChipCells)];
    case 3:
      return static_cast<uint16_t>(0xD800 + random() % 0x400);
    case 4:
      return static_cast<uint16_t>(random() % 2);
    case 5: {
      static constexpr uint16_t kAreas[] = {0xA000, 0xE000, 0xD000, 0xFFF0, 0x0300, 0x0100};
      return static_cast<uint16_t>(kAreas[random() % std::size(kAreas)] + random() % 0x20);
    }
    case 6:
      return static_cast<uint16_t>(kProgram + random() % (kProgramEnd - kProgram));
    default:
      return static_cast<uint16_t>(0x2000 + random() % 0x2000);
  }
}

class Assembler {
 public:
  Assembler(std::vector<uint8_t>& memory, uint16_t at) : memory_(memory), at_(at) {}
  void byte(uint8_t value) { memory_[at_++] = value; }
  void word(uint16_t value) {
    byte(static_cast<uint8_t>(value));
    byte(static_cast<uint8_t>(value >> 8));
  }
  void store(uint8_t value, uint16_t address) {  // LDA #value, STA address
    byte(0xA9);
    byte(value);
    byte(0x8D);
    word(address);
  }
  uint16_t at() const { return at_; }

 private:
  std::vector<uint8_t>& memory_;
  uint16_t at_;
};

// A random instruction: any opcode, jams seldom, with operands that reach the chips often.
void randomInstruction(Assembler& out, std::mt19937& random) {
  uint8_t opcode = static_cast<uint8_t>(random());
  while (jams(opcode) && random() % 64 != 0) opcode = static_cast<uint8_t>(random());
  out.byte(opcode);
  const bool branch = (opcode & 0x1F) == 0x10;
  const bool jump = opcode == 0x4C || opcode == 0x20;
  switch (lengthOf(opcode)) {
    case 2:
      if (branch) {
        out.byte(static_cast<uint8_t>(random() % 24 - 12));
      } else if (random() % 8 == 0) {
        out.byte(static_cast<uint8_t>(random() % 2));  // the port
      } else {
        out.byte(static_cast<uint8_t>(random()));
      }
      break;
    case 3:
      if (jump) {
        out.word(static_cast<uint16_t>(kProgram + random() % (kProgramEnd - kProgram - 3)));
      } else if (opcode == 0x6C && random() % 2 == 0) {
        out.word(kernal::kLoadVector);
      } else {
        out.word(randomAddress(random));
      }
      break;
    default:
      break;
  }
}

// A KERNAL that starts the program in RAM and sends the interrupts through RAM vectors, as
// the stock one does; CHROUT and drive 8's entries return at once.
RomImages randomRoms(std::mt19937& random) {
  RomImages roms{std::vector<uint8_t>(kKernalSize, 0x60), std::vector<uint8_t>(kBasicSize),
                 std::vector<uint8_t>(kChargenSize)};
  for (uint8_t& cell : roms.basic) cell = static_cast<uint8_t>(random());
  for (uint8_t& cell : roms.chargen) cell = static_cast<uint8_t>(random());
  auto place = [&](uint16_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), roms.kernal.begin() + (at - 0xE000));
  };
  place(0xE000, {0x4C, kProgram & 0xFF, kProgram >> 8});      // JMP program
  place(0xE100, {0x6C, kIrqVector & 0xFF, kIrqVector >> 8});  // JMP ($0314)
  place(0xE200, {0x6C, kNmiVector & 0xFF, kNmiVector >> 8});  // JMP ($0318)
  place(0xFFFA, {0x00, 0xE2, 0x00, 0xE0, 0x00, 0xE1});
  return roms;
}

// A chip register or colour RAM cell, for the blocks that work the chips.
uint16_t randomChipCell(std::mt19937& random) {
  uint16_t address = randomAddress(random);
  while (address < 0xD000 || address >= 0xE000) address = randomAddress(random);
  return address;
}

// One block of the main program: mostly accesses to the chips with what they read logged
// to RAM, interrupt masking, banking, raster waits, drive 8's hook, now and then anything.
void randomBlock(Assembler& out, std::mt19937& random, uint16_t& log) {
  const auto logRead = [&] {
    out.byte(0x8D);  // STA log
    out.word(log);
    log = static_cast<uint16_t>(0x2000 + (log + 1) % 0x800);
  };
  switch (random() % 20) {
    case 0:
    case 1:
    case 2:
    case 3: {
      static constexpr uint8_t kReads[] = {0xAD, 0x2C, 0xCD, 0x0D, 0x6D, 0xAF};  // LDA BIT CMP ..
      out.byte(kReads[random() % std::size(kReads)]);
      out.word(randomChipCell(random));
      logRead();
      break;
    }
    case 4:
    case 5:
      out.store(static_cast<uint8_t>(random()), randomChipCell(random));
      break;
    case 6: {
      static constexpr uint8_t kModifies[] = {0xEE, 0xCE, 0x0E, 0x4E, 0x2E, 0x6E};
      out.byte(kModifies[random() % std::size(kModifies)]);
      out.word(randomChipCell(random));
      break;
    }
    case 7:
    case 8: {  // a stretch with interrupts masked, ended by CLI or by PLP of a random status
      out.byte(0x78);  // SEI
      for (int n = static_cast<int>(random() % 4); n > 0; --n) randomInstruction(out, random);
      if (random() % 2 == 0) {
        out.byte(0x58);  // CLI
      } else {
        out.byte(0xA9);  // LDA #status, PHA, PLP
        out.byte(static_cast<uint8_t>(random()));
        out.byte(0x48);
        out.byte(0x28);
      }
      out.byte(0xEA);  // NOP: the poll after CLI still sees I set
      break;
    }
    case 9:  // banking: the port's data or direction
      out.store(static_cast<uint8_t>(random() % 8 | 0x30), random() % 4 == 0 ? 0x0000 : 0x0001);
      break;
    case 10: {  // waits for a raster line's low byte, then logs the cycle-exact timer
      out.byte(0xA9);
      out.byte(static_cast<uint8_t>(random()));
      out.byte(0xCD);  // CMP $D012
      out.word(0xD012);
      out.byte(0xD0);  // BNE back to the CMP
      out.byte(0xFB);
      out.byte(0xAD);
      out.word(0xDC04);
      logRead();
      break;
    }
    case 11:
      out.byte(0x6C);  // JMP ($0330): drive 8's LOAD while the KERNAL is in
      out.word(kernal::kLoadVector);
      break;
    case 12:
      out.store(static_cast<uint8_t>(random()),
                static_cast<uint16_t>(random() % 2 ? 0xDC0E : 0xDD0E));
      out.store(static_cast<uint8_t>(random() % 2 ? 0x81 : 0x82), random() % 2 ? 0xDC0D : 0xDD0D);
      break;
    default:
      randomInstruction(out, random);
      break;
  }
}

// RAM: set-up code that starts timers and the raster interrupt, random blocks after it,
// handlers that may or may not acknowledge, and the vectors.
std::vector<uint8_t> randomRam(std::mt19937& random) {
  std::vector<uint8_t> memory(kRamSize);
  for (int i = 0x2000; i < 0x4000; ++i) memory[i] = static_cast<uint8_t>(random());
  Assembler setup(memory, kProgram);
  setup.store(static_cast<uint8_t>(random()), 0xDC04);
  setup.store(static_cast<uint8_t>(random() % 8), 0xDC05);
  setup.store(random() % 2 ? 0x81 : 0x7F, 0xDC0D);
  setup.store(random() % 2 ? 0x11 : 0x19, 0xDC0E);
  setup.store(static_cast<uint8_t>(random()), 0xDD04);
  setup.store(static_cast<uint8_t>(random() % 32), 0xDD05);
  setup.store(random() % 3 == 0 ? 0x81 : 0x7F, 0xDD0D);
  setup.store(random() % 2 ? 0x11 : 0x19, 0xDD0E);
  setup.store(static_cast<uint8_t>(random()), 0xD012);
  setup.store(random() % 2 ? 0x1B : 0x0B, 0xD011);
  setup.store(static_cast<uint8_t>(random() % 2), 0xD01A);
  setup.byte(random() % 2 ? 0x58 : 0x78);  // CLI or SEI
  uint16_t log = 0x2000;
  while (setup.at() < kProgramEnd - 16) randomBlock(setup, random, log);
  setup.byte(0x4C);
  setup.word(kProgram);

  for (const uint16_t handler : {kIrqHandler, kNmiHandler}) {
    Assembler code(memory, handler);
    code.byte(0x48);  // PHA
    code.byte(0xEE);  // INC the handler's count
    code.word(handler == kIrqHandler ? kIrqCount : kNmiCount);
    if (random() % 8 != 0) {
      code.byte(0xAD);  // LDA $DC0D or $DD0D: acknowledge the CIA
      code.word(handler == kIrqHandler ? 0xDC0D : 0xDD0D);
    }
    if (random() % 8 != 0) code.store(0xFF, 0xD019);  // acknowledge the VIC
    for (int n = static_cast<int>(random() % 3); n > 0; --n) randomInstruction(code, random);
    code.byte(0x68);  // PLA
    code.byte(0x40);  // RTI
  }
  memory[kIrqVector] = kIrqHandler & 0xFF;
  memory[kIrqVector + 1] = kIrqHandler >> 8;
  memory[kNmiVector] = kNmiHandler & 0xFF;
  memory[kNmiVector + 1] = kNmiHandler >> 8;
  memory[kernal::kLoadVector] = kernal::kLoadEntry & 0xFF;
  memory[kernal::kLoadVector + 1] = kernal::kLoadEntry >> 8;
  return memory;
}

// What a user does between two stretches of running, the same on both sides.
void randomAction(C64& model, std::mt19937& random) {
  const uint32_t choice = random() % 16;
  const auto level = static_cast<uint8_t>(random() % 4);
  {
    switch (choice) {
      case 0:
        model.setRestore(true);
        break;
      case 1:
        model.setRestore(false);
        break;
      case 2:
        model.typeText("A1");
        break;
      case 4:
        model.setSkipLevel(level);
        break;
      case 5:
        model.setRealTime(!model.realTime());
        break;
      case 6:
        model.reset();
        break;
      default:
        break;
    }
  }
}

TEST(HardwareRunLoopTrace, RandomProgramsOnTheChipsRunAsRecorded) {
  constexpr int kMachines = 24;
  constexpr int kStretches = 30;
  for (int seed = 1; seed <= kMachines; ++seed) {
    std::mt19937 random(static_cast<uint32_t>(seed));
    TracedModel traced(randomRoms(random));
    C64& model = *traced.model;
    const std::vector<uint8_t> ram = randomRam(random);
    std::copy(ram.begin(), ram.end(), model.ram().begin());
    model.setSkipLevel(static_cast<uint8_t>(seed % 2));
    traced.record();
    for (int stretch = 0; stretch < kStretches; ++stretch) {
      // Mostly a limit that ends the stretch inside a frame, sometimes whole frames.
      const uint64_t limit = random() % 4 == 0 ? 0 : model.instructions() + 1 + random() % 6000;
      traced.run(1 + random() % 2, limit);
      randomAction(model, random);
      if (model.outcome() == RunOutcome::kHalted) model.reset();  // a jam: start again
    }
    expectTrace(traced, kRandomProgramTraces[seed - 1], "seed " + std::to_string(seed));
  }
}

// Small programs at the edges the loop must see at once: an interrupt enabled or masked by a
// store, a timer started to run out within the line, the bank switched under the processor,
// an NMI from CIA 2, and the test exit. Each runs after SEI and timer A started to run out
// soon, ends in a loop of its own, and runs for a few frames on both sides.
TEST(HardwareRunLoopTrace, StoresThatChangeWhatIsDueRunAsRecorded) {
  constexpr uint16_t kCase = 0x1100;
  struct Case {
    const char* what;
    std::vector<uint8_t> code;  // at kCase, followed by a JMP to kCase + loopAt
    uint16_t loopAt;
  };
  const Case cases[] = {
      {"enabling a timer interrupt already flagged",
       {0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0x58,  // NOPs, CLI
        0xA9, 0x81, 0x8D, 0x0D, 0xDC, 0xE8, 0xE8, 0xE8},                   // enable, INX x3
       16},
      {"a timer restarted to run out within the line",
       {0x58, 0xA9, 0x81, 0x8D, 0x0D, 0xDC, 0xA9, 0x11, 0x8D, 0x0E, 0xDC,  // CLI, enable, start
        0xE8, 0xE8, 0xE8, 0xE8},
       11},
      {"the interrupt masked by the store after the one that enables it",
       {0x58, 0xA9, 0x81, 0x8D, 0x0D, 0xDC, 0xA9, 0x7F, 0x8D, 0x0D, 0xDC, 0xE8},
       11},
      {"CIA 2's NMI",
       {0xA9, 0x10, 0x8D, 0x04, 0xDD, 0xA9, 0x00, 0x8D, 0x05, 0xDD,  // latch $0010
        0xA9, 0x81, 0x8D, 0x0D, 0xDD, 0xA9, 0x11, 0x8D, 0x0E, 0xDD,  // enable, start
        0xE8, 0xE8},
       20},
      {"the KERNAL banked out under the processor and in again",
       {0xA9, 0x35, 0x85, 0x01, 0xAD, 0x00, 0xE0, 0x8D, 0x00, 0x20,  // LDA #$35, STA $01, copy
        0xA9, 0x37, 0x85, 0x01, 0xAD, 0x00, 0xE0, 0x8D, 0x01, 0x20, 0xE8},
       0},
      {"the test exit", {0xE8, 0xA9, 0x2A, 0x8D, 0xFF, 0xD7, 0xE8}, 6},
  };
  std::mt19937 random(7);
  const RomImages roms = randomRoms(random);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    std::vector<uint8_t> memory(kRamSize);
    Assembler setup(memory, kProgram);
    setup.byte(0x78);  // SEI
    setup.store(0x20, 0xDC04);
    setup.store(0x00, 0xDC05);
    setup.store(0x19, 0xDC0E);  // one-shot from the latch
    setup.byte(0x4C);
    setup.word(kCase);
    Assembler code(memory, kCase);
    for (const uint8_t byte : c.code) code.byte(byte);
    code.byte(0x4C);
    code.word(static_cast<uint16_t>(kCase + c.loopAt));
    for (const uint16_t handler : {kIrqHandler, kNmiHandler}) {
      Assembler entry(memory, handler);
      entry.byte(0x48);  // PHA, INC count, LDA ICR, PLA, RTI
      entry.byte(0xEE);
      entry.word(handler == kIrqHandler ? kIrqCount : kNmiCount);
      entry.byte(0xAD);
      entry.word(handler == kIrqHandler ? 0xDC0D : 0xDD0D);
      entry.byte(0x68);
      entry.byte(0x40);
    }
    memory[kIrqVector] = kIrqHandler & 0xFF;
    memory[kIrqVector + 1] = kIrqHandler >> 8;
    memory[kNmiVector] = kNmiHandler & 0xFF;
    memory[kNmiVector + 1] = kNmiHandler >> 8;

    TracedModel traced(roms);
    std::copy(memory.begin(), memory.end(), traced.model->ram().begin());
    traced.model->enableTestExit();
    traced.run(3, 0);
    expectTrace(traced, kStoreCaseTraces[i], c.what);
  }
}

// CLI holds the old I flag for the poll after it, but an interrupt entered there sets I: the
// poll after the entry must not take the same request again before the handler has run. A
// program that loops onto its CLI with timer interrupts due has each one served once.
TEST(HardwareRunLoopTrace, AnInterruptTakenAfterCliEndsTheHeldMask) {
  std::mt19937 random(3);
  TracedModel traced(randomRoms(random));
  std::vector<uint8_t> memory(kRamSize);
  Assembler code(memory, kProgram);
  code.byte(0x78);  // SEI
  code.store(0x00, 0xDC04);
  code.store(0x01, 0xDC05);  // every 257 cycles
  code.store(0x81, 0xDC0D);
  code.store(0x11, 0xDC0E);
  const uint16_t loop = code.at();
  code.byte(0x58);  // CLI, JMP back onto it
  code.byte(0x4C);
  code.word(loop);
  Assembler handler(memory, kIrqHandler);
  handler.byte(0xEE);  // INC count, LDA $DC0D, RTI
  handler.word(kIrqCount);
  handler.byte(0xAD);
  handler.word(0xDC0D);
  handler.byte(0x40);
  memory[kIrqVector] = kIrqHandler & 0xFF;
  memory[kIrqVector + 1] = kIrqHandler >> 8;
  std::copy(memory.begin(), memory.end(), traced.model->ram().begin());
  traced.run(1, 0);
  // 19,656 cycles: 76 periods of 257, less the start.
  EXPECT_GE(traced.model->ram()[kIrqCount], 75);
  EXPECT_GE(traced.model->registers().sp, 0xF0);  // the stack holds at most one entry
}

// Our own ROM set from power-on to its prompt and through typed lines, frame by frame.
TEST(HardwareRunLoopTrace, TheBuiltInRomsRunAsRecordedFrameByFrame) {
  const uint64_t recorded[] = {kBuiltinRomTraces[0], kBuiltinRomTraces[1]};
  for (const uint8_t skipLevel : {uint8_t{0}, uint8_t{3}}) {
    TracedModel traced(builtinRoms());
    traced.model->setSkipLevel(skipLevel);
    for (int frame = 0; frame < 240; ++frame) {
      if (frame == 120) traced.model->typeText("PRINT 12*3\rFOR I=1 TO 300:NEXT\r");
      traced.run(1, 0);
    }
    expectTrace(traced, recorded[skipLevel == 0 ? 0 : 1], "frameskip " + std::to_string(skipLevel));
  }
}

}  // namespace
}  // namespace tamo::c64
