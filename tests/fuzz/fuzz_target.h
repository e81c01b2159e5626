#pragma once

#include <cstddef>
#include <cstdint>

namespace tamo::fuzz {

// The first byte of a fuzz input picks what the rest of it is fed to.
enum class Target : uint8_t {
  kMachine = 0,      // machine_fuzzer.cpp
  kRomFolder = 1,    // rom_folder_fuzzer.cpp
  kCommandLine = 2,  // command_line_fuzzer.cpp
  kDiskImage = 3,    // disk_image_fuzzer.cpp
  kSnapshot = 4,     // snapshot_fuzzer.cpp
};

// Each returns 0 and aborts on a broken invariant; `data` excludes the target byte.
int fuzzMachine(const uint8_t* data, size_t size);
int fuzzRomFolder(const uint8_t* data, size_t size);
int fuzzCommandLine(const uint8_t* data, size_t size);
// Byte 0: the image size (low 2 bits pick one of the four D64 sizes). The rest is placed in
// the image from the BAM (18/0) on, wrapping at the end, so the fuzzer controls the BAM, the
// directory and the sectors after them. The image is listed, every file read, every name
// loaded, a program saved and read back, and the first program inspected. With bit 2 of
// byte 0 set the rest is instead a program file to inspect and a name for the host folder's
// name mapping, both ways.
int fuzzDiskImage(const uint8_t* data, size_t size);
// Byte 0 bit 0 clear: the rest is a hardware-model snapshot file; set: a payload in a
// well-formed file. It is loaded into a running machine (and run on when taken).
int fuzzSnapshot(const uint8_t* data, size_t size);

}  // namespace tamo::fuzz
