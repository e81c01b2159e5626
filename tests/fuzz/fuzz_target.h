#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamo::fuzz {

// One fuzz target per parser of outside input. Each returns 0 and aborts on a broken
// invariant; each has a fuzzer of its own (tamo_fuzz_<name>), a corpus of its own and a
// folder of kept findings (regressions/<name>).
using TargetFunction = int (*)(const uint8_t* data, size_t size);
struct Target {
  std::string_view name;
  TargetFunction run;
};

// The machine on arbitrary memory for a few frames against the reference pass
// (machine_fuzzer.cpp).
int fuzzMachine(const uint8_t* data, size_t size);
// A ROM folder made of the input, read as --roms reads it (rom_folder_fuzzer.cpp).
int fuzzRomFolder(const uint8_t* data, size_t size);
// A command line, its words split at zero bytes (command_line_fuzzer.cpp).
int fuzzCommandLine(const uint8_t* data, size_t size);
// Byte 0: the image size (low 2 bits, with bit 3, pick one of the six D64 sizes). The rest is
// placed in the image from the BAM (18/0) on, wrapping at the end, so the fuzzer controls the
// BAM, the directory and the sectors after them. The image is listed, every file read, every
// name loaded, a program saved and read back, and the first program inspected. With bit 2 of
// byte 0 set the rest is instead a program file to inspect and a name for the host folder's
// name mapping, both ways (disk_image_fuzzer.cpp).
int fuzzDiskImage(const uint8_t* data, size_t size);
// Text to type, as a paste and as --type give it (typed_text_fuzzer.cpp).
int fuzzTypedText(const uint8_t* data, size_t size);
// A hardware-model snapshot: byte 0 bit 0 clear, the rest is a snapshot file; set, a payload
// in a well-formed file. It is loaded into a running machine and run on when taken
// (snapshot_fuzzer.cpp).
int fuzzSnapshot(const uint8_t* data, size_t size);

inline constexpr Target kTargets[] = {
    {"machine", fuzzMachine},      {"rom_folder", fuzzRomFolder}, {"command_line", fuzzCommandLine},
    {"disk_image", fuzzDiskImage}, {"typed_text", fuzzTypedText}, {"snapshot", fuzzSnapshot},
};

// The target of that name, or nullptr.
constexpr const Target* targetNamed(std::string_view name) {
  for (const Target& target : kTargets) {
    if (target.name == name) return &target;
  }
  return nullptr;
}

}  // namespace tamo::fuzz
