#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include "tests/ui/window_fixture.h"

namespace tamo::test {
namespace {

// What a control shows as its caption or text.
std::string shownText(const QWidget& widget) {
  if (auto* frame = qobject_cast<const QGroupBox*>(&widget)) return frame->title().toStdString();
  if (auto* box = qobject_cast<const QLineEdit*>(&widget)) return box->text().toStdString();
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->text().toStdString();
  if (auto* check = qobject_cast<const QAbstractButton*>(&widget)) {
    return check->text().toStdString();
  }
  if (auto* text = qobject_cast<const QPlainTextEdit*>(&widget)) {
    return text->toPlainText().toStdString();
  }
  return "";
}

struct Placement {
  const char* name;
  const char* parent;  // "" for the window's inner area
  QRect geometry;
  const char* text;
};

// Every control of the window: position within its parent, size and caption or text.
const Placement kPlacements[] = {
    {"Frame1", "", {1, 0, 376, 286}, ""},
    {"Boder", "Frame1", {8, 11, 360, 263}, ""},
    {"VicDisplay", "Boder", {16, 24, 320, 208}, ""},
    {"Frame2", "", {0, 288, 377, 281}, "Debugger"},
    {"Frame3", "Frame2", {8, 16, 161, 113}, "6510 CPU Registers"},
    {"Text2", "Frame3", {8, 16, 33, 19}, "Text2"},
    {"Label2", "Frame3", {48, 16, 33, 17}, "Acc"},
    {"Text3", "Frame3", {8, 40, 33, 19}, "Text2"},
    {"Label3", "Frame3", {48, 40, 33, 17}, "Xreg"},
    {"Text4", "Frame3", {8, 64, 33, 19}, "Text2"},
    {"Label4", "Frame3", {48, 64, 33, 17}, "Yreg"},
    {"Text5", "Frame3", {8, 88, 33, 19}, "Text2"},
    {"Label5", "Frame3", {48, 88, 81, 17}, "Stack Pointer"},
    {"Text8", "Frame3", {80, 16, 33, 19}, "Text8"},
    {"Label6", "Frame3", {120, 16, 33, 17}, "Status"},
    {"Frame4", "Frame2", {8, 136, 169, 137}, "Proccesor Flags"},
    {"Check1", "Frame4", {8, 16, 65, 13}, "N-----flag"},
    {"Check2", "Frame4", {8, 32, 65, 13}, "Z-----flag"},
    {"Check3", "Frame4", {8, 48, 65, 13}, "C-----flag"},
    {"Check4", "Frame4", {8, 64, 65, 13}, "I-----flag"},
    {"Check5", "Frame4", {8, 80, 65, 13}, "D-----flag"},
    {"Check6", "Frame4", {8, 96, 65, 13}, "V-----flag"},
    {"Check7", "Frame4", {8, 112, 65, 13}, "B-----flag"},
    {"Text9", "Frame4", {104, 16, 49, 19}, "Text9"},
    {"Text1", "Frame2", {184, 16, 185, 193}, ""},
    {"Label1", "Frame2", {192, 48, 73, 17}, "Disassembly"},
    {"Frame5", "Frame2", {184, 216, 97, 57}, "Program Counter"},
    {"Text6", "Frame5", {16, 24, 65, 19}, ""},
    {"Frame6", "Frame2", {288, 216, 81, 57}, "Raster Cmp"},
    {"Text7", "Frame6", {8, 24, 65, 19}, ""},
};

using LayoutTest = WindowTest;

TEST_F(LayoutTest, EveryControlIsWhereTheLayoutPutsIt) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.name);
    auto* widget = control<QWidget>(p.name);
    ASSERT_NE(widget, nullptr);
    const QWidget* expectedParent =
        *p.parent == '\0' ? window.centralWidget() : control<QWidget>(p.parent);
    EXPECT_EQ(widget->parentWidget(), expectedParent);
    EXPECT_EQ(widget->geometry(), p.geometry);
    EXPECT_EQ(shownText(*widget), p.text);
  }
}

TEST_F(LayoutTest, ControlSettings) {
  for (const char* name : {"Text2", "Text3", "Text4", "Text5", "Text8", "Text9"}) {
    EXPECT_TRUE(control<QLineEdit>(name)->isReadOnly()) << name;
  }
  for (const char* name : {"Text6", "Text7"}) {
    EXPECT_FALSE(control<QLineEdit>(name)->isReadOnly()) << name;
  }
  auto* disassembly = control<QPlainTextEdit>("Text1");
  EXPECT_TRUE(disassembly->isReadOnly());
  EXPECT_EQ(disassembly->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  auto* border = control<BorderBox>("Boder");
  EXPECT_FALSE(border->isEnabled());
  EXPECT_EQ(border->backColour(), QColor(255, 128, 0));
  EXPECT_EQ(control<VicDisplay>("VicDisplay")->foreColour(), 0xFFFFFF);

  auto* timer1 = control<QTimer>("Timer1");
  EXPECT_EQ(timer1->interval(), 1);
  EXPECT_TRUE(timer1->isSingleShot());
  auto* timer2 = control<QTimer>("Timer2");
  EXPECT_EQ(timer2->parent(), control<QObject>("Frame4"));
  EXPECT_EQ(timer2->interval(), 0);
  EXPECT_FALSE(timer2->isActive());
}

TEST_F(LayoutTest, FixedWindowWithTheInnerAreaBelowTheMenuBar) {
  window.showCentred();
  EXPECT_EQ(window.objectName(), "frmTamo");
  const QWidget* inner = window.centralWidget();
  EXPECT_EQ(inner->size(), QSize(378, 286));
  EXPECT_EQ(inner->y(), window.menuBar()->geometry().bottom() + 1);
  EXPECT_EQ(window.height(), window.menuBar()->height() + 286);
  EXPECT_EQ(window.minimumSize(), window.maximumSize());

  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

  // The debugger panel lies below the visible area.
  EXPECT_GE(control<QWidget>("Frame2")->y(), inner->height());

  const QPoint screenCentre = window.screen()->availableGeometry().center();
  EXPECT_LE((window.frameGeometry().center() - screenCentre).manhattanLength(), 1);
}

TEST(LayoutWithDebugger, WindowShowsTheDebuggerPanel) {
  frmTamo window(WindowOptions{.debugger = true});
  const QWidget* inner = window.centralWidget();
  const QWidget* panel = window.findChild<QWidget*>("Frame2");
  EXPECT_EQ(inner->width(), 378);
  EXPECT_GE(inner->height(), panel->geometry().bottom() + 1);
  EXPECT_EQ(panel->geometry(), QRect(0, 288, 377, 281));
}

}  // namespace
}  // namespace tamo::test
