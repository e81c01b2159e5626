// "Machine" > "Joystick" on its own: the port menus' entries, game controllers plugged in and
// out, host keys taken for the ports, and the choices stored.
#include "ui/joystick_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

#include "common/joystick.h"
#include "tests/support/fake_gamepads.h"
#include "tests/support/temp_folder.h"
#include "ui/remembered_choices.h"
#include "ui/settings_store.h"

namespace tamo::test {
namespace {

// One line of a port menu as a test sees it. The defaulted comparison covers all four fields, so a
// whole menu can be checked as a vector, order included.
struct Entry {
  std::string name;
  std::string caption;
  bool enabled;
  bool checked;
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. Only the
// less usual states are spelled out: an enabled, unchecked entry prints just its name and caption.
void PrintTo(const Entry& entry, std::ostream* os) {
  *os << entry.name << " \"" << entry.caption << "\"" << (entry.enabled ? "" : " disabled")
      << (entry.checked ? " checked" : "");
}

// Reads the menu afresh at each call, in display order, so a test has to call it again after a
// poll has changed the entries.
std::vector<Entry> entriesOf(const QMenu& menu) {
  std::vector<Entry> entries;
  for (const QAction* action : menu.actions()) {
    entries.push_back({action->objectName().toStdString(), action->text().toStdString(),
                       action->isEnabled(), action->isChecked()});
  }
  return entries;
}

// The native key goes into Qt's virtual key slot, which on X11 carries the keysym; the scan code
// and the native modifiers stay 0.
QKeyEvent keyEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                   quint32 nativeKey = 0, bool autoRepeat = false) {
  return QKeyEvent(type, key, modifiers, 0, nativeKey, 0, QString(), autoRepeat);
}

class JoystickMenuTest : public ::testing::Test {
 protected:
  // The menu is built from the two members above it, so they must be declared first; they are also
  // destroyed after it.
  QMenu machine;
  FakeGamepads pads;
  JoystickMenu menu{machine, &pads};
};

TEST_F(JoystickMenuTest, EachPortOffersNoneTheTwoKeySetsAndSaysWhenNoGamepadIsFound) {
  QMenu* joystick = machine.findChild<QMenu*>("Joystick");
  ASSERT_NE(joystick, nullptr);
  EXPECT_EQ(joystick->title(), "Joystick");
  EXPECT_EQ(menu.portMenu(1)->title(), "Port 1");
  EXPECT_EQ(menu.portMenu(2)->title(), "Port 2");
  EXPECT_EQ(menu.swapAction()->text(), "Swap Ports");
  EXPECT_EQ(menu.swapAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J));
  EXPECT_EQ(entriesOf(*menu.portMenu(2)),
            (std::vector<Entry>{
                {"joystickPort2None", "None", true, true},
                {"joystickPort2Keyboard", "Keyboard", true, false},
                {"joystickPort2CursorKeys", "Keyboard (Cursor Keys)", true, false},
                {"joystickPort2NoGamepad", "No gamepad found", false, false},
            }));
  // Triggering the action is what a click does, so this goes through the menu's own wiring and not
  // through choose().
  machine.findChild<QAction*>("joystickPort2Keyboard")->trigger();
  EXPECT_EQ(menu.choice(2).device, JoystickDevice::kKeypad);
  // The swap exchanges both ports: port 2's keypad goes to port 1, and port 1's None comes back to
  // port 2. The check marks must follow the choices.
  menu.swapAction()->trigger();
  EXPECT_EQ(menu.choice(1).device, JoystickDevice::kKeypad);
  EXPECT_EQ(menu.choice(2).device, JoystickDevice::kNone);
  EXPECT_TRUE(machine.findChild<QAction*>("joystickPort1Keyboard")->isChecked());
  EXPECT_TRUE(machine.findChild<QAction*>("joystickPort2None")->isChecked());
}

TEST_F(JoystickMenuTest, PadsPluggedInAndOutComeAndGoInTheMenus) {
  // The number names the fake pad and shows up in its caption, while the entry is numbered by
  // position: pad 7 is Gamepad 1.
  pads.plug(7);
  menu.poll();
  QMenu& port2 = *menu.portMenu(2);
  ASSERT_EQ(entriesOf(port2).size(), 4u);
  EXPECT_EQ(entriesOf(port2)[3],
            (Entry{"joystickPort2Gamepad1", "Gamepad 1 (Pad 7)", true, false}));
  machine.findChild<QAction*>("joystickPort2Gamepad1")->trigger();
  GamepadControls controls;
  // The stick is far to the left and button A is down, so both lines show in one byte. The array's
  // index 0 is port 1, hence the 0 before it.
  controls.leftX = -20000;
  controls.buttonA = true;
  pads.move(7, controls);
  EXPECT_EQ(menu.poll(), (std::array<uint8_t, 2>{0, kJoystickLeft | kJoystickFire}));

  // A second pad makes five entries, three fixed and two pads, and rebuilding the list must not
  // lose the check mark on the first.
  pads.plug(9);
  menu.poll();
  EXPECT_EQ(entriesOf(port2).size(), 5u);
  EXPECT_TRUE(machine.findChild<QAction*>("joystickPort2Gamepad1")->isChecked());
  pads.unplug(7);
  pads.unplug(9);
  // The choice stays, shown as a pad not connected, and the port reads nothing.
  EXPECT_EQ(menu.poll(), (std::array<uint8_t, 2>{0, 0}));
  EXPECT_EQ(entriesOf(port2),
            (std::vector<Entry>{
                {"joystickPort2None", "None", true, false},
                {"joystickPort2Keyboard", "Keyboard", true, false},
                {"joystickPort2CursorKeys", "Keyboard (Cursor Keys)", true, false},
                {"joystickPort2Gamepad1", "Gamepad 1 (not connected)", true, true},
                {"joystickPort2NoGamepad", "No gamepad found", false, false},
            }));
  // The choice means the first pad, not a certain device: pad 11 takes the place that pad 7 had,
  // and its Down line is read in the same poll that finds it.
  pads.plug(11, kJoystickDown);
  EXPECT_EQ(menu.poll(), (std::array<uint8_t, 2>{0, kJoystickDown}));
}

TEST_F(JoystickMenuTest, KeysOfASetInUseAreTakenAndHeldThroughRepeats) {
  const auto keypad = Qt::KeypadModifier;
  // No port uses a key set yet, so the key is left for the C64's keyboard.
  EXPECT_FALSE(menu.keyPress(keyEvent(QEvent::KeyPress, Qt::Key_8, keypad)));
  menu.choose(2, JoystickChoice{JoystickDevice::kKeypad, 0});
  EXPECT_TRUE(menu.keyPress(keyEvent(QEvent::KeyPress, Qt::Key_8, keypad)));
  // The 8 of the digit row has the same key code; only the keypad modifier tells the two apart.
  EXPECT_FALSE(menu.keyPress(keyEvent(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier)));
  // X11 tells the right Control key by its keysym; the left one stays the C64's CTRL.
  EXPECT_TRUE(
      menu.keyPress(keyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 0xFFE4)));
  EXPECT_FALSE(
      menu.keyPress(keyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 0xFFE3)));
  // Index 1 is port 2: the keypad's 8 gives Up and the right Control key gives Fire, joined in one
  // byte.
  EXPECT_EQ(menu.lines()[1], kJoystickUp | kJoystickFire);
  // A repeat's release is still taken, so it can't reach the C64 as a key, but it leaves the line
  // held.
  EXPECT_TRUE(menu.keyRelease(keyEvent(QEvent::KeyRelease, Qt::Key_8, keypad, 0, true)));
  EXPECT_EQ(menu.lines()[1], kJoystickUp | kJoystickFire) << "a repeat lets nothing go";
  EXPECT_TRUE(menu.keyRelease(keyEvent(QEvent::KeyRelease, Qt::Key_8, keypad)));
  EXPECT_TRUE(
      menu.keyRelease(keyEvent(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, 0xFFE4)));
  EXPECT_EQ(menu.lines()[1], 0);
}

