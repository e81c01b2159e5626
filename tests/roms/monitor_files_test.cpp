// The monitor's L and S commands on drive 8, through the built-in kernal's LOAD and SAVE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "booted_machine.h"
#include "drive/drive.h"
#include "tests/support/temp_folder.h"

namespace tamo::test {
namespace {

// Drives the monitor's L and S commands by typing them, then checks three places: the screen text,
// the file in a temporary folder and the machine's memory. The BootedMachine base boots into the
// monitor before the folder and drive members exist, and the constructor body then attaches the
// drive. TearDown adds checks shared by the tests: no instruction outside the table and no message
// box.
class MonitorFilesTest : public ::testing::Test, public BootedMachine {
 protected:
  MonitorFilesTest() {
    std::string error;
    EXPECT_TRUE(drive.attach(folder.path(), error)) << error;
    machine.drive8 = &drive;
  }
  void TearDown() override {
    EXPECT_EQ(machine.offTableInstructions, 0u);
    EXPECT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();
  }

  // Every row of the screen, trailing blanks dropped, as one text.
  std::string screen() const {
    // Rows are joined with newlines so that one search text can span several rows and fix their
    // order.
    std::string text;
    for (int i = 0; i < kTextRows; ++i) text += row(i) + "\n";
    return text;
  }
  bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }

  TempFolder folder;
  drive::Drive drive;
};

TEST_F(MonitorFilesTest, SaveThenLoadBringsTheBytesBack) {
  for (int i = 0; i < 16; ++i) machine.mem[0xC000 + i] = static_cast<uint8_t>(0x30 + i);
  ASSERT_TRUE(type("S \"PROG\" C000 C00F\n"));
  EXPECT_TRUE(shows("SAVING PROG")) << screen();
  // The load address C000, low byte first, goes ahead of the 16 data bytes.
  std::vector<uint8_t> expected = {0x00, 0xC0};
  for (int i = 0; i < 16; ++i) expected.push_back(static_cast<uint8_t>(0x30 + i));
  EXPECT_EQ(readFile(folder.path() / "prog.prg"), expected);

  for (int i = 0; i < 16; ++i) machine.mem[0xC000 + i] = 0;
  ASSERT_TRUE(type("L \"PROG\"\n"));
  EXPECT_TRUE(shows("SEARCHING FOR PROG\nLOADING\n>")) << screen();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(machine.mem[0xC000 + i], 0x30 + i);
  // The cell after the range shows that the load stopped after 16 bytes.
  EXPECT_EQ(machine.mem[0xC010], 0);
}

TEST_F(MonitorFilesTest, RefusalsAndErrorsAreShown) {
  ASSERT_TRUE(type("S \"PROG\" C000 C001\n"));
  ASSERT_TRUE(type("S \"PROG\" C000 C003\n"));
  EXPECT_TRUE(shows("63,FILE EXISTS,00,00")) << screen();
  // Still 2 address bytes + 2 data bytes from the first save: the refused one changed nothing.
  // With @0: the file is replaced and grows to 2 + 4 = 6.
  EXPECT_EQ(readFile(folder.path() / "prog.prg").size(), 4u);
  ASSERT_TRUE(type("S \"@0:PROG\" C000 C003\n"));
  EXPECT_EQ(readFile(folder.path() / "prog.prg").size(), 6u);

  // C clears the screen first, so the search cannot match output of an earlier command.
  ASSERT_TRUE(type("C\nL \"NOPE\"\n"));
  EXPECT_TRUE(shows("SEARCHING FOR NOPE\n?FILE NOT FOUND\n>")) << screen();
  ASSERT_TRUE(type("C\nL \"\"\n"));
  EXPECT_TRUE(shows("?MISSING FILE NAME")) << screen();

  // In turn: no quotes, no end address, end before start, end at FFFF, and an extra argument.
  // After C the command is typed in row 0, so its answer is in row 1.
  for (const char* bad : {"L PROG\n", "S \"X\" C000\n", "S \"X\" C010 C000\n",
                          "S \"X\" C000 FFFF\n", "L \"PROG\" 12\n"}) {
    ASSERT_TRUE(type(std::string("C\n") + bad));
    EXPECT_EQ(row(1), "?") << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.prg"));
}

TEST_F(MonitorFilesTest, WithoutADriveTheDeviceIsNotPresent) {
  // Undoes the constructor's attachment for this test.
  machine.drive8 = nullptr;
  ASSERT_TRUE(type("L \"PROG\"\n"));
  EXPECT_TRUE(shows("?DEVICE NOT PRESENT")) << screen();
  ASSERT_TRUE(type("S \"PROG\" C000 C001\n"));
  // The KERNAL opens the file before it names it: no "SAVING" without a drive.
  EXPECT_TRUE(shows("S \"PROG\" C000 C001\n\n?DEVICE NOT PRESENT")) << screen();
}

}  // namespace
}  // namespace tamo::test
