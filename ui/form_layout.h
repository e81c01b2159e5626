#pragma once

#include <array>

class QCheckBox;
class QSize;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace tamo {

class BorderBox;
class VicDisplay;

// The inner area of the window below the menu bar; the debugger panel begins below it.
constexpr int kInnerWidth = 378;
constexpr int kInnerHeight = 286;
// Tall enough to show the debugger panel as well.
constexpr int kInnerHeightWithDebugger = 570;
constexpr int kDebuggerPanelTop = 288;

struct DisplayControls {
  BorderBox* Boder = nullptr;
  VicDisplay* vicDisplay = nullptr;
  // The picture is a whole display (border included): it fills the border box, its aspect
  // kept, instead of the picture box's place in it.
  bool wholeDisplay = false;
  int wholeWidth = 384;
  int wholeHeight = 272;
};

// The controls `Debugger` writes, in the order of the panel's frames.
struct DebuggerControls {
  QLineEdit* Text2 = nullptr;
  QLineEdit* Text3 = nullptr;
  QLineEdit* Text4 = nullptr;
  QLineEdit* Text5 = nullptr;
  QLineEdit* Text6 = nullptr;
  QLineEdit* Text7 = nullptr;
  QLineEdit* Text8 = nullptr;
  QLineEdit* Text9 = nullptr;
  std::array<QCheckBox*, 7> flagBoxes{};  // Check1 to Check7
  QPlainTextEdit* Text1 = nullptr;
};

// `Frame1` with the border box `Boder` and the picture box `VicDisplay` in it.
DisplayControls buildDisplayPart(QWidget& inner);

// `Frame2` and everything in it, placed 288 pixels below the top of the inner area.
DebuggerControls buildDebuggerPanel(QWidget& inner);

// The window at `factor` times its design size: `Frame1`, `Boder` and `VicDisplay` grow as
// one, the debugger panel keeps its size and its place below them. Factor 1 is the design.
QSize innerSizeFor(int factor, bool withDebugger);
void placeAtSize(const DisplayControls& display, QWidget& debuggerPanel, int factor);

// Full screen: `Frame1` covers `area` and `Boder` fills as much of it as its aspect allows,
// centred, with `VicDisplay` in it as at the design size.
void placeFillingScreen(const DisplayControls& display, const QSize& area);

}  // namespace tamo
