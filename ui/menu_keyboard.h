#pragma once

class QMenuBar;
class QWidget;

namespace tamo {

// Keeps the keyboard with the machine while menus are not in use: Alt alone never activates
// the menu bar (Alt is the Commodore key) and no Alt+letter is a mnemonic; F10 opens the
// first menu, as the mouse does; a menu closed by Esc or by a click elsewhere gives the
// focus back to `picture` at once, so the next Space or Return reaches the machine, not the
// menu bar. `picture` takes the focus when clicked and from the start.
void leaveKeyboardToMachine(QMenuBar& bar, QWidget& picture);

}  // namespace tamo
