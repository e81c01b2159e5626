/*
 * Compares the built window with a table of its design: the place, parent and text of its
 * controls, their settings, and the window's size, flags and position. Further tests scale the
 * display part by the window size or to full screen and check that the debugger panel keeps its
 * own size. A last group asks the Qt style how much room a control leaves for its text and checks
 * that the texts of the same table fit. The table holds sizes at 1x, so the scaled tests multiply
 * these numbers by the factor.
 */
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include "tests/ui/window_fixture.h"

namespace tamo::test {
namespace {

// What a control shows as its caption or text.
std::string shownText(const QWidget& widget) {
  // The widget classes tested here do not derive from one another, so at most one cast succeeds
  // and their order does not matter. A widget of another kind, such as the border box, gives an
  // empty string.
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

// One row of the design. The geometry is relative to the parent, as QWidget::geometry() reports
// it, and the text is what the control shows before any machine state is displayed.
struct Placement {
  const char* name;
  const char* parent;  // "" for the window's inner area
  QRect geometry;
  // An empty text is compared like any other in the placement test, but the text fit test skips
  // the row.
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
    // Stops the test here, since the checks below dereference the widget.
    ASSERT_NE(widget, nullptr);
    // The inner area is the window's central widget and has no row of its own, so the empty name
    // is resolved separately.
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
  // The program counter and raster compare boxes take input; the other boxes of the panel are for
  // display.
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
  // A single shot of 1 ms: the timer fires once from the event loop after it is started, not
  // during construction.
  EXPECT_EQ(timer1->interval(), 1);
  EXPECT_TRUE(timer1->isSingleShot());
  auto* timer2 = control<QTimer>("Timer2");
  EXPECT_EQ(timer2->parent(), control<QObject>("Frame4"));
  // An interval of 0 makes a Qt timer fire whenever the event loop has nothing else to do, so it
  // matters that it is not running at the start.
  EXPECT_EQ(timer2->interval(), 0);
  EXPECT_FALSE(timer2->isActive());
}

TEST_F(LayoutTest, FixedWindowWithTheInnerAreaBelowTheMenuBar) {
  window.showCentred();
  EXPECT_EQ(window.objectName(), "frmTamo");
  const QWidget* inner = window.centralWidget();
  EXPECT_EQ(inner->size(), QSize(378, 286));
  // QRect::bottom() is the last row inside the rectangle, so the row below the menu bar is one
  // more.
  EXPECT_EQ(inner->y(), window.menuBar()->geometry().bottom() + 1);
  EXPECT_EQ(window.height(), window.menuBar()->height() + 286);
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());

  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

  // The debugger panel lies below the visible area.
  EXPECT_GE(control<QWidget>("Frame2")->y(), inner->height());

  const QPoint screenCentre = window.screen()->availableGeometry().center();
  // Halving odd sizes can shift a centre by a pixel, so a distance of 1 is accepted.
  EXPECT_LE((window.frameGeometry().center() - screenCentre).manhattanLength(), 1);
}

TEST(LayoutWithDebugger, WindowShowsTheDebuggerPanel) {
  frmTamo window(WindowOptions{.debugger = true});
  const QWidget* inner = window.centralWidget();
  const QWidget* panel = window.findChild<QWidget*>("Frame2");
  EXPECT_EQ(inner->width(), 378);
  // The panel starts at 288 and is 281 high, so the inner area needs at least 569 rows. Without
  // the debugger option it ends at 286, above the panel.
  EXPECT_GE(inner->height(), panel->geometry().bottom() + 1);
  EXPECT_EQ(panel->geometry(), QRect(0, 288, 377, 281));
}

// "Window Size" and --zoom: the display part grows as one, pixels kept sharp; the debugger
// panel keeps its size below it; 1x is the design exactly.
struct SizeCase {
  const char* name;
  int factor;
  bool debugger;
};

class WindowSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizeTest, DisplayPartGrowsAsOneAndThePanelStaysBelow) {
  const SizeCase& c = GetParam();
  // Starts at 1x whatever the case, so the size under test comes from the menu entry and not from
  // the constructor.
  frmTamo window(WindowOptions{.debugger = c.debugger, .zoom = 1});
  window.findChild<QAction*>(("zoom" + std::to_string(c.factor)).c_str())->trigger();
  window.showCentred();
  const int f = c.factor;
  auto geometry = [&](const char* name) { return window.findChild<QWidget*>(name)->geometry(); };
  EXPECT_EQ(geometry("Frame1"), QRect(1 * f, 0, 376 * f, 286 * f));
  EXPECT_EQ(geometry("Boder"), QRect(8 * f, 11 * f, 360 * f, 263 * f));
  EXPECT_EQ(geometry("VicDisplay"), QRect(16 * f, 24 * f, 320 * f, 208 * f));
  // The panel moves down but does not grow: it starts 2 pixels below the display part, at 288 for
  // 1x, 574 for 2x and 860 for 3x.
  EXPECT_EQ(geometry("Frame2"), QRect(0, 286 * f + 2, 377, 281));
  EXPECT_EQ(geometry("Text1"), QRect(184, 16, 185, 193)) << "the panel inside is unchanged";
  const QSize inner = window.centralWidget()->size();
  // The extra 284 rows are the gap of 2, the panel's 281 and one spare row. At 2x with the
  // debugger the height is 572 + 284 = 856, and the panel ends at 574 + 281 = 855.
  EXPECT_EQ(inner, QSize(378 * f, 286 * f + (c.debugger ? 284 : 0)));
  EXPECT_EQ(window.height(), window.menuBar()->height() + inner.height());
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "still fixed";
  EXPECT_TRUE(window.findChild<QAction*>(("zoom" + std::to_string(f)).c_str())->isChecked());

