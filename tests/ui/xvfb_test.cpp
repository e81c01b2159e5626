// The real program on a virtual display, driven and watched from outside as a user would:
// window caption, what the window shows, typed keys and closing.
#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "tests/support/raster_split.h"
#include "tests/ui/rom_fixture.h"
#include "tests/ui/xvfb_session.h"

namespace tamo::test {
namespace {

using namespace std::chrono_literals;

constexpr char kMainWindowName[] = "^Tamo Emu, Rom Revision 3 $";
constexpr char kMessageBoxName[] = "^Tamo Emu$";

// Colours as the window shows them (0x00RRGGBB): the palette's green, blue and light blue.
constexpr uint32_t kBorderGreen = 0x00A800;
constexpr uint32_t kBackgroundBlue = 0x0000AF;
constexpr uint32_t kPen = 0x0033EF;
// The same in the hardware model's PAL palette.
constexpr uint32_t kPalBackgroundBlue = 0x352879;
constexpr uint32_t kPalPen = 0x6C5EB5;
// The hardware model's whole display (384 x 272) fills the border box, its aspect kept: at
// the first window size 0.9375 times, so its 320 x 200 window shows as about 300 x 188.
bool showsDisplayWindow(const QRect& picture) {
  return std::abs(picture.width() - 300) <= 1 && std::abs(picture.height() - 188) <= 1;
}

constexpr int kPictureLeft = 16;  // within the border box
constexpr int kPictureTop = 24;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 208;

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

uint32_t rgbAt(const QImage& image, QPoint at) {
  return image.pixel(at) & 0xFFFFFF;
}

// Where a screen cell's middle pixel (`dx` from its left edge) appears on the display:
// text row r is drawn on raster lines 8r+1 to 8r+8, and the 200 lines fill 208 rows; the
// window at `zoom` times its size shows each pixel as zoom x zoom.
QPoint cellPoint(QPoint picture, int column, int row, int dx = 4, int zoom = 1) {
  const double line = row * 8 + 1 + 3.5;
  return picture +
         QPoint((column * 8 + dx) * zoom, static_cast<int>(line * kPictureHeight * zoom / 200));
}

class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.started()) << "Xvfb did not start";
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder = std::filesystem::path(TAMO_SHOT_DIR) / name;
    std::filesystem::create_directories(folder / "roms");
    std::filesystem::remove_all(folder / "config");  // no choices left from an earlier run
  }

  // The program with `arguments`, on the fixture ROM set of `resetCode`.
  void launchTamo(const std::vector<uint8_t>& resetCode, std::vector<std::string> arguments = {}) {
    const RomImages roms = fixtureRoms(resetCode);
    writeFile(folder / "roms" / "kernal", roms.kernal);
    writeFile(folder / "roms" / "basic", roms.basic);
    writeFile(folder / "roms" / "chargen", roms.chargen);
    arguments.insert(arguments.begin(), {"--roms", (folder / "roms").string()});
    launchProgram(arguments);
  }

  void launchProgram(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TAMO_EXECUTABLE);
    tamo.emplace(arguments, x.display(), folder / "tamo.log",
                 ChildProcess::Environment{{"LSAN_OPTIONS", "suppressions=" TAMO_LSAN_SUPPRESSIONS},
                                           {"XDG_CONFIG_HOME", (folder / "config").string()}});
  }

  void startTamo(const std::vector<uint8_t>& resetCode, std::vector<std::string> arguments = {}) {
    launchTamo(resetCode, std::move(arguments));
    const auto found = x.findWindow(kMainWindowName, true, 20s);
    ASSERT_TRUE(found) << "no window titled by the ROM revision";
    mainWindow = *found;
  }

  QImage screenshot(const std::string& name) {
    const std::filesystem::path file = folder / (name + ".png");
    x.run("import -window root " + file.string());
    QImage image(QString::fromStdString(file.string()));
    EXPECT_FALSE(image.isNull()) << "no screenshot " << file;
    return image.convertToFormat(QImage::Format_RGB32);
  }

  // The border box is the rectangle of the border colour; the picture lies inside it.
  QRect borderBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (rgbAt(image, {x, y}) == kBorderGreen) box |= QRect(x, y, 1, 1);
      }
    }
    return box;
  }

  // Screenshots until the window shows its border box and `shown` holds for the picture
  // inside it, for up to ten seconds: the window paints when the screen is ready.
  QImage screenshotShowingPicture(
      const std::string& name, QRect& box,
      const std::function<bool(const QImage&, QPoint)>& shown = [](const QImage&, QPoint) {
        return true;
      }) {
    QImage image;
    for (int attempt = 0; attempt < 50; ++attempt) {
      image = screenshot(name);
      box = borderBox(image);
      if (box.size() == QSize(360, 263) * zoom &&
          shown(image, box.topLeft() + QPoint(kPictureLeft, kPictureTop) * zoom)) {
        break;
      }
      std::this_thread::sleep_for(200ms);
    }
    return image;
  }

  void closeAndExpectExit(const std::string& window) {
    ASSERT_TRUE(x.closeWindow(window));
    EXPECT_EQ(tamo->waitForExit(10s), std::optional<int>(0)) << "the program did not end";
  }

  XvfbSession x;
  std::filesystem::path folder;
  std::optional<ChildProcess> tamo;
  std::string mainWindow;
  int zoom = 1;  // the window's size factor
};

