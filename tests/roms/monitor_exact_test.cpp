// The built-in ROM set on the exact processor: it boots and every monitor command works as
// it does on the table processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "booted_machine.h"
#include "drive/drive.h"
#include "tests/support/temp_folder.h"

namespace tamo::test {
namespace {

// Types the same commands on two booted machines, one with the exact processor and one with the
// table processor, and compares their screens row by row. A CommandCase supplies the lines to type
// and the rows and memory cells with fixed expected values; rows it does not name take their
// expected text from the table machine. Separate tests cover a BRK started from BASIC and a save
// and load through an attached drive. The checks depend on type() succeeding only once the editor
// waits for a key again, so the screen is read after a command has finished.
constexpr int kPromptRow = 3;

// Rows count from 0 at the top. The first prompt is in kPromptRow, so a command's first line of
// output lands in kPromptRow + 1.
struct RowText {
  int row;
  const char* text;
};

struct CommandCase {
  const char* name;
  std::vector<const char*> lines;  // typed one after the other, each ending in Return
  std::vector<RowText> rows;       // rows to check by their text; the others as on the table
  // Addresses and the bytes expected there afterwards, checked on the exact machine alone. The
  // empty default lets a case leave them out.
  std::vector<std::pair<int32_t, uint8_t>> cells = {};
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in its
// messages.
void PrintTo(const CommandCase& c, std::ostream* out) {
  *out << c.name;
}

class ExactMonitorTest : public ::testing::TestWithParam<CommandCase>, public BootedMachine {
 protected:
  ExactMonitorTest() : BootedMachine(Processor::kExact) {}
};

TEST_P(ExactMonitorTest, CommandGivesTheSameScreenAsOnTheTableProcessor) {
  const CommandCase& c = GetParam();
  auto table = std::make_unique<BootedMachine>(Processor::kTable);
  for (BootedMachine* booted : {static_cast<BootedMachine*>(this), table.get()}) {
    // The constructor only records a failed boot in entered; this stops the test if a machine is
    // not waiting for input.
    ASSERT_TRUE(booted->runUntilWaiting());
    for (const char* line : c.lines) ASSERT_TRUE(booted->type(std::string(line) + "\n")) << line;
  }
  for (int index = 0; index < kTextRows; ++index) {
    // A named row is held to its literal text and not to the table machine's, so a case can pin a
    // row on which the processors may differ.
    const auto named = std::find_if(c.rows.begin(), c.rows.end(),
                                    [index](const RowText& r) { return r.row == index; });
    EXPECT_EQ(row(index), named == c.rows.end() ? table->row(index) : named->text)
        << "row " << index;
  }
  for (const auto& [address, value] : c.cells) EXPECT_EQ(machine.mem[address], value) << address;
  EXPECT_EQ(machine.runState, RunState::kRunning);
  // The streamed part runs only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();
}

// Store writes five screen codes over "TAMO ", which turns the title into "HELLOEMU MONITOR". Fill
// includes both end addresses, so the cells just outside, C0FF and C200, must stay 0. In
// GoAndRegisters the typed code sets carry, clears overflow, stores 42 at C200 and loads Y with 80
// last, which sets the negative flag: P=B1 is negative, bit 5, bit 4 and carry.
INSTANTIATE_TEST_SUITE_P(
    Commands, ExactMonitorTest,
    ::testing::Values(
        CommandCase{"Boot", {}, {{0, "TAMO EMU MONITOR"}, {kPromptRow, ">"}}},
        CommandCase{
            "Memory",
            {"M C000 C005"},
            {{kPromptRow + 1, "C000  A9 70 69 90 00 00 00 00  )..P@@@@"}, {kPromptRow + 2, ">"}}},
        CommandCase{
            "Store", {": 0400 08 05 0C 0C 0F"}, {{0, "HELLOEMU MONITOR"}, {kPromptRow + 1, ">"}}},
        CommandCase{"Fill",
                    {"F C100 C1FF AA"},
                    {{kPromptRow + 1, ">"}},
                    {{0xC0FF, 0x00}, {0xC100, 0xAA}, {0xC1FF, 0xAA}, {0xC200, 0x00}}},
        // PHP pushes bit 4 set on the chip, so R shows it among the flags.
        CommandCase{"GoAndRegisters",
                    {": C100 38 B8 A9 42 8D 00 C2 A2 07 A0 80 60", "G C100", "R"},
                    {{kPromptRow + 3, "> R"}, {kPromptRow + 4, "A=42 X=07 Y=80 SP=F6 P=B1"}},
                    {{0xC200, 0x42}}},
        CommandCase{"Help", {"H"}, {{kPromptRow + 1, "M AAAA [BBBB]   SHOW MEMORY"}}},
        CommandCase{"QuestionMarkHelp", {"?"}, {{kPromptRow + 1, "M AAAA [BBBB]   SHOW MEMORY"}}},
        CommandCase{"Clear", {"M C000", "C"}, {{0, ">"}, {1, ""}}},
        CommandCase{"EmptyLine", {""}, {{kPromptRow + 1, ">"}}},
        CommandCase{"BadCommand", {"Q"}, {{kPromptRow + 1, "?"}, {kPromptRow + 2, ">"}}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// BRK reaches the KERNAL's handler through $FFFE and $0316, whose warm start clears the
// screen and goes back to BASIC's READY. with the program kept, instead of the table
// processor's message boxes.
TEST(ExactBasic, SysOverZeroedMemoryEndsInTheBrkHandler) {
  auto booted = std::make_unique<BootedMachine>(BootTo::kBasic, Processor::kExact);
  std::fill(booted->machine.mem.begin() + 0xC000, booted->machine.mem.begin() + 0xC100, 0);
  ASSERT_TRUE(booted->runUntilWaiting());
  ASSERT_TRUE(booted->type("10 PRINT 7\nSYS 49152\n"));
  EXPECT_EQ(booted->row(0), "");
  EXPECT_EQ(booted->row(1), "READY.");
  ASSERT_TRUE(booted->type("RUN\n"));
  EXPECT_EQ(booted->row(3), " 7");
  EXPECT_EQ(booted->machine.runState, RunState::kRunning);
  EXPECT_TRUE(booted->toolkit.messages.empty()) << booted->toolkit.messages.front();
}

// The drive-8 service is reached from the exact processor's indirect jumps too.
TEST(ExactMonitorFiles, SaveThenLoadThroughDriveEight) {
  TempFolder folder;
  // Declared before the machine, which holds a pointer to it, so the drive is destroyed after the
  // machine.
  drive::Drive drive;
  std::string error;
  ASSERT_TRUE(drive.attach(folder.path(), error)) << error;
  auto booted = std::make_unique<BootedMachine>(Processor::kExact);
  booted->machine.drive8 = &drive;
  for (int i = 0; i < 4; ++i) booted->machine.mem[0xC000 + i] = static_cast<uint8_t>(0x41 + i);
  ASSERT_TRUE(booted->runUntilWaiting());
  ASSERT_TRUE(booted->type("S \"PROG\" C000 C003\n"));
  // The file starts with the load address, low byte first, and C003 is included: two bytes plus
  // four.
  EXPECT_EQ(readFile(folder.path() / "prog.prg"),
            (std::vector<uint8_t>{0x00, 0xC0, 0x41, 0x42, 0x43, 0x44}));
  // Cleared so that the bytes checked below can only come from the load.
  for (int i = 0; i < 4; ++i) booted->machine.mem[0xC000 + i] = 0;
  ASSERT_TRUE(booted->type("L \"PROG\"\n"));
  EXPECT_EQ(booted->row(kPromptRow + 5), "SEARCHING FOR PROG");
  EXPECT_EQ(booted->row(kPromptRow + 6), "LOADING");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(booted->machine.mem[0xC000 + i], 0x41 + i);
  EXPECT_EQ(booted->machine.runState, RunState::kRunning);
  EXPECT_TRUE(booted->toolkit.messages.empty());
}

}  // namespace
}  // namespace tamo::test
