/*
 * Puts the joystick settings into menus: ports_ holds the choices that count, and the check marks
 * only mirror them. A click on an entry or on "Swap Ports" changes ports_ first, then redraws the
 * marks and calls `chosen`; choose() and swap() called from code leave `chosen` alone. Key events
 * become a JoystickKey and go to ports_, whose answer says whether a joystick took the key. poll()
 * rebuilds both port menus when the pads change, then reads the lines.
 */
#include "ui/joystick_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>
#include <string>
#include <vector>

namespace tamo {

namespace {

// The right Control key's native key: X11's keysym Control_R, or the Windows scan code
// of the extended Control key.
constexpr quint32 kX11RightControl = 0xFFE4;
constexpr quint32 kWindowsRightControl = 0x11D;

// `name` is added to the port's name to make the action's object name, so the last entry for port
// 2 is "joystickPort2CursorKeys".
struct FixedEntry {
  const char* name;
  const char* caption;
  JoystickDevice device;
};
constexpr std::array<FixedEntry, 3> kFixedEntries{{
    {"None", "None", JoystickDevice::kNone},
    {"Keyboard", "Keyboard", JoystickDevice::kKeypad},
    {"CursorKeys", "Keyboard (Cursor Keys)", JoystickDevice::kCursorKeys},
}};

std::string portName(int port) {
  return "joystickPort" + std::to_string(port);
}

}  // namespace

JoystickKey joystickKeyOf(const QKeyEvent& event) {
  const bool rightControl =
      event.key() == Qt::Key_Control && (event.nativeVirtualKey() == kX11RightControl ||
                                         event.nativeScanCode() == kWindowsRightControl);
  return JoystickKey{event.key(), event.modifiers().testFlag(Qt::KeypadModifier), rightControl};
}

JoystickMenu::JoystickMenu(QMenu& machine, GamepadSource* pads) : pads_(pads), ports_(pads) {
  auto* joystick = new QMenu(QStringLiteral("Joystick"), &machine);
  joystick->setObjectName("Joystick");
  joystick->menuAction()->setObjectName("Joystick");
  for (int port = 1; port <= 2; ++port) {
    const std::string name = portName(port);
    auto* menu = new QMenu(QString::fromStdString("Port " + std::to_string(port)), joystick);
    menu->setObjectName(QString::fromStdString(name));
    menu->menuAction()->setObjectName(QString::fromStdString(name));
    joystick->addMenu(menu);
    portMenus_[static_cast<size_t>(port - 1)] = menu;
  }
  joystick->addSeparator();
  swap_ = joystick->addAction(QStringLiteral("Swap Ports"));
  swap_->setObjectName("swapPorts");
  // The window's shortcuts leave Alt to the Commodore key.
  swap_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J));
  // The handlers capture `this`, so the object must stay at its address for as long as the menu
  // can fire.
  QObject::connect(swap_, &QAction::triggered, joystick, [this] {
    swap();
    if (chosen) chosen();
  });
  machine.addSeparator();
  machine.addMenu(joystick);
  // fillPortMenu() finds its menu through portMenus_, so both pointers must be stored first.
  fillPortMenu(1);
  fillPortMenu(2);
}

// The entries are made afresh whenever the pads plugged in change.
void JoystickMenu::fillPortMenu(int port) {
  QMenu& menu = *portMenu(port);
  // The port's entries go before the menu is cleared: clear() deletes the actions, and
  // showChoices() walks entries_ for both ports, so a pointer left behind would dangle.
  std::erase_if(entries_, [port](const Entry& entry) { return entry.port == port; });
  menu.clear();
  auto* group = new QActionGroup(&menu);
  auto addChoice = [&](const std::string& name, const QString& caption,
                       const JoystickChoice& choice) {
    QAction* action = menu.addAction(caption);
    action->setObjectName(QString::fromStdString(portName(port) + name));
    action->setCheckable(true);
    group->addAction(action);
    entries_.push_back(Entry{action, port, choice});
    // The entry stays: deleting the menu's entries inside its own signal would pull them
    // from under Qt.
    QObject::connect(action, &QAction::triggered, &menu, [this, port, choice] {
      ports_.choose(port, choice);
      showChoices();
      if (chosen) chosen();
    });
  };
  for (const FixedEntry& entry : kFixedEntries) {
    addChoice(entry.name, QString::fromLatin1(entry.caption), JoystickChoice{entry.device, 0});
  }
  const std::vector<Gamepad> pads = pads_ != nullptr ? pads_->pads() : std::vector<Gamepad>{};
  const JoystickChoice& chosenNow = ports_.choice(port);
  // A pad chosen in an earlier run or unplugged since stays the choice until another is made.
  const size_t shown = chosenNow.device == JoystickDevice::kGamepad
                           ? std::max(pads.size(), static_cast<size_t>(chosenNow.gamepad) + 1)
                           : pads.size();
  // With one pad plugged in and index 2 chosen, shown is max(1, 2 + 1) = 3: the pad's name, then
  // two entries "not connected". Without them the choice would have no entry to check.
  for (size_t i = 0; i < shown; ++i) {
    const std::string number = std::to_string(i + 1);
    const std::string detail = i < pads.size() ? pads[i].name : "not connected";
    addChoice("Gamepad" + number, QString::fromStdString("Gamepad " + number + " (" + detail + ")"),
              JoystickChoice{JoystickDevice::kGamepad, static_cast<int>(i)});
  }
  // This tests the pads, not `shown`, so the line can follow "not connected" entries. It is left
  // out of entries_ and so takes no check mark.
  if (pads.empty()) {
    QAction* none = menu.addAction(QStringLiteral("No gamepad found"));
    none->setObjectName(QString::fromStdString(portName(port) + "NoGamepad"));
    none->setEnabled(false);
  }
  showChoices();
}

// setChecked() does not emit triggered, so redrawing the marks cannot run the choice handlers.
// Both fields of a choice must match, so a fixed device needs gamepad 0 to show as checked.
void JoystickMenu::showChoices() {
  for (const Entry& entry : entries_) {
    entry.action->setChecked(ports_.choice(entry.port) == entry.choice);
  }
}

void JoystickMenu::choose(int port, const JoystickChoice& choice) {
  ports_.choose(port, choice);
  fillPortMenu(port);
}

// Both menus are refilled, not just re-marked, since a "not connected" entry has to move with its
// choice to the other port.
void JoystickMenu::swap() {
  ports_.swap();
  fillPortMenu(1);
  fillPortMenu(2);
}

bool JoystickMenu::keyPress(const QKeyEvent& event) {
  return ports_.press(joystickKeyOf(event));
}

bool JoystickMenu::keyRelease(const QKeyEvent& event) {
  // A key held down repeats as releases and presses: the joystick stays closed meanwhile.
  if (event.isAutoRepeat()) return ports_.takes(joystickKeyOf(event));
  return ports_.release(joystickKeyOf(event));
}

std::array<uint8_t, 2> JoystickMenu::poll() {
  if (pads_ != nullptr && pads_->poll()) {
    fillPortMenu(1);
    fillPortMenu(2);
  }
  return ports_.lines();
}

}  // namespace tamo
