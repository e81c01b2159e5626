#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "common/machine_model.h"
#include "ui/form_layout.h"
#include "ui/refresh_pacer.h"

namespace tamo {

// What `Debugger` copies into the panel: registers, flags, program counter, raster line and
// the next opcode.
struct PanelValues {
  uint8_t Accumulator = 0;
  uint8_t Xreg = 0;
  uint8_t Yreg = 0;
  std::array<uint8_t, 7> flags{};  // N, Z, C, I, D, V, B: Check1 to Check7
  uint8_t sp = 0;
  int32_t PC = 0;
  uint8_t rasterLine = 0;
  uint8_t cpustat = 0;
  uint8_t nextOpcode = 0;
};

// The debugger panel's controls and what they show. The run loop hands it the state before
// every pass in debug mode; the controls take the newest state at most once per refresh of
// the screen, since writing fifteen controls costs a hundred times a pass.
class DebuggerPanel {
 public:
  // With `disassembly`, `Text1` shows the instructions from the program counter on.
  DebuggerPanel(const DebuggerControls& controls, bool disassembly);

  // Takes a machine's state for the next refresh; its memory stays valid until the next call.
  void show(const DebuggerView& view);
  uint64_t refreshes() const { return refreshes_; }

 private:
  void refresh();

  const DebuggerControls controls_;
  const bool disassembly_;
  std::span<const uint8_t> memory_;
  PanelValues newest_;
  PanelValues shown_;
  bool everShown_ = false;
  QString disassemblyShown_;
  RefreshPacer pacer_;
  uint64_t refreshes_ = 0;
};

}  // namespace tamo
