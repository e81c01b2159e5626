// What public test programs rely on when a script runs them: a limit in processor cycles, the
// hardware model's counters in the state line, a program started from its host file beside a
// disk in drive 8, and the picture at an exit through $D7FF.

#include <gtest/gtest.h>

#include <QImage>
#include <regex>

#include "drive/d64_image.h"
#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

uint64_t fieldOf(const std::string& out, const std::string& name) {
  std::smatch match;
  const std::regex field(name + "=([0-9]+)");
  if (!std::regex_search(out, match, field)) return UINT64_MAX;
  return std::stoull(match[1]);
}

TEST(TestBench, ACycleLimitEndsTheRunWithStatusOne) {
  TempFolder folder;
  writeFile(folder.path() / "loop.bin", {0xE8, 0x4C, 0x00, 0x04});  // INX; JMP $0400
  const std::string loop = "0400:" + (folder.path() / "loop.bin").string();
  struct Case {
    std::vector<std::string> machine;
    bool countsSincePowerOn;  // CYCLES on the state line is the count the limit is of
  };
  const Case cases[] = {
      {{}, false},
      {{"--cpu", "exact"}, false},
      {{"--machine", "c64"}, true},
      {{"--bare", "--load", loop, "--registers", "PC=0400"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--limit-cycles", "250000", "--dump-state"};
    args.insert(args.end(), c.machine.begin(), c.machine.end());
    const ProgramRun run = runTamo(args);
    const std::string name = c.machine.empty() ? "designed" : c.machine.back();
    EXPECT_EQ(run.status, 1) << name << run.err;
    EXPECT_EQ(run.err, "cycle limit of 250000 reached\n") << name;
    if (c.countsSincePowerOn) {
      const uint64_t cycles = fieldOf(run.out, "CYCLES");
      EXPECT_GE(cycles, 250'000u) << name << run.out;
      EXPECT_LT(cycles, 250'000u + 64) << name << run.out;
    }
  }
  // The frames run out first: no limit was reached.
  const ProgramRun shortRun = runTamo({"--headless", "--frames", "2", "--limit-cycles", "250000"});
  EXPECT_EQ(shortRun.status, 0) << shortRun.err;
  EXPECT_EQ(runTamo({"--headless", "--limit-cycles", "0"}).status, 2);
}

TEST(TestBench, TheHardwareModelsStateLineCountsFromPowerOn) {
  const ProgramRun run =
      runTamo({"--headless", "--machine", "c64", "--frames", "100", "--dump-state"});
  ASSERT_EQ(run.status, 0) << run.err;
  // 100 PAL frames, and the rest of the instruction under way at the last frame end (at
  // most 7 cycles, however the ROM's waiting loop falls).
  const auto cycles = fieldOf(run.out, "CYCLES");
  EXPECT_GE(cycles, 100u * 312 * 63) << run.out;
  EXPECT_LT(cycles, 100u * 312 * 63 + 8) << run.out;
  EXPECT_GT(fieldOf(run.out, "INSTRUCTIONS"), 100'000u) << run.out;
  const ProgramRun designed = runTamo({"--headless", "--frames", "100", "--dump-state"});
  EXPECT_EQ(designed.out.find("INSTRUCTIONS"), std::string::npos) << designed.out;
  EXPECT_NE(designed.out.find(" CYCLES=0 LINE=0 FRAMES=100\n"), std::string::npos) << designed.out;
}

// A test program from its host file reads its data from the disk in drive 8: it loads DATA
// (one byte, 42, at $C100) through the KERNAL's SETNAM, SETLFS and LOAD and stores the byte
// at the test exit.
TEST(TestBench, AHostProgramRunsBesideTheDiskInDriveEight) {
  TempFolder folder;
  const std::vector<uint8_t> loader = {
      0x00, 0xC0,                          // load address $C000
      0xA9, 0x04, 0xA2, 0x1D, 0xA0, 0xC0,  // LDA #4; LDX #<name; LDY #>name
      0x20, 0xBD, 0xFF,                    // JSR SETNAM
      0xA9, 0x01, 0xA2, 0x08, 0xA0, 0x01,  // LDA #1; LDX #8; LDY #1
      0x20, 0xBA, 0xFF,                    // JSR SETLFS
      0xA9, 0x00, 0x20, 0xD5, 0xFF,        // LDA #0; JSR LOAD
      0xAD, 0x00, 0xC1, 0x8D, 0xFF, 0xD7,  // LDA $C100; STA $D7FF
      'D',  'A',  'T',  'A'};
  writeFile(folder.path() / "loader.prg", loader);
  auto disk = drive::D64Image::formatted(std::vector<uint8_t>{'T', 'E', 'S', 'T'},
                                         std::vector<uint8_t>{'0', '1'});
  const std::vector<uint8_t> data = {0x00, 0xC1, 42};
  ASSERT_TRUE(disk.writeFile(std::vector<uint8_t>{'D', 'A', 'T', 'A'}, data, false).ok());
  writeFile(folder.path() / "data.d64", disk.bytes());
  for (const std::vector<std::string>& machine :
       {std::vector<std::string>{}, std::vector<std::string>{"--machine", "c64"}}) {
    std::vector<std::string> args = {"--headless",
                                     "--drive8",
                                     (folder.path() / "data.d64").string(),
                                     "--autostart",
                                     (folder.path() / "loader.prg").string(),
                                     "--frames",
                                     "1000"};
    args.insert(args.end(), machine.begin(), machine.end());
    const ProgramRun run = runTamo(args);
    EXPECT_EQ(run.status, 42) << run.err;
  }
  // Two disks for one drive are still refused.
  const ProgramRun twoDisks =
      runTamo({"--headless", "--drive8", (folder.path() / "data.d64").string(), "--autostart",
               (folder.path() / "data.d64").string()});
  EXPECT_EQ(twoDisks.status, 2);
  EXPECT_NE(twoDisks.err.find("use one of them"), std::string::npos) << twoDisks.err;
}

// A test program that turns the border red two frames before it exits through $D7FF: the
// screenshot shows the last frame completed, red, at the default skip level (which would
// present an older one) and at level 3; the hardware model's at 1:1, 200 picture rows.
TEST(TestBench, TheScreenshotAtATestExitShowsTheLastCompletedFrame) {
  TempFolder folder;
  // Waits for two frame ends, sets the border red, waits for two more, exits with status 0.
  const std::vector<uint8_t> code = {
      0xA2, 0x02,                    // LDX #2
      0xAD, 0x12, 0xD0,              // wait: LDA $D012
      0xD0, 0xFB,                    // BNE wait (until line 0)
      0xAD, 0x12, 0xD0,              // LDA $D012
      0xF0, 0xFB,                    // BEQ (until line 0 is over)
      0xCA, 0xD0, 0xF3,              // DEX; BNE wait
      0xA9, 0x02, 0x8D, 0x20, 0xD0,  // LDA #2; STA $D020
      0xA2, 0x02,                    // LDX #2
      0xAD, 0x12, 0xD0, 0xD0, 0xFB, 0xAD, 0x12, 0xD0, 0xF0,
      0xFB, 0xCA, 0xD0, 0xF3, 0xA9, 0x00, 0x8D, 0xFF, 0xD7};  // LDA #0; STA $D7FF
  writeFile(folder.path() / "exit.bin", code);
  const std::string shot = (folder.path() / "shot.png").string();
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--skiplevel", "3"}}) {
    std::vector<std::string> args = {
        "--headless",  "--load",       "C000:" + (folder.path() / "exit.bin").string(),
        "--registers", "PC=C000 P=24", "--frames",
        "50",          "--screenshot", shot};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProgramRun run = runTamo(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const QImage image(QString::fromStdString(shot));
    ASSERT_EQ(image.size(), QSize(360, 263));
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0xEE0000u) << "the border of an older frame";
  }
  const ProgramRun hardware =
      runTamo({"--headless", "--machine", "c64", "--frames", "60", "--screenshot", shot});
  ASSERT_EQ(hardware.status, 0) << hardware.err;
  EXPECT_EQ(QImage(QString::fromStdString(shot)).size(), QSize(384, 272))
      << "the whole display at 1:1";
}

// A machine that never shows its prompt: after ten seconds of its frames the autostart gives
// up with a message and status 2.
TEST(TestBench, AnAutostartWithoutAPromptEndsWithStatusTwo) {
  TempFolder folder;
  writeFile(folder.path() / "hi.prg", {0x01, 0x08, 0x09, 0x08, 0x0A, 0x00, 0x99, '1', 0, 0, 0});
  LoopingRomFolder roms;
  std::vector<uint8_t> kernal(8192);
  const uint8_t loop[] = {0x78, 0x4C, 0xE3, 0xFC};  // SEI, then a jump to itself
  std::copy(std::begin(loop), std::end(loop), kernal.begin() + (0xFCE2 - 0xE000));
  writeFile(roms.file("kernal"), kernal);
  const ProgramRun run =
      runTamo({"--headless", "--roms", roms.path(), "--autostart",
               (folder.path() / "hi.prg").string(), "--frames", "5000", "--dump-state"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "The machine showed no prompt within 10 seconds; the program was not started\n");
  EXPECT_EQ(fieldOf(run.out, "FRAMES"), 1264u) << "ten seconds of 126.3 frames";
}

}  // namespace
}  // namespace tamo::e2e
