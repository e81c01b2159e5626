/*
 * Shows the processor's state in the debugger panel's controls. Each call of show replaces the
 * pending state and asks the pacer for a refresh; refresh then writes what differs from the last
 * state shown, so states in between may never appear.
 */
#include "ui/debugger_panel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

#include "common/hex.h"
#include "cpu/disassembler.h"

namespace tamo {
namespace {

constexpr int kDisassemblyLines = 12;

// Writes a text box only when what it shows changes; laying out a text costs far more than
// comparing.
void showHex(QLineEdit& box, uint32_t value, uint32_t shown, bool force) {
  if (force || value != shown) box.setText(QString::fromStdString(hexText(value)));
}

}  // namespace

DebuggerPanel::DebuggerPanel(const DebuggerControls& controls, bool disassembly)
    : controls_(controls),
      disassembly_(disassembly),
      pacer_(screenRefreshIntervalNs(*controls.Text2), [this] { refresh(); }) {}

void DebuggerPanel::show(const DebuggerView& m) {
  // Only a view is kept: the disassembly reads the bytes as they are when refresh runs, while the
  // registers and next opcode are copied here.
  memory_ = m.memory;
  // Filled by position, so the order must follow PanelValues. The mask keeps the opcode's index
  // within 64 KB: a pc of 0x10000 reads address 0.
  newest_ =
      PanelValues{m.a,  m.x,          m.y,      {m.n, m.z, m.c, m.i, m.d, m.v, m.b},         m.sp,
                  m.pc, m.rasterLine, m.status, m.memory[static_cast<size_t>(m.pc & 0xFFFF)]};
  pacer_.request();
}

// In the panel's order: Text2, Text3, Text4; Check1 to Check7; Text5 to Text9.
void DebuggerPanel::refresh() {
  ++refreshes_;
  const PanelValues& v = newest_;
  // The first refresh writes every box: a register at 0 equals the initial shown_ and would
  // otherwise leave the design's text standing.
  const bool all = !everShown_;
  showHex(*controls_.Text2, v.Accumulator, shown_.Accumulator, all);
  showHex(*controls_.Text3, v.Xreg, shown_.Xreg, all);
  showHex(*controls_.Text4, v.Yreg, shown_.Yreg, all);
  for (size_t i = 0; i < v.flags.size(); ++i) controls_.flagBoxes[i]->setChecked(v.flags[i] != 0);
  showHex(*controls_.Text5, v.sp, shown_.sp, all);
  showHex(*controls_.Text6, static_cast<uint32_t>(v.PC), static_cast<uint32_t>(shown_.PC), all);
  showHex(*controls_.Text7, v.rasterLine, shown_.rasterLine, all);
  showHex(*controls_.Text8, v.cpustat, shown_.cpustat, all);
  showHex(*controls_.Text9, v.nextOpcode, shown_.nextOpcode, all);
  shown_ = v;
  everShown_ = true;

  if (!disassembly_) return;
  QStringList lines;
  for (const std::string& line : disassemble(memory_, v.PC, kDisassemblyLines)) {
    lines << QString::fromStdString(line);
  }
  const QString text = lines.join('\n');
  // Setting the text again would also lose the reader's scroll position.
  if (text != disassemblyShown_) {
    disassemblyShown_ = text;
    controls_.Text1->setPlainText(text);
  }
}

}  // namespace tamo