TEST_F(XvfbTest, WindowShowsCaptionBorderAndScreenText) {
  startTamo(pictureCode());
  EXPECT_NE(x.run("xprop -id " + mainWindow + " WM_NAME").find("\"Tamo Emu, Rom Revision 3 \""),
            std::string::npos);

  QRect box;
  const ScreenCell& first = kPictureCells[0];
  const QImage shot = screenshotShowingPicture("picture", box, [&](const QImage& image, QPoint at) {
    return rgbAt(image, cellPoint(at, first.column, first.row, 1)) == kPen;
  });
  ASSERT_EQ(box.size(), QSize(360, 263)) << "border box not found in the screenshot";
  const QPoint picture = box.topLeft() + QPoint(kPictureLeft, kPictureTop);

  for (const ScreenCell& c : kPictureCells) {
    SCOPED_TRACE("cell " + std::to_string(c.column) + "," + std::to_string(c.row));
    EXPECT_EQ(rgbAt(shot, cellPoint(picture, c.column, c.row, 1)), kPen);
    const uint32_t right = c.glyph == kBlockGlyph ? kPen : kBackgroundBlue;
    EXPECT_EQ(rgbAt(shot, cellPoint(picture, c.column, c.row, 6)), right);
  }
  for (const auto& [column, row] : {std::pair{1, 0}, {9, 5}, {11, 5}, {10, 4}, {20, 23}}) {
    EXPECT_EQ(rgbAt(shot, cellPoint(picture, column, row)), kBackgroundBlue)
        << "blank cell " << column << "," << row;
  }
  // Raster line 0 is never drawn; everything else of the picture is text or background.
  EXPECT_NE(rgbAt(shot, picture + QPoint(100, kPictureHeight - 1)), kBorderGreen);
  EXPECT_EQ(rgbAt(shot, picture + QPoint(kPictureWidth, 100)), kBorderGreen);

  closeAndExpectExit(mainWindow);
}

