#pragma once

#include <string>
#include <vector>

#include "core/toolkit.h"

namespace tamo::test {

// A toolkit that only records what the machine asks of it.
class FakeToolkit : public Toolkit {
 public:
  void pumpEvents() override {}
  void messageBox(const std::string& text) override { messages.push_back(text); }
  void endProgram() override {}
  void setCaption(const std::string&) override {}
  void setDisplayForeColour(ToolkitColour) override {}
  void setBorderColour(ToolkitColour colour) override { borderColours.push_back(colour); }
  void presentFrame(const int32_t*, int32_t, int32_t) override {}

  std::vector<std::string> messages;
  std::vector<ToolkitColour> borderColours;
};

}  // namespace tamo::test
