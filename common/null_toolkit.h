#pragma once

#include "common/toolkit.h"

namespace tamo {

// A toolkit that shows nothing and takes no input: for benchmarks, fuzzing and tools that
// only need the machine to run.
class NullToolkit : public Toolkit {
 public:
  void pumpEvents() override {}
  void messageBox(const std::string&) override {}
  void endProgram() override {}
  void setCaption(const std::string&) override {}
  void setDisplayForeColour(ToolkitColour) override {}
  void setBorderColour(ToolkitColour) override {}
  void presentFrame(const int32_t*, int32_t, int32_t) override {}
};

}  // namespace tamo