TEST_F(XvfbTest, UnimplementedOpcodeIsReportedOnceAndTheResetKeyRestarts) {
  startTamo(haltingCode());
  const auto firstBox = x.findWindow(kMessageBoxName, true, 20s);
  ASSERT_TRUE(firstBox) << "no message box";
  QRect box;
  QImage shot = screenshotShowingPicture("halted", box, [](const QImage& image, QPoint at) {
    return rgbAt(image, cellPoint(at, 0, 0, 6)) == kPen;
  });
  ASSERT_EQ(box.size(), QSize(360, 263));
  const QPoint picture = box.topLeft() + QPoint(kPictureLeft, kPictureTop);
  EXPECT_EQ(rgbAt(shot, cellPoint(picture, 0, 0, 6)), kPen) << "the first run shows glyph 1";

  ASSERT_TRUE(x.closeWindow(*firstBox));
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(x.visibleWindows(kMessageBoxName).empty()) << "the message came again";

  x.run("xdotool windowfocus --sync " + mainWindow);
  x.run("xdotool key grave");
  const auto secondBox = x.findWindow(kMessageBoxName, true, 20s);
  ASSERT_TRUE(secondBox) << "the reset code did not meet the opcode again";
  shot = screenshotShowingPicture("after_reset", box, [](const QImage& image, QPoint at) {
    return rgbAt(image, cellPoint(at, 0, 0, 6)) == kBackgroundBlue;
  });
  EXPECT_EQ(rgbAt(shot, cellPoint(picture, 0, 0, 1)), kPen);
  EXPECT_EQ(rgbAt(shot, cellPoint(picture, 0, 0, 6)), kBackgroundBlue)
      << "the second run shows glyph 2";

  ASSERT_TRUE(x.closeWindow(*secondBox));
  std::this_thread::sleep_for(200ms);
  closeAndExpectExit(mainWindow);
}

// A command typed with Return runs into an opcode without a handler while Return is still
// down. Held past the key repeat's delay, its repeats must not answer the message; keys typed
// at the halted machine must not pour out after the reset; the next Return runs again.
TEST_F(XvfbTest, HaltFromATypedReturnIsReportedAndTheResetStartsClean) {
  startTamo(returnHaltsCode());
  x.run("xdotool windowfocus --sync " + mainWindow);
  x.run("xdotool type --delay 30 ab");
  QRect box;
  QImage shot = screenshotShowingPicture("typed", box, [](const QImage& image, QPoint at) {
    return rgbAt(image, cellPoint(at, 1, 1)) == kPen;
  });
  ASSERT_EQ(box.size(), QSize(360, 263));
  const QPoint picture = box.topLeft() + QPoint(kPictureLeft, kPictureTop);
  ASSERT_EQ(rgbAt(shot, cellPoint(picture, 1, 1)), kPen) << "typed keys do not arrive";

  x.run("xdotool keydown Return");
  std::this_thread::sleep_for(1500ms);
  x.run("xdotool keyup Return");
  const auto message = x.findWindow(kMessageBoxName, true, 5s);
  ASSERT_TRUE(message) << "no message, or the held Return answered it";
  screenshot("message");
  x.run("xdotool windowfocus --sync " + *message);
  x.run("xdotool key Return");
  for (int attempt = 0; attempt < 50 && !x.visibleWindows(kMessageBoxName).empty(); ++attempt) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(x.visibleWindows(kMessageBoxName).empty()) << "a fresh Return does not answer it";

  // More keys than the keyboard buffer holds, typed at the frozen screen.
  x.run("xdotool windowfocus --sync " + mainWindow);
  x.run("xdotool type --delay 20 abcdefghijkl");
  x.run("xdotool key grave");
  shot = screenshotShowingPicture("after_reset", box, [](const QImage& image, QPoint at) {
    return rgbAt(image, cellPoint(at, 0, 0, 6)) == kBackgroundBlue;  // glyph 2: second run
  });
  ASSERT_EQ(rgbAt(shot, cellPoint(picture, 0, 0, 6)), kBackgroundBlue) << "no second run";
  std::this_thread::sleep_for(300ms);
  shot = screenshot("after_reset_settled");
  for (int column = 0; column < 16; ++column) {
    EXPECT_EQ(rgbAt(shot, cellPoint(picture, column, 1)), kBackgroundBlue)
        << "a key typed at the halted machine arrived after the reset, column " << column;
  }

  x.run("xdotool type x");
  shot = screenshotShowingPicture("typed_after_reset", box, [](const QImage& image, QPoint at) {
    return rgbAt(image, cellPoint(at, 0, 1)) == kPen;
  });
  EXPECT_EQ(rgbAt(shot, cellPoint(picture, 0, 1)), kPen);
  x.run("xdotool key Return");
  const auto second = x.findWindow(kMessageBoxName, true, 10s);
  ASSERT_TRUE(second) << "the Return after the reset did not reach the program";
  ASSERT_TRUE(x.closeWindow(*second));
  std::this_thread::sleep_for(200ms);
  closeAndExpectExit(mainWindow);
}

