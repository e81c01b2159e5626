#pragma once

#include <array>

class QAction;
class QMenuBar;

namespace tamo {

// The menu items that have Click handlers.
struct MenuActions {
  QAction* Load64 = nullptr;
  QAction* loadProgram = nullptr;
  QAction* attachFolder = nullptr;
  QAction* detachDrive = nullptr;
  QAction* On = nullptr;
  QAction* Off = nullptr;
  std::array<QAction*, 4> frameskipLevels{};  // renall, fs1, fs2, fs3: skiplevel 0 to 3
};

// "File", "Debug" and "Video Emulation" with their items. The debug items are enabled only
// when the debugger is shown. "File" holds the drive-8 entries.
MenuActions buildMainMenu(QMenuBar& bar, bool debugItemsEnabled);

}  // namespace tamo
