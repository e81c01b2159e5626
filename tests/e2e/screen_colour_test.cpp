// Text colour in the C64 hardware model with our own ROM set, as the picture shows it: the
// screen editor keeps colour RAM, which the video chip draws each character in.

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

// The hardware model's PAL colours.
const QRgb kBlueBackground = qRgb(0x35, 0x28, 0x79);
const QRgb kLightBlue = qRgb(0x6C, 0x5E, 0xB5);
const QRgb kRed = qRgb(0x68, 0x37, 0x2B);
const QRgb kYellow = qRgb(0xB8, 0xC7, 0x6F);
const QRgb kWhite = qRgb(255, 255, 255);

// The colour of a character cell's set pixels in the 320 x 200 frame; the background when
// none is set.
QRgb inkOf(const QImage& frame, int row, int column) {
  for (int y = row * 8; y < row * 8 + 8; ++y) {
    for (int x = column * 8; x < column * 8 + 8; ++x) {
      const QRgb pixel = frame.pixel(x, y) | 0xFF000000u;
      if (pixel != kBlueBackground) return pixel;
    }
  }
  return kBlueBackground;
}

QImage frameAfter(const std::string& typed, int frames) {
  TempFolder folder;
  const std::string shot = (folder.path() / "frame.png").string();
  const ProgramRun run = runTamo({"--headless", "--machine", "c64", "--frames",
                                  std::to_string(frames), "--type", typed, "--frame", shot});
  EXPECT_EQ(run.status, 0) << run.err;
  return QImage(QString::fromStdString(shot));
}

// POKE 646,2 makes what is printed next red; what was on the screen keeps its colour.
TEST(ScreenColour, Poke646ColoursThePrintedTextRed) {
  const QImage frame = frameAfter("{CLR}POKE 646,2\\nPRINT \"HI\"\\n", 300);
  ASSERT_EQ(frame.size(), QSize(320, 200));
  EXPECT_EQ(inkOf(frame, 0, 0), kLightBlue);  // POKE, typed before it ran
  EXPECT_EQ(inkOf(frame, 2, 0), kRed);        // READY., below a blank row
  EXPECT_EQ(inkOf(frame, 4, 0), kRed);        // H
  EXPECT_EQ(inkOf(frame, 4, 1), kRed);        // I
  EXPECT_EQ(inkOf(frame, 4, 2), kBlueBackground);
}

// CTRL+3 typed inside quotes goes into the string: the typed line stays light blue, and
// PRINT shows HI and what follows in red.
TEST(ScreenColour, AColourKeyTypedInQuotesColoursWhatPrintShows) {
  const QImage frame = frameAfter("{CLR}PRINT \"{RED}HI\"\\n", 300);
  ASSERT_EQ(frame.size(), QSize(320, 200));
  EXPECT_EQ(inkOf(frame, 0, 0), kLightBlue);  // PRINT
  EXPECT_EQ(inkOf(frame, 0, 8), kLightBlue);  // the red code, a reversed character
  EXPECT_EQ(inkOf(frame, 0, 9), kLightBlue);  // H as typed
  EXPECT_EQ(inkOf(frame, 1, 0), kRed);        // H as printed
  EXPECT_EQ(inkOf(frame, 3, 0), kRed);        // READY., below a blank row
}

// A clear screen colours every cell: a ball poked into row 0, past the typed line, shows
// the yellow of the clear.
TEST(ScreenColour, ClearColoursEveryCell) {
  const QImage frame = frameAfter("{YEL}{CLR}{RED}POKE 1054,81\\n", 200);
  ASSERT_EQ(frame.size(), QSize(320, 200));
  EXPECT_EQ(inkOf(frame, 0, 0), kRed);  // P
  EXPECT_EQ(inkOf(frame, 0, 30), kYellow);
}

// Scrolling moves the colour rows with the screen rows: the ball poked red into row 1
// stays red when it moves up onto row 0, whose cells were yellow; the rows opened below
// take the colour current then.
TEST(ScreenColour, ScrollingMovesTheColoursWithTheCharacters) {
  const QImage frame = frameAfter(
      "{YEL}{CLR}{RED}POKE 1094,81:POKE 55366,2\\n{WHT}FOR I=1 TO 19:PRINT:NEXT\\n", 400);
  ASSERT_EQ(frame.size(), QSize(320, 200));
  // A blank row, READY. and the FOR line below the POKE, 19 empty rows, a blank row and
  // READY. on row 25: the screen scrolled by 1.
  EXPECT_EQ(inkOf(frame, 0, 30), kRed);
  EXPECT_EQ(inkOf(frame, 1, 0), kRed);     // READY. after the POKE
  EXPECT_EQ(inkOf(frame, 2, 0), kWhite);   // the FOR line
  EXPECT_EQ(inkOf(frame, 23, 0), kWhite);  // READY.
  EXPECT_EQ(inkOf(frame, 2, 30), kBlueBackground);
}

}  // namespace
}  // namespace tamo::e2e