// ORA ($00,X), then JMP $FCE4: the program runs on until its window is closed.
TEST_F(XvfbTest, OpcodeOneRunsOnUntilTheWindowCloses) {
  startTamo({0x01, 0x00, 0x4C, 0xE4, 0xFC});
  EXPECT_EQ(tamo->waitForExit(1s), std::nullopt) << "the program ended by itself";
  closeAndExpectExit(mainWindow);
}

// At twice the size, Esc (RUN/STOP) stops a program that loops until the KERNAL's STOP test
// finds the key held, and the key's code 3 reaches the keyboard buffer.
TEST_F(XvfbTest, RunStopStopsALoopingProgramInTheWindowAtTwiceItsSize) {
  zoom = 2;
  startTamo(stopLoopCode(), {"--zoom", "2"});
  QRect box;
  QImage shot = screenshotShowingPicture("running", box, [&](const QImage& image, QPoint at) {
    return rgbAt(image, cellPoint(at, 0, 0, 1, zoom)) == kPen;
  });
  ASSERT_EQ(box.size(), QSize(720, 526)) << "the border box is not twice its size";
  const QPoint picture = box.topLeft() + QPoint(kPictureLeft, kPictureTop) * zoom;
  ASSERT_EQ(rgbAt(shot, cellPoint(picture, 0, 0, 1, zoom)), kPen) << "not running";
  std::this_thread::sleep_for(300ms);
  shot = screenshot("still_running");
  EXPECT_EQ(rgbAt(shot, cellPoint(picture, 0, 1, 1, zoom)), kBackgroundBlue) << "stopped alone";

  x.run("xdotool windowfocus --sync " + mainWindow);
  x.run("xdotool key Escape");
  shot = screenshotShowingPicture("stopped", box, [&](const QImage& image, QPoint at) {
    return rgbAt(image, cellPoint(at, 0, 1, 1, zoom)) == kPen;
  });
  EXPECT_EQ(rgbAt(shot, cellPoint(picture, 0, 1, 1, zoom)), kPen) << "RUN/STOP did not stop it";
  EXPECT_EQ(rgbAt(shot, cellPoint(picture, 1, 1, 1, zoom)), kPen) << "code 3 was not typed";
  EXPECT_EQ(rgbAt(shot, cellPoint(picture, 1, 1, 6, zoom)), kBackgroundBlue) << "half block";
  closeAndExpectExit(mainWindow);
}

// Our own ROM set: the monitor's G C000 runs into the zeros after the start-up program, a
// BRK at every other byte. OK goes on to the next box; Stop (Esc) leaves them, and the
// back-quote starts the machine again.
TEST_F(XvfbTest, BrkAfterBrkCanBeLeftWithStop) {
  launchProgram({});
  const auto found = x.findWindow("^Tamo Emu, Rom Revision Unkown $", true, 20s);
  ASSERT_TRUE(found) << "no window";
  mainWindow = *found;
  // Typed again if BASIC was not at its READY. yet and its start-up dropped the keys (a line
  // left half typed is answered with a syntax error and READY.).
  std::this_thread::sleep_for(500ms);
  auto runC000 = [&]() -> std::optional<std::string> {
    for (int attempt = 0; attempt < 3; ++attempt) {
      x.run("xdotool windowfocus --sync " + mainWindow);
      x.run("xdotool type --delay 40 'sys 49152'");
      x.run("xdotool key Return");
      if (const auto box = x.findWindow(kMessageBoxName, true, 5s)) return box;
    }
    return std::nullopt;
  };
  auto message = runC000();
  ASSERT_TRUE(message) << "no BRK box";
  screenshot("brk_box");
  x.run("xdotool windowfocus --sync " + *message);
  x.run("xdotool key Return");
  std::this_thread::sleep_for(300ms);
  message = x.findWindow(kMessageBoxName, true, 5s);
  ASSERT_TRUE(message) << "OK did not go on to the next BRK";
  x.run("xdotool windowfocus --sync " + *message);
  x.run("xdotool key Escape");
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(x.visibleWindows(kMessageBoxName).empty()) << "Stop did not leave the boxes";
  screenshot("stopped");

  x.run("xdotool windowfocus --sync " + mainWindow);
  x.run("xdotool key grave");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(x.visibleWindows(kMessageBoxName).empty());
  message = runC000();
  ASSERT_TRUE(message) << "the reset did not start BASIC again";
  x.run("xdotool windowfocus --sync " + *message);
  x.run("xdotool key Escape");
  std::this_thread::sleep_for(300ms);
  closeAndExpectExit(mainWindow);
}

