/*
 * Flattens the main window's menu bar into a list of lines, each with its depth, and compares that
 * list with a written-out one; other tests trigger single items by object name and look at what
 * changes in the machine, the model switch and the sound. Most tests use the fixture's window,
 * which is loaded and started but runs frames only when a test asks for them. Tests that need
 * other start options build their own window and look at it straight after construction. The
 * frameskip picks at the end run frame by frame, since what counts there is the moment at which a
 * new level takes hold.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "tests/ui/window_fixture.h"

namespace tamo::test {
namespace {

// One menu entry as the tests compare it. Titles in the menu bar have depth 0, their items depth
// 1, and each submenu adds one.
struct MenuLine {
  int depth;
  std::string name;
  std::string caption;
  bool enabled;
  // Compares the four fields, so that comparing two vectors of lines also checks the order and the
  // number of entries.
  bool operator==(const MenuLine&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MenuLine. A failed comparison then shows an indented menu: fs1 at depth 2 is printed after four
// spaces.
void PrintTo(const MenuLine& line, std::ostream* os) {
  *os << std::string(line.depth * 2, ' ') << line.name << " \"" << line.caption << "\" "
      << (line.enabled ? "enabled" : "disabled");
}

// Appends in display order, depth first: an entry, then its whole submenu, then the next entry.
// expectedTree lists its rows in the same order.
void collect(const QList<QAction*>& actions, int depth, std::vector<MenuLine>& lines) {
  for (const QAction* action : actions) {
    lines.push_back({depth, action->objectName().toStdString(), action->text().toStdString(),
                     action->isEnabled()});
    // An action without a submenu has a null menu, which is where the recursion ends.
    if (action->menu() != nullptr) collect(action->menu()->actions(), depth + 1, lines);
  }
}

std::vector<MenuLine> menuTree(frmTamo& window) {
  std::vector<MenuLine> lines;
  collect(window.menuBar()->actions(), 0, lines);
  return lines;
}

// The menu as it should look right after start. The debugger option changes just the two items
// under Debug. A new menu entry needs a row at the same position here, one deeper than the menu it
// belongs to.
std::vector<MenuLine> expectedTree(bool debugItemsEnabled) {
  std::vector<MenuLine> tree = {
      {0, "File", "File", true},
      {1, "Load64", "Load D64", true},
      {1, "loadProgram", "Load Program...", true},
      {1, "attachFolder", "Attach Folder as Drive 8...", true},
      {1, "detachDrive", "Detach Drive 8", true},
      {1, "saveState", "Save State...", false},  // the hardware model's; the designed runs
      {1, "loadState", "Load State...", false},
      {1, "", "", true},                          // separator
      {1, "recentFiles", "Recent Files", false},  // until a file is started
      {0, "Debug", "Debug", true},
      {1, "On", "Debug Mode On", debugItemsEnabled},
      {1, "Off", "Debug Mode Off", debugItemsEnabled},
      {0, "videm", "Video Emulation", true},
      {1, "fps", "Frameskip Level", true},
      {2, "renall", "Render All Frames", true},
      {2, "fs1", "Every other one", true},
      {2, "fs2", "Skip 2 show 1", true},
      {2, "fs3", "Skip 3 show 1", true},
      {1, "windowSize", "Window Size", true},
      {2, "zoom1", "1x", true},
      {2, "zoom2", "2x", true},
      {2, "zoom3", "3x", true},
      {1, "fullScreen", "Full Screen", true},
      {0, "Machine", "Machine", true},
      {1, "machineReset", "Reset", true},
      {1, "warpSpeed", "Warp Speed", true},
      {1, "", "", true},  // separator
      {1, "exact6510", "Exact 6510 Processor", true},
      {1, "c64Hardware", "C64 Hardware", true},
      {1, "cia6526a", "CIA 6526A", true},
      {1, "", "", true},  // separator
      {1, "romFolder", "ROM Folder...", true},
      {1, "builtInRoms", "Built-in ROM Set", true},
      {1, "", "", true},  // separator
      {1, "sound", "Sound", true},
      {1, "sidModel", "SID Model", true},
      {2, "sid6581", "6581", true},
      {2, "sid8580", "8580", true},
      {1, "volume", "Volume", true},
      {2, "volume100", "100%", true},
      {2, "volume75", "75%", true},
      {2, "volume50", "50%", true},
      {2, "volume25", "25%", true},
      {1, "", "", true},  // separator
      {1, "Joystick", "Joystick", true},
  };
  // SDL2 finds no game controller on the machines the tests run on.
  for (const std::string port : {"1", "2"}) {
    // Port 1 gives "joystickPort1", and its choices add their own ending, as in
    // "joystickPort1Keyboard".
    const std::string name = "joystickPort" + port;
    // Appended at the end, so these rows belong to Joystick only as long as that is the last row
    // of the table above.
    tree.insert(tree.end(), {{2, name, "Port " + port, true},
                             {3, name + "None", "None", true},
                             {3, name + "Keyboard", "Keyboard", true},
                             {3, name + "CursorKeys", "Keyboard (Cursor Keys)", true},
                             {3, name + "NoGamepad", "No gamepad found", false}});
  }
  // Depth 2 again: these are siblings of the two ports, not choices of port 2.
  tree.insert(tree.end(), {{2, "", "", true}, {2, "swapPorts", "Swap Ports", true}});
  return tree;
}

using MenuTest = WindowTest;

TEST_F(MenuTest, TreeHasCaptionsOrderAndEnabledStates) {
  EXPECT_EQ(menuTree(window), expectedTree(false));
}

// This window gets no ROM set, so the tree and its enabled states have to be complete once the
// constructor returns.
TEST(MenuWithDebugger, DebugItemsAreEnabled) {
  frmTamo window(WindowOptions{.debugger = true});
  EXPECT_EQ(menuTree(window), expectedTree(true));
}

// The order of the items matters: the window starts at level 3, and the sequence 1, 0, 2, 3 makes
// each trigger a real change. With fs3 first, an item that did nothing would pass.
TEST_F(MenuTest, FrameskipItemsSetTheLevelAndNothingElse) {
  const std::pair<const char*, uint8_t> items[] = {
      {"fs1", 1}, {"renall", 0}, {"fs2", 2}, {"fs3", 3}};
  for (const auto& [name, level] : items) {
    // Picking a level must leave the countdown in progress alone; FrameskipPickTest below shows
    // when the new level is taken up.
    const uint8_t countdown = m.frameskip;
    control<QAction>(name)->trigger();
    EXPECT_EQ(m.skiplevel, level) << name;
    EXPECT_EQ(m.frameskip, countdown) << name;
    EXPECT_EQ(m.deb, kFalse) << name;
  }
}

TEST_F(MenuTest, ResetDoesWhatTheResetKeyDoes) {
  // Values that a reset has to replace, so that the checks below cannot pass on the state the
  // fixture left behind.
  m.PC = 0x1234;
  m.sp = 0x80;
  m.Iflag = 1;
  control<QAction>("machineReset")->trigger();
  EXPECT_EQ(m.PC, cell::kReset);
  EXPECT_EQ(m.sp, 0xFF);
  EXPECT_EQ(m.Iflag, 0);
  EXPECT_EQ(m.mem[cell::kKeyBuffer], kResetKey);
}

TEST_F(MenuTest, WarpSpeedIsCheckableOnCtrlShiftWAndOffAtStart) {
  auto* warp = control<QAction>("warpSpeed");
  EXPECT_TRUE(warp->isCheckable());
  EXPECT_EQ(warp->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
  EXPECT_FALSE(warp->isChecked());
  EXPECT_TRUE(m.realTime()) << "the window runs in real time by default";
  // Triggering a checkable action flips its check mark as a click does, so the mark and the
  // machine's pace are tested together.
  warp->trigger();
  EXPECT_TRUE(warp->isChecked());
  EXPECT_FALSE(m.realTime());
  warp->trigger();
  EXPECT_TRUE(m.realTime());
}

TEST(MenuWarpOption, StartsTheWindowAtWarpSpeed) {
  frmTamo window(WindowOptions{.warp = true});
  EXPECT_TRUE(window.findChild<QAction*>("warpSpeed")->isChecked());
  EXPECT_FALSE(window.machine().realTime());
}

// QAction ignores a trigger while it is disabled, so neither item reaches the machine and the
// level stays at its starting value, 3.
TEST_F(MenuTest, DisabledItemsCannotBeChosen) {
  for (const char* name : {"On", "Off"}) control<QAction>(name)->trigger();
  EXPECT_EQ(m.deb, kFalse);
  EXPECT_EQ(m.skiplevel, 3);
}

// Switching takes effect at once and changes nothing else: registers, memory and settings stay.
TEST_F(MenuTest, ExactProcessorItemSwitchesTheProcessor) {
  auto* item = control<QAction>("exact6510");
  EXPECT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(m.processor, Processor::kTable);
  // Marks that differ from the starting state, such as level 1 instead of 3: a switch that reset
  // or rebuilt the machine would lose them.
  m.Accumulator = 0x42;
  m.setSkipLevel(1);
  const int32_t pc = m.PC;
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(m.processor, Processor::kExact);
  EXPECT_EQ(m.Accumulator, 0x42);
  EXPECT_EQ(m.skiplevel, 1);
  EXPECT_EQ(m.PC, pc);
  item->trigger();
  EXPECT_EQ(m.processor, Processor::kTable);
}

TEST(MenuWithExactProcessor, StartsCheckedWhenChosenOnTheCommandLine) {
  frmTamo window(WindowOptions{.processor = Processor::kExact});
  EXPECT_TRUE(window.findChild<QAction*>("exact6510")->isChecked());
  EXPECT_EQ(window.machine().processor, Processor::kExact);
}

// The item shows the model the window started in; choosing it ends the running loop so
// that the other model starts from power-on.
TEST_F(MenuTest, TheC64HardwareItemAsksForTheOtherModel) {
  auto* item = control<QAction>("c64Hardware");
  EXPECT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(window.models().kind(), MachineKind::kDesigned);
  auto* exact = control<QAction>("exact6510");
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  // No loop is running in this test, so the switch gets no further than the request: the run state
  // has ended and `m` is still the designed machine.
  EXPECT_EQ(m.runState, RunState::kEnded);
  // The exact processor is part of the model: shown chosen, not to be changed.
  EXPECT_TRUE(exact->isChecked());
  EXPECT_FALSE(exact->isEnabled());
  EXPECT_EQ(m.processor, Processor::kTable);  // the designed machine's choice is kept
  // Choosing the item again takes the request back, and the processor item shows the designed
  // machine's own choice once more: the table processor, free to change.
  item->trigger();
  EXPECT_FALSE(exact->isChecked());
  EXPECT_TRUE(exact->isEnabled());

  frmTamo c64Window(WindowOptions{.machine = MachineKind::kC64});
  EXPECT_TRUE(c64Window.findChild<QAction*>("c64Hardware")->isChecked());
  EXPECT_FALSE(c64Window.findChild<QAction*>("exact6510")->isEnabled());
}

// "Sound" (Ctrl+Shift+M), "SID Model" and the volume act on the hardware model's SID: the
// model is set at once; sound is never made at warp speed or with "Sound" off (and, with no
// audio device, not at all).
class SoundMenuTest : public WindowTest {
 protected:
  // The model has to be chosen at construction, because the switch has no hardware model to hand
  // out while the designed one runs.
  SoundMenuTest() : WindowTest(idleCode(), WindowOptions{.machine = MachineKind::kC64}) {}
};

TEST_F(SoundMenuTest, ItemsSetTheSidAndMuteAtWarpSpeed) {
  c64::C64* hardware = window.models().hardware();
  // An assertion that ends the test, since the pointer is used from here on.
  ASSERT_NE(hardware, nullptr);
  auto* sound = control<QAction>("sound");
  EXPECT_TRUE(sound->isCheckable());
  EXPECT_TRUE(sound->isChecked());
  EXPECT_EQ(sound->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  control<QAction>("sid8580")->trigger();
  EXPECT_EQ(hardware->sid().model(), SidModel::k8580);
  EXPECT_FALSE(control<QAction>("sid6581")->isChecked());
  control<QAction>("sid6581")->trigger();
  EXPECT_EQ(hardware->sid().model(), SidModel::k6581);
  // Whether sound plays depends on the audio device of the machine running the test, so the two
  // are compared with each other and not with a fixed value.
  EXPECT_EQ(hardware->soundOn(), window.soundPlaying());
  control<QAction>("warpSpeed")->trigger();
  EXPECT_FALSE(hardware->soundOn());
  EXPECT_FALSE(window.soundPlaying());
  // Warp speed has to end before "Sound" is switched off; otherwise the silence checked below
  // could still come from warp speed.
  control<QAction>("warpSpeed")->trigger();
  sound->trigger();
  EXPECT_FALSE(sound->isChecked());
  EXPECT_FALSE(hardware->soundOn());
  control<QAction>("volume50")->trigger();
  EXPECT_TRUE(control<QAction>("volume50")->isChecked());
  EXPECT_FALSE(control<QAction>("volume100")->isChecked());
}

// The command line's or the stored choices show in the menu from the start.
TEST(SoundMenuAtStart, ShowsTheChosenSidSoundAndVolume) {
  // Sound is on by default, so the unchecked item shows that the option was taken over.
  frmTamo window(WindowOptions{
      .machine = MachineKind::kC64, .sid = SidModel::k8580, .sound = false, .volume = 50});
  EXPECT_TRUE(window.findChild<QAction*>("sid8580")->isChecked());
  EXPECT_FALSE(window.findChild<QAction*>("sound")->isChecked());
  EXPECT_TRUE(window.findChild<QAction*>("volume50")->isChecked());
}

// The hardware model's CIAs: the 6526 unless the window was started with the 6526A; the
// choice holds for the model running now and the next one started.
TEST_F(MenuTest, TheCia6526AItemChoosesTheLaterChip) {
  auto* item = control<QAction>("cia6526a");
  EXPECT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(window.models().ciaModel(), c64::Cia::Model::k6526);
  // The window runs the designed model, so the choice is held by the model switch and read back
  // from there.
  item->trigger();
  EXPECT_EQ(window.models().ciaModel(), c64::Cia::Model::k6526A);
  item->trigger();
  EXPECT_EQ(window.models().ciaModel(), c64::Cia::Model::k6526);

  frmTamo laterWindow(WindowOptions{.machine = MachineKind::kC64, .cia = c64::Cia::Model::k6526A});
  EXPECT_TRUE(laterWindow.findChild<QAction*>("cia6526a")->isChecked());
  EXPECT_EQ(laterWindow.models().ciaModel(), c64::Cia::Model::k6526A);
}

// The counterpart of DisabledItemsCannotBeChosen: the same two items, but with the debugger their
// triggers reach the machine.
TEST(MenuWithDebugger, DebugItemsSwitchDebugMode) {
  frmTamo window(WindowOptions{.debugger = true});
  Machine& m = window.machine();
  window.findChild<QAction*>("On")->trigger();
  EXPECT_EQ(m.deb, kTrue);
  window.findChild<QAction*>("Off")->trigger();
  EXPECT_EQ(m.deb, kFalse);
}

// A level picked in the event pump of a frame end takes effect at once when the countdown
// is 0 there, and otherwise once the countdown in progress has run out.
struct LevelPick {
  // Becomes the ending of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // Object name of the menu item to trigger.
  const char* item;
  int atFrame;  // the frame end in whose pump the level is picked
  // Numbers of the frames, counted from 1 to 9, that should reach the display.
  std::vector<int> presented;
};

// Each pick gets a new window, so the countdown starts afresh at level 3.
class FrameskipPickTest : public WindowTest, public ::testing::WithParamInterface<LevelPick> {};

TEST_P(FrameskipPickTest, PresentsTheExpectedFrames) {
  const LevelPick& pick = GetParam();
  auto* display = control<VicDisplay>("VicDisplay");
  std::vector<int> presented;
  for (int frame = 1; frame <= 9; ++frame) {
    if (frame == pick.atFrame) {
      // Only queued here: the trigger runs when runFrames pumps events at the frame end. The check
      // below makes sure that it has not run earlier.
      QTimer::singleShot(0, control<QAction>(pick.item), &QAction::trigger);
      EXPECT_EQ(m.skiplevel, 3) << "handled before the pump";
    }
    // The display counts its stretches, so a higher count after the frame means that this frame
    // was presented.
    const uint64_t before = display->stretches();
    m.runFrames(1);
    if (display->stretches() > before) presented.push_back(frame);
  }
  EXPECT_EQ(presented, pick.presented);
}

// At level 3 the countdown stands at 0, 3, 2, 1, 0 in frames 1 to 5, so frames 1, 5 and 9 are
// shown. Picking fs1 in frame 2 finds it at 3: frame 5 is still the next one shown, and from there
// every other frame, 7 and 9. Picking fs2 in frame 1 finds it at 0 and counts from there: 4, then
// 7.
INSTANTIATE_TEST_SUITE_P(
    Picks, FrameskipPickTest,
    ::testing::Values(LevelPick{"AllFramesAtCountdown0", "renall", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      LevelPick{"Skip2AtCountdown0", "fs2", 1, {1, 4, 7}},
                      LevelPick{"EveryOtherAtCountdown3Waits", "fs1", 2, {1, 5, 7, 9}},
                      LevelPick{"AllFramesAtCountdown1Waits", "renall", 4, {1, 5, 6, 7, 8, 9}},
                      LevelPick{"SameLevelChangesNothing", "fs3", 3, {1, 5, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamo::test
