#pragma once

#include <array>

class QAction;
class QMenu;
class QMenuBar;

namespace tamo {

// The menu items that have Click handlers.
struct MenuActions {
  QAction* Load64 = nullptr;
  QAction* loadProgram = nullptr;
  QAction* attachFolder = nullptr;
  QAction* detachDrive = nullptr;
  QAction* saveState = nullptr;  // Ctrl+Shift+S: a snapshot of the hardware model
  QAction* loadState = nullptr;  // Ctrl+Shift+L
  QMenu* recentFiles = nullptr;  // "Recent Files": the files started last
  QAction* On = nullptr;
  QAction* Off = nullptr;
  std::array<QAction*, 4> frameskipLevels{};  // renall, fs1, fs2, fs3: skiplevel 0 to 3,
                                              // checkable, one at a time
  std::array<QAction*, 3> windowSizes{};      // 1x, 2x, 3x: checkable, one at a time
  QAction* fullScreen = nullptr;              // checkable, F11
  QMenu* machine = nullptr;                   // "Machine": entries of other settings follow
  QAction* reset = nullptr;                   // what the back-quote does
  QAction* warpSpeed = nullptr;               // checkable, Ctrl+Shift+W
  QAction* exactProcessor = nullptr;          // checkable: the exact 6510 runs the machine
  QAction* c64Hardware = nullptr;             // checkable: the C64 hardware model runs
  QAction* cia6526a = nullptr;                // checkable: the hardware model has 6526As
  QAction* romFolder = nullptr;               // ROM images from a folder, kept for later runs
  QAction* builtInRoms = nullptr;             // back to the built-in ROM set
  QAction* sound = nullptr;                   // checkable, Ctrl+Shift+M: the SID is heard
  std::array<QAction*, 2> sidModels{};        // "6581", "8580": checkable, one at a time
  std::array<QAction*, 4> volumes{};          // 100 %, 75 %, 50 %, 25 %: one at a time
};

// The volume each of MenuActions::volumes gives, 0 to 1.
constexpr std::array<double, 4> kVolumeSteps = {1.0, 0.75, 0.5, 0.25};

// "File", "Debug", "Video Emulation" and "Machine" with their items. The debug items are
// enabled only when the debugger is shown. "File" holds the drive-8 entries.
MenuActions buildMainMenu(QMenuBar& bar, bool debugItemsEnabled);

}  // namespace tamo