// Where a caption is drawn within its control (positions in the window's inner area).
struct Caption {
  const char* name;
  QRect control;
  int textLeft;  // where the caption begins within the control
};

// The flag boxes' captions follow their 13-pixel indicator and a 4-pixel gap.
const Caption kPanelCaptions[] = {
    {"Check1", {16, 440, 65, 13}, 17}, {"Check2", {16, 456, 65, 13}, 17},
    {"Check3", {16, 472, 65, 13}, 17}, {"Check4", {16, 488, 65, 13}, 17},
    {"Check5", {16, 504, 65, 13}, 17}, {"Check6", {16, 520, 65, 13}, 17},
    {"Check7", {16, 536, 65, 13}, 17}, {"Label2", {56, 320, 33, 17}, 0},
    {"Label3", {56, 344, 33, 17}, 0},  {"Label4", {56, 368, 33, 17}, 0},
    {"Label5", {56, 392, 81, 17}, 0},  {"Label6", {128, 320, 33, 17}, 0},
};

// Columns of `area` holding dark (text) pixels.
std::vector<int> inkedColumns(const QImage& image, QRect area) {
  std::vector<int> columns;
  for (int x = area.left(); x <= area.right(); ++x) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      if (qGray(image.pixel(x, y)) < 128) {
        columns.push_back(x - area.left());
        break;
      }
    }
  }
  return columns;
}

TEST_F(XvfbTest, DebuggerPanelCaptionsAreShownWhole) {
  startTamo(pictureCode(), {"--debugger"});
  QRect box;
  const QImage shot = screenshotShowingPicture("debugger", box);
  ASSERT_EQ(box.size(), QSize(360, 263)) << "border box not found in the screenshot";
  const QPoint inner = box.topLeft() - QPoint(9, 11);  // `Boder` lies at 8, 11 in `Frame1`
  for (const Caption& c : kPanelCaptions) {
    SCOPED_TRACE(c.name);
    const QRect control = c.control.translated(inner);
    ASSERT_TRUE(shot.rect().contains(control));
    const std::vector<int> columns = inkedColumns(shot, control.adjusted(c.textLeft, 0, 0, 0));
    ASSERT_FALSE(columns.empty()) << "no caption drawn";
    // A whole caption leaves the control's last two columns blank; one cut off runs into them.
    EXPECT_LT(columns.back(), control.width() - c.textLeft - 2);
  }
  closeAndExpectExit(mainWindow);
}

