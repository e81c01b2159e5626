#include "core/autostart.h"

#include "common/toolkit.h"
#include "core/machine.h"
#include "core/screen_text.h"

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

void Autostart::onFrameEnd(Machine& machine) {
  onFrameEnd(machine, [&machine](const std::string& text) { machine.typeText(text); });
}

void Autostart::onFrameEnd(Machine& machine, const std::function<void(const std::string&)>& type) {
  if (finished_ || machine.frameEnds == lastFrameEnd_) return;
  lastFrameEnd_ = machine.frameEnds;
  ++frames_;
  // The lines are typed where the cursor is, so it must wait at the start of an empty row:
  // not on a half-typed line, not while a program runs (READY. may still be on the screen).
  const int cursorRow = machine.mem[kCursorRow];
  const std::string cursorText =
      cursorRow < kTextRows ? trimmed(screenRow(machine, cursorRow)) : std::string("?");
  bool basicReady = false;
  if (cursorText.empty() && machine.mem[kCursorBlinkOff] == 0) {
    for (int row = 0; row < kTextRows; ++row) {
      if (trimmed(screenRow(machine, row)) == "READY.") basicReady = true;
    }
  }
  const bool monitorReady = !basicReady && cursorText == ">";
  if (basicReady) {
    type(atBasic_);
  } else if (monitorReady) {
    if (atMonitor_.empty()) {
      machine.toolkit().messageBox(refusal_);
    } else {
      type(atMonitor_);
    }
  } else if (frames_ < kPromptFrameLimit) {
    return;
  } else {
    machine.toolkit().messageBox("The machine showed no prompt; the program was not started");
  }
  finished_ = true;
}

}  // namespace tamo