TEST_F(JoystickMenuTest, ChoicesAreStoredAndComeBackInTheNextRun) {
  // Declared before the store, so that the folder outlives the store that has its file there.
  TempFolder folder;
  SettingsStore store(QString::fromStdString((folder.path() / "tamo.ini").string()));
  // From here on a changed choice is written by itself: the test only triggers actions and then
  // reads the store.
  rememberJoystickChoices(menu, store);
  pads.plug(3);
  menu.poll();
  machine.findChild<QAction*>("joystickPort1Gamepad1")->trigger();
  machine.findChild<QAction*>("joystickPort2CursorKeys")->trigger();
  EXPECT_EQ(store.text(setting::kJoystickPort1), QString("gamepad1"));
  EXPECT_EQ(store.text(setting::kJoystickPort2), QString("cursor"));
  menu.swapAction()->trigger();
  EXPECT_EQ(store.text(setting::kJoystickPort1), QString("cursor"));
  EXPECT_EQ(store.text(setting::kJoystickPort2), QString("gamepad1"));
  // Stands for the next start, with nothing given but the store. The stored names count pads from
  // 1 and the choice from 0, so "gamepad1" comes back as index 0.
  const WindowOptions next = withStoredChoices({}, {}, store);
  EXPECT_EQ(next.joysticks[0], (JoystickChoice{JoystickDevice::kCursorKeys, 0}));
  EXPECT_EQ(next.joysticks[1], (JoystickChoice{JoystickDevice::kGamepad, 0}));
  store.setText(setting::kJoystickPort1, "paddle");  // not a choice: the default
  EXPECT_EQ(withStoredChoices({}, {}, store).joysticks[0], JoystickChoice{});
}

}  // namespace
}  // namespace tamo::test
