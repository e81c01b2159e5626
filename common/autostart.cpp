#include "common/autostart.h"

#include "common/machine_model.h"
#include "common/screen_text.h"
#include "common/toolkit.h"

namespace tamo {
namespace {

// Long enough for the stock KERNAL's memory test and BASIC's start.
constexpr uint64_t kPromptFrameLimit = 3000;
constexpr int32_t kCursorRow = 0x00D6;
// 0 while the screen editor blinks the cursor waiting for typed input (both KERNALs).
constexpr int32_t kCursorBlinkOff = 0x00CC;

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

void Autostart::onFrameEnd(MachineModel& machine, Toolkit& toolkit) {
  if (finished_ || machine.frameEnds() == lastFrameEnd_) return;
  lastFrameEnd_ = machine.frameEnds();
  ++frames_;
  // The lines are typed where the cursor is, so it must wait at the start of an empty row:
  // not on a half-typed line, not while a program runs (READY. may still be on the screen).
  const std::array<uint8_t, 0x10000> memory = machine.processorView();
  const uint16_t screen = machine.screenAddress();
  const auto screenRowText = [&](int row) { return trimmed(screenRow(memory, screen, row)); };
  const int cursorRow = memory[kCursorRow];
  const std::string cursorText =
      cursorRow < kTextRows ? screenRowText(cursorRow) : std::string("?");
  bool basicReady = false;
  if (cursorText.empty() && memory[kCursorBlinkOff] == 0) {
    for (int row = 0; row < kTextRows; ++row) {
      if (screenRowText(row) == "READY.") basicReady = true;
    }
  }
  const bool monitorReady = !basicReady && cursorText == ">";
  if (basicReady) {
    machine.typeText(atBasic_);
  } else if (monitorReady) {
    if (atMonitor_.empty()) {
      toolkit.messageBox(refusal_);
    } else {
      machine.typeText(atMonitor_);
    }
  } else if (frames_ < kPromptFrameLimit) {
    return;
  } else {
    toolkit.messageBox("The machine showed no prompt; the program was not started");
  }
  finished_ = true;
}

}  // namespace tamo
