#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/toolkit.h"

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
  bool messageBoxOfferingStop(const std::string& text) override {
    ++stopOffers;
    messageBox(text);
    return answerStop;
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
  // A fake host clock: it stands still unless a test moves it, or sets a step by which
  // every reading moves it on. Waiting moves it by the time waited.
  int64_t hostNanoseconds() override {
    clockNs += clockStepNs;
    return clockNs;
  }
  void waitForEventsFor(int64_t nanoseconds) override {
    ++paceWaits;
    waitedNs += nanoseconds;
    clockNs += nanoseconds;
    events.push_back("pace");
    if (onEvents) onEvents();
  }
  void pumpEventsWithinFrame() override {
    pumpsWithinFrame.push_back(clockNs);
    // A string of its own: built from the literal at this call, the inlined construction
    // draws a false overread warning from the compiler.
    static const std::string kPumpWithinFrame = "pump within frame";
    events.push_back(kPumpWithinFrame);
    if (onEvents) onEvents();
  }

  // Forgets everything recorded so far; the callbacks, the clock and the answer stay.
  void clear() {
    const auto events_callback = onEvents;
    const auto present_callback = onPresent;
    const auto message_callback = onMessage;
    const int64_t clock = clockNs;
    const int64_t step = clockStepNs;
    const bool stop = answerStop;
    *this = RecordingToolkit();
    answerStop = stop;
    onEvents = events_callback;
    onPresent = present_callback;
    onMessage = message_callback;
    clockNs = clock;
    clockStepNs = step;
  }

  // Run inside pumpEvents and waitForEvents, as the window's event handlers would be.
  std::function<void()> onEvents;
  // Run inside presentFrame.
  std::function<void()> onPresent;
  // Run inside messageBox, while the box would be up.
  std::function<void()> onMessage;

  // "pump", "wait", "message", "end", "present", "refresh", "pace", "pump within frame"
  std::vector<std::string> events;
  std::vector<std::string> messages;
  std::vector<std::string> captions;
  std::vector<ToolkitColour> foreColours;
  std::vector<ToolkitColour> borderColours;
  int pumpCount = 0;
  int waitCount = 0;
  int endProgramCalls = 0;
  int presentedFrames = 0;
  int debuggerRefreshes = 0;
  int stopOffers = 0;
  bool answerStop = false;  // how messages offering Stop are answered
  int paceWaits = 0;
  int64_t waitedNs = 0;
  std::vector<int64_t> pumpsWithinFrame;  // the clock at each
  int64_t clockNs = 0;
  int64_t clockStepNs = 0;
  const int32_t* lastFrame = nullptr;
  int32_t lastWidth = 0;
  int32_t lastHeight = 0;
};

}  // namespace tamo::test
