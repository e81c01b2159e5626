/*
 * Checks the debugger panel against the machine state it displays. The parameterised cases set up
 * a record, call Debugger() directly and compare control texts and ticks, and a separate test
 * records the order in which the controls change. The tests built on pictureCode() switch debug
 * mode on and drive passes, where repaints are tied to the screen's refresh rate, so later states
 * are awaited with pumpUntil. The last test repeats the look at memory and raster line on the C64
 * model, reached through window.models() instead of m.
 */
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "tests/ui/window_fixture.h"

namespace tamo::test {
namespace {

// One arrangement of the machine and what the panel must then show, keyed by the controls' object
// names. Controls that a case leaves out are not checked: StatusWithNAndC says nothing of Check5
// to Check7.
struct PanelCase {
  const char* name;
  std::function<void(Machine&)> arrange;
  std::vector<std::pair<const char*, const char*>> texts;
  std::vector<std::pair<const char*, bool>> checks;
};

class DebuggerPanelTest : public WindowTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(DebuggerPanelTest, ShowsTheStateInHexadecimal) {
  const PanelCase& c = GetParam();
  c.arrange(m);
  window.Debugger();
  for (const auto& [name, text] : c.texts) {
    // The name is streamed because the loop gives every control the same source line; EXPECT lets
    // the remaining controls still be checked after a mismatch.
    EXPECT_EQ(control<QLineEdit>(name)->text().toStdString(), text) << name;
  }
  for (const auto& [name, checked] : c.checks) {
    EXPECT_EQ(control<QCheckBox>(name)->isChecked(), checked) << name;
  }
}

// Text8 is the status byte put together from the separate flag fields, with bit 5 set even when
// every flag is clear, hence 20. N and C give 80 + 01 + 20 = A1; Z, I, D, B and V give 02 + 04 +
// 08 + 10 + 40 + 20 = 7E. The lambda at the end makes the case name part of the test name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebuggerPanelTest,
    ::testing::Values(
        PanelCase{"RegistersWithoutLeadingZeros",
                  [](Machine& m) {
                    m.Accumulator = 0;
                    m.Xreg = 0x0A;
                    m.Yreg = 0xFF;
                    m.sp = 0xF3;
                  },
                  {{"Text2", "0"}, {"Text3", "A"}, {"Text4", "FF"}, {"Text5", "F3"}},
                  {}},
        PanelCase{"StatusWithEveryFlagClear",
                  [](Machine&) {},
                  {{"Text8", "20"}},
                  {{"Check1", false},
                   {"Check2", false},
                   {"Check3", false},
                   {"Check4", false},
                   {"Check5", false},
                   {"Check6", false},
                   {"Check7", false}}},
        PanelCase{"StatusWithNAndC",
                  [](Machine& m) { m.Nflag = m.Cflag = 1; },
                  {{"Text8", "A1"}},
                  {{"Check1", true}, {"Check2", false}, {"Check3", true}, {"Check4", false}}},
        PanelCase{"FlagsInTheirBoxes",
                  [](Machine& m) { m.Zflag = m.Iflag = m.Dflag = m.Vflag = m.Bflag = 1; },
                  {{"Text8", "7E"}},
                  {{"Check1", false},
                   {"Check2", true},
                   {"Check3", false},
                   {"Check4", true},
                   {"Check5", true},
                   {"Check6", true},
                   {"Check7", true}}},
        PanelCase{"ProgramCounterRasterLineAndNextOpcode",
                  [](Machine& m) {
                    // A program counter below $0100 shows that leading zeros are dropped here too,
                    // and the opcode is the byte in the cell it points at.
                    m.PC = 0x00FF;
                    m.mem[0x00FF] = 0xB5;
                    m.mem[cell::kRasterLine] = 0xC7;
                  },
                  {{"Text6", "FF"}, {"Text9", "B5"}, {"Text7", "C7"}},
                  {}},
        PanelCase{"ResetEntry", [](Machine& m) { m.PC = 0xFCE2; }, {{"Text6", "FCE2"}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

using DebuggerTest = WindowTest;

TEST_F(DebuggerTest, UpdatesTheControlsInTheirOrder) {
  std::vector<std::string> order;
  // Both signals fire only on an actual change, so a control that already held its new value would
  // be missing from the order. Connecting just before Debugger() keeps earlier changes out.
  for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
    QObject::connect(box, &QLineEdit::textChanged,
                     [&order, box] { order.push_back(box->objectName().toStdString()); });
  }
  for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
    QObject::connect(box, &QCheckBox::toggled,
                     [&order, box] { order.push_back(box->objectName().toStdString()); });
  }
  // Every control changes from its design state.
  m.Nflag = m.Zflag = m.Cflag = m.Iflag = m.Dflag = m.Vflag = m.Bflag = 1;
  m.PC = 0xC000;
  m.mem[cell::kRasterLine] = 1;
  m.mem[0xC000] = 0xEA;

  window.Debugger();
  EXPECT_EQ(order, (std::vector<std::string>{"Text2", "Text3", "Text4", "Check1", "Check2",
                                             "Check3", "Check4", "Check5", "Check6", "Check7",
                                             "Text5", "Text6", "Text7", "Text8", "Text9"}));
  // Without debugger = true the disassembly stays empty; DebuggerWindowTest covers the filled one.
  EXPECT_TRUE(control<QPlainTextEdit>("Text1")->toPlainText().isEmpty());
}

class DebuggerWindowTest : public WindowTest {
 protected:
  DebuggerWindowTest() : WindowTest(pictureCode(), WindowOptions{.debugger = true}) {}
};

TEST_F(DebuggerWindowTest, DebugModeRefreshesThePanelBeforeEveryPass) {
  control<QAction>("On")->trigger();
  m.runPass();  // shows $FCE2, then runs LDA #$04 and STA $0288
  EXPECT_EQ(control<QLineEdit>("Text6")->text(), "FCE2");
  m.runPass();  // the state before it is shown at the next refresh of the screen
  // The first pass paints at once, but this one falls within the same refresh interval, so events
  // must run before the text appears. LDA and STA take 2 + 3 bytes, which moves PC from $FCE2 to
  // $FCE7.
  EXPECT_TRUE(pumpUntil([&] { return control<QLineEdit>("Text6")->text() == "FCE7"; }));
  EXPECT_EQ(control<QLineEdit>("Text2")->text(), "4");
}

TEST_F(DebuggerWindowTest, ControlsRepaintAtMostOncePerRefreshOfTheScreen) {
  control<QAction>("On")->trigger();
  // The panel follows the screen's refresh rate, as the picture does.
  const double intervalMs = control<VicDisplay>("VicDisplay")->repaintIntervalNs() / 1e6;
  const uint64_t before = window.panelRefreshes();
  QElapsedTimer running;
  running.start();
  uint64_t passes = 0;
  while (running.elapsed() < 100) {
    m.runPass();
    ++passes;
  }
  // Read before elapsed() is taken again below, so the time allowed can only be longer than the
  // time counted. The extra 1 is for the refresh that opens the first interval: at 20 ms, 100 ms
  // allows 6.
  const uint64_t refreshes = window.panelRefreshes() - before;
  EXPECT_GE(refreshes, 1u);
  EXPECT_LE(static_cast<double>(refreshes), running.elapsed() / intervalMs + 1);
  // Guards against a refresh per pass, which the bound on time alone would miss on a slow machine.
  EXPECT_GT(passes, 10 * refreshes);

  // Once the passes stop, the panel catches up with the state before the last one.
  m.Xreg = 0x5A;
  m.runPass();
  EXPECT_TRUE(pumpUntil([&] { return control<QLineEdit>("Text3")->text() == "5A"; }));
}

TEST_F(DebuggerWindowTest, DisassemblyShowsTwelveInstructionsFromThePC) {
  window.Debugger();
  const QStringList lines = control<QPlainTextEdit>("Text1")->toPlainText().split('\n');
  // ASSERT, since the lines are indexed next.
  ASSERT_EQ(lines.size(), 12);
  EXPECT_EQ(lines[0], "FCE2 LDA #$04");
  EXPECT_EQ(lines[1], "FCE4 STA $0288");
  EXPECT_EQ(lines[2], "FCE7 LDA #$01");
}

// In the hardware model the panel shows the processor's view of memory, the KERNAL image
// banked in over the RAM beneath, and the video chip's raster line.
class HardwareDebuggerTest : public WindowTest {
 protected:
  HardwareDebuggerTest()
      : WindowTest(idleCode(), WindowOptions{.debugger = true, .machine = MachineKind::kC64}) {}
};

TEST_F(HardwareDebuggerTest, ShowsTheBankedInRomAndTheVideoChipsLine) {
  auto pc = [&] { return window.models().current().programCounter(); };
  RegisterValues idleLoop;
  idleLoop.pc = cell::kReset;
  window.models().current().applyRegisterValues(idleLoop);
  // A precondition for what follows: the registers must have been taken over before the loop runs.
  ASSERT_EQ(pc(), cell::kReset);  // in the KERNAL image: RAM there holds 0
  // A JMP to itself leaves PC in place while the raster line moves on, which the check of Text7
  // relies on.
  window.models().runFrames(1, 100);
  ASSERT_EQ(pc(), cell::kReset);
  window.Debugger();
  // 4C is the JMP opcode from the KERNAL image; a panel reading the RAM beneath would show 0.
  EXPECT_EQ(control<QLineEdit>("Text9")->text().toStdString(), "4C");
  EXPECT_NE(control<QLineEdit>("Text7")->text().toStdString(), "0");
  EXPECT_TRUE(control<QPlainTextEdit>("Text1")->toPlainText().startsWith("FCE2 JMP $FCE2"));
}

}  // namespace
}  // namespace tamo::test