// The C64 hardware model in the window, on the built-in ROM set: the KERNAL scans the keys
// the user holds from the matrix. BASIC answers ?1+1 below its READY.
TEST_F(XvfbTest, TheHardwareModelTakesKeysFromTheMatrix) {
  launchProgram({"--machine", "c64"});
  const auto found = x.findWindow("^Tamo Emu, Rom Revision", true, 20s);
  ASSERT_TRUE(found) << "no main window";
  mainWindow = *found;
  // The picture is the rectangle of the background colour; text row r lies on raster lines
  // 51 + 8r on, and READY. stands on row 5.
  auto penPixelsBelowReady = [&](const QImage& image, QRect& picture) {
    picture = QRect();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (rgbAt(image, {x, y}) == kPalBackgroundBlue) picture |= QRect(x, y, 1, 1);
      }
    }
    int pen = 0;
    for (int y = picture.top() + 6 * 8 * picture.height() / 200; y < picture.bottom(); ++y) {
      for (int x = picture.left(); x <= picture.right(); ++x)
        pen += rgbAt(image, {x, y}) == kPalPen;
    }
    return pen;
  };
  QRect picture;
  QImage shot;
  int pen = 0;
  for (int attempt = 0; attempt < 50 && (!showsDisplayWindow(picture) || pen != 0); ++attempt) {
    std::this_thread::sleep_for(200ms);
    shot = screenshot("booted");
    pen = penPixelsBelowReady(shot, picture);  // 0 while the cursor blinks off
  }
  ASSERT_TRUE(showsDisplayWindow(picture)) << "no picture shown";
  ASSERT_EQ(pen, 0);

  x.run("xdotool windowfocus --sync " + mainWindow);
  x.run("xdotool type --delay 120 '?1+1'");
  x.run("xdotool key Return");
  for (int attempt = 0; attempt < 50 && pen < 150; ++attempt) {
    std::this_thread::sleep_for(200ms);
    shot = screenshot("answer");
    pen = penPixelsBelowReady(shot, picture);
  }
  EXPECT_GE(pen, 150) << "no answer below READY.";
  closeAndExpectExit(mainWindow);
}

// A raster interrupt program started with --autostart (LOAD from drive 8, then SYS) in the
// hardware model: the window's border box shows red beside the lines 100-199 and black
// above and below them, in every frame.
TEST_F(XvfbTest, TheHardwareModelShowsTwoBorderColoursInOneFrame) {
  std::vector<uint8_t> program = {0x00, 0xC0};  // loads at $C000
  program.insert(program.end(), kRasterSplit.begin(), kRasterSplit.end());
  writeFile(folder / "split.prg", program);
  launchProgram({"--machine", "c64", "--autostart", (folder / "split.prg").string()});
  const auto found = x.findWindow("^Tamo Emu, Rom Revision", true, 20s);
  ASSERT_TRUE(found) << "no main window";
  mainWindow = *found;
  constexpr uint32_t kRed = 0x68372B;  // the PAL palette's red
  // The display's rows stand for raster lines from 16 on, the window from line 51.
  double scale = 1;
  auto rowOfLine = [&](int line) { return static_cast<int>((line - 16) * scale + 0.5); };
  auto cornerOf = [&](const QRect& picture) {
    scale = picture.width() / 320.0;
    return picture.topLeft() -
           QPoint(static_cast<int>(32 * scale + 0.5), static_cast<int>(35 * scale + 0.5));
  };
  QImage shot;
  QRect picture;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(200ms);
    shot = screenshot("split");
    picture = QRect();
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if (rgbAt(shot, {x, y}) == kPalBackgroundBlue) picture |= QRect(x, y, 1, 1);
      }
    }
    // The program starts inside a frame: wait for a whole frame drawn by its split.
    const QPoint box = cornerOf(picture);
    if (showsDisplayWindow(picture) && rgbAt(shot, box + QPoint(4, rowOfLine(150))) == kRed &&
        rgbAt(shot, box + QPoint(4, 4)) == 0u &&
        rgbAt(shot, box + QPoint(4, rowOfLine(99))) == 0u) {
      break;
    }
  }
  ASSERT_TRUE(showsDisplayWindow(picture)) << "no picture shown";
  const QPoint box = cornerOf(picture);
  EXPECT_EQ(rgbAt(shot, box + QPoint(4, rowOfLine(150))), kRed) << "no red at line 150";
  EXPECT_EQ(rgbAt(shot, box + QPoint(4, rowOfLine(101) + 1)), kRed);
  EXPECT_EQ(rgbAt(shot, box + QPoint(4, rowOfLine(198))), kRed);
  EXPECT_EQ(rgbAt(shot, box + QPoint(4, 4)), 0u) << "not black above";
  EXPECT_EQ(rgbAt(shot, box + QPoint(4, rowOfLine(99))), 0u);
  EXPECT_EQ(rgbAt(shot, box + QPoint(4, rowOfLine(202))), 0u) << "not black below";
  closeAndExpectExit(mainWindow);
}

