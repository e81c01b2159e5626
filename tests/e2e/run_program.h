#pragma once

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
ProgramRun runTamo(const std::vector<std::string>& arguments);

using test::readFile;
using test::TempFolder;
using test::writeFile;

}  // namespace tamo::e2e
