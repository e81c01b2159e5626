#pragma once

#include <cstddef>
#include <cstdint>

namespace tamo::fuzz {

// The first byte of a fuzz input picks what the rest of it is fed to.
enum class Target : uint8_t {
  kMachine = 0,      // machine_fuzzer.cpp
  kRomFolder = 1,    // rom_folder_fuzzer.cpp
  kCommandLine = 2,  // command_line_fuzzer.cpp
};

// Each returns 0 and aborts on a broken invariant; `data` excludes the target byte.
int fuzzMachine(const uint8_t* data, size_t size);
int fuzzRomFolder(const uint8_t* data, size_t size);
int fuzzCommandLine(const uint8_t* data, size_t size);

}  // namespace tamo::fuzz
