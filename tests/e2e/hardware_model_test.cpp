// The C64 hardware model from the command line: our own ROM set boots, scans the keyboard
// matrix in its timer interrupt and takes typed text; bad input is refused.

#include <gtest/gtest.h>

#include <QImage>
#include <sstream>

#include "tests/e2e/run_program.h"
#include "tests/support/raster_split.h"

namespace tamo::e2e {
namespace {

std::vector<std::string> screenRows(const std::string& out) {
  std::vector<std::string> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

TEST(C64, OurRomSetBootsToBasic) {
  const ProgramRun run =
      runTamo({"--headless", "--machine", "c64", "--frames", "100", "--print-screen"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = screenRows(run.out);
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[1].substr(0, 31), "    **** TAMO EMU BASIC V2 ****");
  EXPECT_EQ(rows[5].substr(0, 6), "READY.");
}

// BASIC in this model, the keys typed into the matrix: RUN/STOP breaks a running loop, a
// POKE to $D020 turns the border black.
TEST(C64, RunStopBreaksALoopAndAPokeChangesTheBorder) {
  TempFolder folder;
  const std::string shot = (folder.path() / "basic.png").string();
  const ProgramRun run = runTamo({"--headless", "--machine", "c64", "--frames", "400", "--type",
                                  "10 i=i+1:goto 10\\nrun\\n{STOP}poke 53280,0\\n",
                                  "--print-screen", "--screenshot", shot});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = screenRows(run.out);
  ASSERT_GE(rows.size(), 14u);
  EXPECT_EQ(rows[9].substr(0, 11), "BREAK IN 10") << run.out;
  EXPECT_EQ(rows[11].substr(0, 12), "POKE 53280,0") << run.out;
  EXPECT_EQ(rows[13].substr(0, 6), "READY.") << run.out;
  const QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
}

// The jiffy clock behind TI counts CIA 1's timer interrupts: 60 a second of machine time,
// so 500 frames of 19,656 cycles at 985,248 a second (9.98 s) give about 598 jiffies.
TEST(C64, TheJiffyClockCountsSixtyASecond) {
  TempFolder folder;
  const std::string dump = (folder.path() / "memory.bin").string();
  const ProgramRun run =
      runTamo({"--headless", "--machine", "c64", "--frames", "500", "--dump-memory", dump});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> memory = readFile(dump);
  ASSERT_EQ(memory.size(), 0x10000u);
  const int jiffies = memory[0xA0] << 16 | memory[0xA1] << 8 | memory[0xA2];  // high first
  EXPECT_NEAR(jiffies, 500 * 19656.0 / 985248.0 * 60, 3);
}

// The typed keys reach the monitor through the matrix: shifted characters as the C64's
// Shift with its key, and every key of a long text, none lost.
TEST(C64, TypedTextReachesTheMonitorThroughTheMatrix) {
  std::string commands = "sys 57344\\n";  // the monitor
  for (int i = 0; i < 6; ++i)
    commands += "m c00" + std::to_string(i) + " c00" + std::to_string(i) + "\\n";
  const ProgramRun run = runTamo({"--headless", "--machine", "c64", "--frames", "800", "--type",
                                  commands + "\"!#$%&'()<>?[]", "--print-screen"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = screenRows(run.out);
  ASSERT_GE(rows.size(), 17u);
  for (int i = 0; i < 6; ++i) {
    const std::string address = "C00" + std::to_string(i);
    EXPECT_EQ(rows[3 + 2 * i].substr(0, 13), "> M " + address + " " + address) << run.out;
    EXPECT_EQ(rows[4 + 2 * i].substr(0, 8), address + "  00") << run.out;
  }
  EXPECT_EQ(rows[15].substr(0, 16), "> \"!#$%&'()<>?[]") << run.out;
}

// The screenshot is the whole display at 1:1 (384 x 272, raster line 16 on row 0): red in
// the border for lines 100-199, black above and below, and --frame its 320 x 200 window.
TEST(C64, ARasterInterruptShowsTwoBorderColoursInOneFrame) {
  TempFolder folder;
  writeFile(folder.path() / "split.bin", test::kRasterSplit);
  const std::string shot = (folder.path() / "split.png").string();
  const std::string frame = (folder.path() / "window.png").string();
  const ProgramRun run = runTamo({"--headless", "--machine", "c64", "--frames", "200", "--load",
                                  "C000:" + (folder.path() / "split.bin").string(), "--type",
                                  "sys 49152\\n", "--screenshot", shot, "--frame", frame});
  ASSERT_EQ(run.status, 0) << run.err;
  const QImage image(QString::fromStdString(shot));
  ASSERT_EQ(image.size(), QSize(384, 272));
  const QRgb black = qRgb(0, 0, 0);
  const QRgb red = qRgb(0x68, 0x37, 0x2B);
  auto rowOfLine = [](int line) { return line - 16; };
  // The interrupt's stores land early in lines 100 and 200, after their left edges.
  EXPECT_EQ(image.pixel(2, rowOfLine(100)), black);
  EXPECT_EQ(image.pixel(383, rowOfLine(100)), red);
  EXPECT_EQ(image.pixel(2, rowOfLine(101)), red);
  EXPECT_EQ(image.pixel(383, rowOfLine(150)), red);
  EXPECT_EQ(image.pixel(2, rowOfLine(200)), red);
  EXPECT_EQ(image.pixel(383, rowOfLine(200)), black);
  EXPECT_EQ(image.pixel(2, rowOfLine(201)), black);
  EXPECT_EQ(image.pixel(200, 0), black);     // above the window the border runs across
  const QRgb blue = qRgb(0x35, 0x28, 0x79);  // the window's background
  EXPECT_EQ(image.pixel(32, 35 + 199), blue);
  const QImage window(QString::fromStdString(frame));
  ASSERT_EQ(window.size(), QSize(320, 200));
  EXPECT_EQ(window.pixel(0, 199), blue);
  EXPECT_EQ(window.pixel(319, 0), image.pixel(351, 35));
}

// A program started from BASIC ends the run through the test exit in the I/O area.
TEST(C64, TheTestExitEndsTheRunWithItsStatus) {
  TempFolder folder;
  writeFile(folder.path() / "exit.bin", {0xA9, 0x05, 0x8D, 0xFF, 0xD7});  // LDA #5, STA $D7FF
  const ProgramRun run = runTamo({"--headless", "--machine", "c64", "--frames", "300", "--load",
                                  "C000:" + (folder.path() / "exit.bin").string(), "--type",
                                  "sys 49152\\n", "--dump-state"});
  EXPECT_EQ(run.status, 5) << run.err;
  EXPECT_NE(run.out.find("PC=C005 A=05"), std::string::npos) << run.out;
}

// The monitor's S and L reach drive 8 through the KERNAL's LOAD and SAVE entries, as in
// the designed machine: a folder gets the program file, and a second run loads it back, in
// this model and on the exact processor of the designed one.
TEST(C64, SaveAndLoadGoThroughDriveEight) {
  TempFolder drive;
  const ProgramRun save = runTamo(
      {"--headless", "--machine", "c64", "--drive8", drive.path().string(), "--frames", "400",
       "--type", "sys 57344\\n: c000 11 22 33\\ns \"hw\" c000 c003\\n", "--print-screen"});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_NE(save.out.find("SAVING HW"), std::string::npos) << save.out;
  EXPECT_EQ(readFile(drive.path() / "hw.prg"),
            (std::vector<uint8_t>{0x00, 0xC0, 0x11, 0x22, 0x33, 0x00}));  // to C003 inclusive

  for (const std::vector<std::string>& model :
       {std::vector<std::string>{"--machine", "c64"}, {"--cpu", "exact"}}) {
    const ProgramRun load =
        runTamo({"--headless", model[0], model[1], "--drive8", drive.path().string(), "--frames",
                 "400", "--type", "sys 57344\\nl \"hw\"\\nm c000 c000\\n", "--print-screen"});
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_NE(load.out.find("LOADING"), std::string::npos) << model[1] << load.out;
    EXPECT_NE(load.out.find("C000  11 22 33 00"), std::string::npos) << model[1] << load.out;
  }
}

TEST(C64, TheStatePrintsTheRasterLineOfTheVideoChip) {
  const ProgramRun run = runTamo({"--headless", "--machine", "c64", "--frames", "2",
                                  "--max-instructions", "3000", "--dump-state"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out.find("LINE=0 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("FRAMES=0 INSTRUCTIONS=3000\n"), std::string::npos) << run.out;
}

TEST(C64, AJammedProcessorEndsTheRunWithItsMessage) {
  LoopingRomFolder roms;
  std::vector<uint8_t> kernal(8192, 0x02);  // every byte jams
  kernal[0x1FFC] = 0x00;                    // the reset vector: $E000
  kernal[0x1FFD] = 0xE0;
  writeFile(roms.file("kernal"), kernal);
  const ProgramRun run =
      runTamo({"--headless", "--machine", "c64", "--roms", roms.path(), "--frames", "5"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "Processor jammed by $02 at $E000\n");
}

TEST(C64, AnUnknownMachineIsRefused) {
  const ProgramRun run = runTamo({"--headless", "--machine", "vic20"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tamo: --machine needs c64 or designed, got 'vic20'\n");
}

// --save-state at the exit of one run and --load-state before the next: the second run
// goes on as one run would (--frames counting its own frame ends), a joystick held at the
// save still held without its --joy2; a damaged or foreign file is refused with a message.
TEST(C64, AStateSavedAndLoadedGoesOnAsOneRun) {
  TempFolder folder;
  const std::string state = (folder.path() / "at150.tss").string();
  const struct {
    std::string program;
    std::vector<std::string> ports;  // in the first run and the straight one only
    std::string shown;               // on the screen at the end (238: up and fire)
  } runs[] = {
      {"10 A=A+1:GOTO 10\\nRUN\\n", {}, "RUN"},
      {"10 PRINT PEEK(56320):GOTO 10\\nRUN\\n", {"--joy2", "F145:U+FIRE"}, " 238 "},
  };
  for (const auto& r : runs) {
    std::vector<std::string> first = {"--headless", "--machine", "c64",          "--frames", "150",
                                      "--type",     r.program,   "--save-state", state};
    first.insert(first.end(), r.ports.begin(), r.ports.end());
    const ProgramRun saved = runTamo(first);
    ASSERT_EQ(saved.status, 0) << saved.err;
    const ProgramRun resumed = runTamo({"--headless", "--machine", "c64", "--load-state", state,
                                        "--frames", "100", "--dump-state", "--print-screen"});
    std::vector<std::string> straight = {"--headless", "--machine",    "c64",
                                         "--frames",   "250",          "--type",
                                         r.program,    "--dump-state", "--print-screen"};
    straight.insert(straight.end(), r.ports.begin(), r.ports.end());
    const ProgramRun straightRun = runTamo(straight);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(resumed.out, straightRun.out);
    EXPECT_NE(resumed.out.find("FRAMES=250"), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find(r.shown), std::string::npos) << resumed.out;
  }

  std::vector<uint8_t> bytes = readFile(state);
  ASSERT_GT(bytes.size(), 1000u);
  bytes.resize(1000);
  writeFile(folder.path() / "cut.tss", bytes);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } refusals[] = {
      {{"--machine", "c64", "--load-state", (folder.path() / "cut.tss").string()},
       "the snapshot is truncated or has bytes beyond its end"},
      {{"--load-state", state}, "this machine keeps no snapshots"},
  };
  for (const auto& refusal : refusals) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), refusal.args.begin(), refusal.args.end());
    const ProgramRun run = runTamo(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tamo::e2e