// Fast typing in the hardware model's window: after POKE 646,2 the text is red, and
// "print 2" typed right after Shift+Return (while that Return is still held for the
// KERNAL's scan) arrives whole: BASIC answers 2, not ?SYNTAX ERROR.
TEST_F(XvfbTest, TheHardwareModelTakesFastTypingWholeAndInColour) {
  launchProgram({"--machine", "c64"});
  const auto found = x.findWindow("^Tamo Emu, Rom Revision", true, 20s);
  ASSERT_TRUE(found) << "no main window";
  mainWindow = *found;
  constexpr uint32_t kRed = 0x68372B;  // the PAL palette's red
  auto findPicture = [&](const QImage& image) {
    QRect picture;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (rgbAt(image, {x, y}) == kPalBackgroundBlue) picture |= QRect(x, y, 1, 1);
      }
    }
    return picture;
  };
  // Pixels of `colour` in a text cell, the window shown at about 300 x 188 for 320 x 200.
  auto pixelsInCell = [](const QImage& image, QPoint picture, int column, int row,
                         uint32_t colour) {
    constexpr double kScale = 300.0 / 320;
    int count = 0;
    for (int line = row * 8; line < row * 8 + 8; ++line) {
      for (int x = column * 8; x < column * 8 + 8; ++x) {
        const QPoint at(static_cast<int>(x * kScale), static_cast<int>(line * kScale));
        count += rgbAt(image, picture + at) == colour;
      }
    }
    return count;
  };
  QImage shot;
  QRect picture;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(200ms);
    shot = screenshot("booted");
    picture = findPicture(shot);
    if (showsDisplayWindow(picture) && pixelsInCell(shot, picture.topLeft(), 0, 5, kPalPen) > 0)
      break;
  }
  ASSERT_TRUE(showsDisplayWindow(picture)) << "no picture shown";

  x.run("xdotool windowfocus --sync " + mainWindow);
  x.run("xdotool type --delay 15 'poke 646,2'");
  x.run("xdotool key Return");
  x.run("xdotool type --delay 15 'print 1'");
  x.run("xdotool key shift+Return");
  x.run("xdotool type --delay 15 'print 2'");
  x.run("xdotool key Return");
  // Rows: POKE 6, a blank row, READY. 8, PRINT 1 9, PRINT 2 10, the answer 11, a blank
  // row, READY. 13.
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(200ms);
    shot = screenshot("typed");
    if (pixelsInCell(shot, picture.topLeft(), 0, 13, kRed) > 0) break;
  }
  const QPoint at = picture.topLeft();
  EXPECT_GT(pixelsInCell(shot, at, 0, 8, kRed), 0) << "READY. after the POKE is not red";
  EXPECT_GT(pixelsInCell(shot, at, 0, 10, kRed), 0) << "no P of PRINT 2";
  EXPECT_EQ(pixelsInCell(shot, at, 0, 11, kRed), 0) << "an error instead of the answer";
  EXPECT_GT(pixelsInCell(shot, at, 1, 11, kRed), 0) << "no 2 answered";
  EXPECT_EQ(pixelsInCell(shot, at, 4, 11, kRed), 0) << "an error instead of the answer";
  EXPECT_GT(pixelsInCell(shot, at, 0, 13, kRed), 0) << "no READY. after the answer";
  closeAndExpectExit(mainWindow);
}

}  // namespace
}  // namespace tamo::test

