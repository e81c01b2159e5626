// The C64 hardware model from the command line: our own ROM set boots, scans the keyboard
// matrix in its timer interrupt and takes typed text; bad input is refused.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

std::vector<std::string> screenRows(const std::string& out) {
  std::vector<std::string> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

TEST(HardwareModel, OurRomSetBootsToTheMonitor) {
  const ProgramRun run =
      runTamo({"--headless", "--machine", "c64", "--frames", "100", "--print-screen"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = screenRows(run.out);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].substr(0, 16), "TAMO EMU MONITOR");
  EXPECT_EQ(rows[3].substr(0, 1), ">");
}

// The typed keys reach the monitor through the matrix: shifted characters as the C64's
// Shift with its key, and every key of a long text, none lost.
TEST(HardwareModel, TypedTextReachesTheMonitorThroughTheMatrix) {
  std::string commands;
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

TEST(HardwareModel, TheStatePrintsTheRasterLineOfTheVideoChip) {
  const ProgramRun run = runTamo({"--headless", "--machine", "c64", "--frames", "2",
                                  "--max-instructions", "5000", "--dump-state"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out.find("LINE=0 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("FRAMES=0\n"), std::string::npos) << run.out;
}

TEST(HardwareModel, AJammedProcessorEndsTheRunWithItsMessage) {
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

TEST(HardwareModel, AnUnknownMachineIsRefused) {
  const ProgramRun run = runTamo({"--headless", "--machine", "vic20"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tamo: --machine needs c64 or designed, got 'vic20'\n");
}

}  // namespace
}  // namespace tamo::e2e