  // Presented, the frame's pixels are stretched sharp: each covers f x f screen pixels.
  Machine& m = window.machine();
  // A known picture is needed before single pixels can be compared; the frames run here draw it.
  m.load(fixtureRoms(pictureCode()));
  m.start();
  m.setSkipLevel(0);
  m.setRealTime(false);
  m.runFrames(5);
  const QImage shown = window.findChild<VicDisplay*>("VicDisplay")->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(320 * f, 208 * f));
  // Cell 39,0 holds the left-half glyph: pixel 315 of line 1 is lit, 316 is not.
  const int y = f * 208 / 200 + f / 2;
  EXPECT_NE(shown.pixel(315 * f + f - 1, y), shown.pixel(316 * f, y)) << "no blur at the edge";
  EXPECT_EQ(shown.pixel(315 * f, y), shown.pixel(315 * f + f - 1, y));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeTest,
                         ::testing::Values(SizeCase{"OneTimes", 1, false},
                                           SizeCase{"TwoTimes", 2, false},
                                           SizeCase{"ThreeTimes", 3, false},
                                           SizeCase{"TwoTimesWithDebugger", 2, true},
                                           SizeCase{"ThreeTimesWithDebugger", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowSizeOption, ZoomOpensTheWindowAtItsSize) {
  frmTamo window(WindowOptions{.zoom = 2});
  EXPECT_EQ(window.windowSize(), 2);
  // Twice the inner area of 378 by 286.
  EXPECT_EQ(window.centralWidget()->size(), QSize(756, 572));
  EXPECT_TRUE(window.findChild<QAction*>("zoom2")->isChecked());
}

TEST_F(LayoutTest, FullScreenFillsTheScreenWithTheBorderBoxAndComesBack) {
  // A size other than the default shows that leaving full screen returns to the chosen size, not
  // to 1x.
  window.setWindowSize(2);
  window.showCentred();
  auto* fullScreen = control<QAction>("fullScreen");
  EXPECT_EQ(fullScreen->shortcut(), QKeySequence(Qt::Key_F11));
  EXPECT_TRUE(window.actions().contains(fullScreen)) << "F11 works with the menu bar hidden";
  fullScreen->trigger();
  // Lets Qt deliver the events of the window's state change before the geometry is read.
  QCoreApplication::processEvents();

  const QSize screen = window.screen()->geometry().size();
  EXPECT_TRUE(window.isFullScreen());
  EXPECT_FALSE(window.menuBar()->isVisible());
  EXPECT_EQ(window.centralWidget()->size(), screen);
  const QRect boder = control<QWidget>("Boder")->geometry();
  const bool fillsWidth = boder.width() == screen.width();
  const bool fillsHeight = boder.height() == screen.height();
  // The box keeps its shape, so in general only one side can reach the screen's edge. On a screen
  // of 1920 by 1080, for example, the height fills and the width is about 1478.
  EXPECT_TRUE(fillsWidth || fillsHeight) << boder.width() << "x" << boder.height();
  EXPECT_NEAR(static_cast<double>(boder.width()) / boder.height(), 360.0 / 263, 0.01);
  EXPECT_LE(std::abs(boder.center().x() - screen.width() / 2), 1);
  EXPECT_LE(std::abs(boder.center().y() - screen.height() / 2), 1);
  const QRect picture = control<QWidget>("VicDisplay")->geometry();
  // Scaled back to the design width of 360, the picture must again be 320 wide and start at 16.
  // The tolerance of 1 allows for rounding to whole pixels.
  EXPECT_NEAR(picture.width() * 360.0 / boder.width(), 320, 1);
  EXPECT_NEAR(picture.x() * 360.0 / boder.width(), 16, 1);

  fullScreen->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.isFullScreen());
  EXPECT_TRUE(window.menuBar()->isVisible());
  // The design rectangle of the border box, 8, 11, 360, 263, doubled.
  EXPECT_EQ(control<QWidget>("Boder")->geometry(), QRect(16, 22, 720, 526));
  EXPECT_EQ(window.centralWidget()->size(), QSize(756, 572));
}

// Room for a control's text, by the style's own geometry; empty where it shows none.
QRect textRoom(const QWidget& widget) {
  // The style needs an option that describes the control. initFrom() fills in what all widgets
  // share, such as the rectangle, state and font metrics; text, line width and alignment belong to
  // the kind of control and are set by hand in the branches below.
  const QStyle& style = *widget.style();
  if (auto* check = qobject_cast<const QCheckBox*>(&widget)) {
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = check->text();
    return style.subElementRect(QStyle::SE_CheckBoxContents, &option, check);
  }
  if (auto* box = qobject_cast<const QLineEdit*>(&widget)) {
    QStyleOptionFrame option;
    option.initFrom(box);
    // Without the line width the style would not take the frame off, and the room would come out
    // too large.
    option.lineWidth = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    // The text box keeps 2 pixels beside its text and 1 above and below it.
    return style.subElementRect(QStyle::SE_LineEditContents, &option, box)
        .marginsRemoved(box->textMargins())
        .adjusted(2, 1, -2, -1);
  }
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->contentsRect();
  if (auto* frame = qobject_cast<const QGroupBox*>(&widget)) {
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = frame->alignment();
    const QRect label =
        style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    // The style sizes the label by its title, which can be wider than the frame. Cutting it to the
    // frame makes such a title fail the width check.
    return label.intersected(frame->rect());
  }
  // An empty rectangle has no width, so a text given to an unsupported kind of control would fail
  // the fit test instead of being passed over.
  return {};
}

// Every caption and initial text of the panel, as laid out, in full: not one is cut off.
TEST(LayoutWithDebugger, EveryDesignTextFitsItsControl) {
  frmTamo window(WindowOptions{.debugger = true});
  // Showing the window makes Qt polish the widgets, so the fonts measured below are those in use.
  window.showCentred();
  for (const Placement& p : kPlacements) {
    if (*p.text == '\0') continue;
    SCOPED_TRACE(p.name);
    auto* widget = window.findChild<QWidget*>(p.name);
    ASSERT_NE(widget, nullptr);
    const QFontMetrics metrics(widget->font());
    const QRect room = textRoom(*widget);
    EXPECT_LE(metrics.horizontalAdvance(QString::fromLatin1(p.text)), room.width());
    EXPECT_LE(metrics.height(), room.height());
  }
  for (QCheckBox* check : window.findChildren<QCheckBox*>()) {
    // The indicator has to fit as well: the check boxes are 13 pixels high, and a style with a
    // taller indicator would have it clipped.
    QStyleOptionButton option;
    option.initFrom(check);
    EXPECT_TRUE(check->rect().contains(
        check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check)))
        << check->objectName().toStdString() << ": the indicator is cut off";
  }
}

}  // namespace
}  // namespace tamo::test