namespace tamo::test {
namespace {

// Pixels of `colour` in a screenshot: the border box alone has over 20,000.
int pixelsOf(const QImage& image, uint32_t colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += rgbAt(image, {x, y}) == colour;
  }
  return count;
}

// A menu closed with Esc leaves no menu holding the keyboard, and Alt alone opens none: a
// line typed after each arrives whole at BASIC (its POKE colours the border) and no menu or
// dialog opens, however the menu was opened (the mouse, or F10 and the arrow keys).
TEST_F(XvfbTest, MenusClosedByEscLeaveTheKeyboardToTheMachine) {
  launchProgram({});
  const auto found = x.findWindow("^Tamo Emu, Rom Revision", true, 20s);
  ASSERT_TRUE(found) << "no main window";
  mainWindow = *found;
  std::this_thread::sleep_for(1500ms);  // at BASIC's prompt
  x.run("xdotool windowfocus --sync " + mainWindow);
  struct Step {
    const char* name;
    std::vector<std::string> keys;  // xdotool commands before the line is typed
    const char* colour;             // the border colour the line pokes
    uint32_t rgb;
  };
  const Step steps[] = {
      {"File by mouse, Esc",
       {"mousemove --window " + mainWindow + " 15 10 click 1", "key Escape"},
       "2",
       0xEE0000},
      {"Machine by F10 and an arrow, Esc", {"key F10", "key Left", "key Escape"}, "7", 0xFCFC00},
      {"Alt alone, then Space", {"key alt", "key space"}, "4", 0xA800A8},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const std::string& command : step.keys) {
      x.run("xdotool " + command);
      std::this_thread::sleep_for(300ms);
    }
    x.run(std::string("xdotool type --delay 60 'poke 53280,") + step.colour + "'");
    x.run("xdotool key Return");
    int shown = 0;
    for (int attempt = 0; attempt < 25 && shown < 20'000; ++attempt) {
      std::this_thread::sleep_for(200ms);
      shown = pixelsOf(screenshot(std::string("border") + step.colour), step.rgb);
    }
    EXPECT_GE(shown, 20'000) << "the typed line did not reach BASIC whole";
    EXPECT_TRUE(x.visibleWindows("Load D64|Load Program").empty()) << "a menu item was chosen";
  }
  EXPECT_EQ(tamo->waitForExit(100ms), std::nullopt) << "the program ended";
  closeAndExpectExit(mainWindow);
}

// Choices made in the menus come back in the next run: warp speed (Ctrl+Shift+W) and the
// window at twice its size; a --zoom given for a run wins for that run and is not stored.
TEST_F(XvfbTest, TheNextRunRemembersTheMenuChoices) {
  auto windowWidth = [&] {
    const std::string geometry = x.run("xdotool getwindowgeometry --shell " + mainWindow);
    const size_t at = geometry.find("WIDTH=");
    return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + 6));
  };
  launchProgram({});
  mainWindow = x.findWindow("^Tamo Emu, Rom Revision", true, 20s).value_or("");
  ASSERT_FALSE(mainWindow.empty());
  const int designWidth = windowWidth();
  x.run("xdotool windowfocus --sync " + mainWindow);
  // Ctrl+Shift+W, then F10 to the "Window Size" entry's "2x".
  for (const char* keys :
       {"ctrl+shift+w", "F10", "Right", "Right", "Down", "Right", "Down", "Return"}) {
    x.run(std::string("xdotool key ") + keys);
    std::this_thread::sleep_for(200ms);
  }
  std::this_thread::sleep_for(300ms);
  EXPECT_GT(windowWidth(), designWidth * 3 / 2);
  closeAndExpectExit(mainWindow);
  std::ifstream stored(folder / "config" / "Tamo Emu" / "tamo.ini");
  std::stringstream text;
  text << stored.rdbuf();
  EXPECT_NE(text.str().find("warp=true"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("size=2"), std::string::npos) << text.str();

  launchProgram({});
  mainWindow = x.findWindow("^Tamo Emu, Rom Revision", true, 20s).value_or("");
  ASSERT_FALSE(mainWindow.empty());
  std::this_thread::sleep_for(300ms);
  EXPECT_GT(windowWidth(), designWidth * 3 / 2) << "the size came back";
  closeAndExpectExit(mainWindow);

  launchProgram({"--zoom", "1"});
  mainWindow = x.findWindow("^Tamo Emu, Rom Revision", true, 20s).value_or("");
  ASSERT_FALSE(mainWindow.empty());
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(windowWidth(), designWidth) << "--zoom wins for its run";
  closeAndExpectExit(mainWindow);
}

}  // namespace
}  // namespace tamo::test
