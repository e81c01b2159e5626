#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/toolkit.h"

namespace tamo::test {

// A toolkit that shows nothing and remembers every call, in order, for the tests to read.
class RecordingToolkit : public Toolkit {
 public:
  void pumpEvents() override {
    ++pumpCount;
    events.push_back("pump");
    if (onEvents) onEvents();
  }
  void waitForEvents() override {
    ++waitCount;
    events.push_back("wait");
    if (onEvents) onEvents();
  }
  void messageBox(const std::string& text) override {
    messages.push_back(text);
    events.push_back("message");
    if (onMessage) onMessage();
  }
  void endProgram() override {
    ++endProgramCalls;
    events.push_back("end");
  }
  void setCaption(const std::string& caption) override { captions.push_back(caption); }
  void setDisplayForeColour(ToolkitColour colour) override { foreColours.push_back(colour); }
  void setBorderColour(ToolkitColour colour) override { borderColours.push_back(colour); }
  void presentFrame(const int32_t* pixels, int32_t width, int32_t height) override {
    ++presentedFrames;
    lastFrame = pixels;
    lastWidth = width;
    lastHeight = height;
    events.push_back("present");
    if (onPresent) onPresent();
  }
  void refreshDebugger() override {
    ++debuggerRefreshes;
    events.push_back("refresh");
  }

  // Forgets everything recorded so far; the callbacks stay.
  void clear() {
    const auto events_callback = onEvents;
    const auto present_callback = onPresent;
    const auto message_callback = onMessage;
    *this = RecordingToolkit();
    onEvents = events_callback;
    onPresent = present_callback;
    onMessage = message_callback;
  }

  // Run inside pumpEvents and waitForEvents, as the window's event handlers would be.
  std::function<void()> onEvents;
  // Run inside presentFrame.
  std::function<void()> onPresent;
  // Run inside messageBox, while the box would be up.
  std::function<void()> onMessage;

  std::vector<std::string> events;  // "pump", "wait", "message", "end", "present", "refresh"
  std::vector<std::string> messages;
  std::vector<std::string> captions;
  std::vector<ToolkitColour> foreColours;
  std::vector<ToolkitColour> borderColours;
  int pumpCount = 0;
  int waitCount = 0;
  int endProgramCalls = 0;
  int presentedFrames = 0;
  int debuggerRefreshes = 0;
  const int32_t* lastFrame = nullptr;
  int32_t lastWidth = 0;
  int32_t lastHeight = 0;
};

}  // namespace tamo::test
