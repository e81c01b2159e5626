#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tamo::e2e {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tamo program with `arguments` (each passed as one word) and collects its output.
// `environment` holds words for env(1) in front of it, such as "-u" "DISPLAY" or "NAME=value".
ProgramRun runTamo(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = {});

using test::readFile;
using test::TempFolder;
using test::writeFile;

// A ROM folder with the three images at their sizes, which a case may then spoil. Its reset
// code is a jump to itself, so frames go by.
class LoopingRomFolder {
 public:
  LoopingRomFolder() {
    std::vector<uint8_t> kernal(8192);
    const uint8_t loop[] = {0x4C, 0xE2, 0xFC};
    std::copy(std::begin(loop), std::end(loop), kernal.begin() + (0xFCE2 - 0xE000));
    writeFile(file("kernal"), kernal);
    writeFile(file("basic"), std::vector<uint8_t>(8192));
    writeFile(file("chargen"), std::vector<uint8_t>(4096));
  }
  std::filesystem::path file(const char* name) const { return folder_.path() / name; }
  std::string path() const { return folder_.path().string(); }

 private:
  TempFolder folder_;
};

}  // namespace tamo::e2e
