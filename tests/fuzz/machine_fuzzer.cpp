// Fuzzing the machine: runs it on arbitrary memory, a start address and a few keys, through
// the same passes the program uses, for a few frames, and checks the processor's invariants
// after every pass. A twin machine runs the same through the straightforward reference pass;
// the two must agree in every field, and every 64 passes in memory, pixels and presented
// frame too. Input layout:
//   byte 0-1  start address (low, high)
//   byte 2    bits 0-6: number of keys k (at most 16); bit 7: frameskip 0 instead of 3;
//             then k key codes, typed one per 64 passes
//             (3 is RUN/STOP, 255 RESTORE)
//   the rest  the memory image, placed from $0000 on (at most 65536 bytes)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/key_map.h"
#include "core/machine.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/twin_machines.h"

namespace {

// A couple of frames (a frame is some 2,600 passes), so that each input takes little time;
// a frame that never ends stops at the pass limit.
constexpr int kPasses = 6000;
constexpr uint64_t kFrames = 2;
// A box per BRK in a flood of them is the slowest thing a pass does; a few show the path.
constexpr uint64_t kMessages = 64;
constexpr int kPassesPerKey = 64;
constexpr size_t kMaxKeys = 16;

bool isFlag(uint8_t flag) {
  return flag == 0 || flag == 1;
}

void checkInvariants(const tamo::Machine& m) {
  const bool ok = isFlag(m.Nflag) && isFlag(m.Vflag) && isFlag(m.Bflag) && isFlag(m.Dflag) &&
                  isFlag(m.Iflag) && isFlag(m.Zflag) && isFlag(m.Cflag) && m.LogicalFlag == 1 &&
                  m.PC >= 0 && m.PC <= 0xFFFF && m.mem[0x10000] == 0;
  if (!ok) std::abort();
}

}  // namespace

namespace tamo::fuzz {

int fuzzMachine(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int32_t start = data[0] | data[1] << 8;
  const size_t keyCount = std::min<size_t>(data[2] & 0x7F, kMaxKeys);
  const uint8_t skipLevel = (data[2] & 0x80) != 0 ? 0 : 3;
  if (size < 3 + keyCount) return 0;
  const uint8_t* keys = data + 3;
  const uint8_t* image = keys + keyCount;
  const size_t imageSize = std::min<size_t>(size - 3 - keyCount, 0x10000);

  static tamo::test::TwinMachines twins;
  twins.restart();
  twins.forBoth([&](tamo::Machine& m) {
    m.load(tamo::RomImages{});
    std::copy(image, image + imageSize, m.mem.begin());
    m.start();
    m.PC = start;
    m.setSkipLevel(skipLevel);
  });
  tamo::Machine& m = *twins.fast;

  auto press = [](tamo::Machine& m, uint8_t code) {
    using Kind = tamo::C64Key::Kind;
    if (code == tamo::kStopCode) {
      m.pressKey({Kind::kStop, code});
    } else if (code == 0xFF) {
      m.pressKey({Kind::kRestore, 0});
    } else {
      m.keyPress(code);
    }
  };
  size_t nextKey = 0;
  for (int pass = 0; pass < kPasses && m.runState != tamo::RunState::kEnded &&
                     m.frameEnds < kFrames && twins.fastToolkit.messages < kMessages;
       ++pass) {
    if (pass % kPassesPerKey == 0 && nextKey < keyCount) {
      const uint8_t code = keys[nextKey++];
      twins.forBoth([&](tamo::Machine& machine) { press(machine, code); });
    }
    if (m.runState == tamo::RunState::kHalted) break;
    twins.runPass();
    checkInvariants(m);
    if (!twins.difference(pass % kPassesPerKey == 0).empty()) std::abort();
  }
  if (!twins.difference().empty()) std::abort();
  return 0;
}

}  // namespace tamo::fuzz
