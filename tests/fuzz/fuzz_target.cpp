// libFuzzer target for everything that parses outside input: the first byte picks the
// parser (see fuzz_target.h), the rest is its input.

#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamo::fuzz;
  if (size < 1) return 0;
  switch (static_cast<Target>(data[0])) {
    case Target::kMachine:
      return fuzzMachine(data + 1, size - 1);
    case Target::kRomFolder:
      return fuzzRomFolder(data + 1, size - 1);
    case Target::kCommandLine:
      return fuzzCommandLine(data + 1, size - 1);
    case Target::kDiskImage:
      return fuzzDiskImage(data + 1, size - 1);
    case Target::kSnapshot:
      return fuzzSnapshot(data + 1, size - 1);
  }
  return 0;
}
