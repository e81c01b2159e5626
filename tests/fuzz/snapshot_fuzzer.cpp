// Snapshots of the hardware model: byte 0 bit 0 clear, the rest is a snapshot file as read;
// set, the rest is a payload put into a well-formed file, so the fuzzer reaches the fields.
// A refused file leaves the machine's state as it was; one taken runs on for a frame.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "c64/c64.h"
#include "c64/snapshot.h"
#include "common/null_toolkit.h"
#include "roms/builtin_roms.h"
#include "tests/fuzz/fuzz_target.h"

namespace tamo::fuzz {

int fuzzSnapshot(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  const std::vector<uint8_t> file =
      (data[0] & 1) != 0 ? c64::snapshotFile(rest) : std::vector<uint8_t>(rest.begin(), rest.end());
  NullToolkit toolkit;
  auto model = std::make_unique<c64::C64>(toolkit);  // too big for the stack
  model->load(builtinRoms());
  const auto ram = model->ram();
  const Registers6510 registers = model->registers();
  const uint64_t cycle = model->cycle();
  std::string error;
  if (!model->loadState(file, error)) {
    if (error.empty() || model->ram() != ram || !(model->registers() == registers) ||
        model->cycle() != cycle) {
      std::abort();
    }
    return 0;
  }
  model->runFrames(1, 5000);
  return 0;
}

}  // namespace tamo::fuzz
