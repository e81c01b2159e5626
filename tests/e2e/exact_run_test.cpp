// Test programs as a script runs them: bare processor mode, --load, --registers, --cpu and the
// test-exit cell, through the real program.

#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

// Runs the real program with a processor set up on the command line and compares its exit status,
// error text and state line. Small programs are written as bytes into a TempFolder and handed over
// with --load. runTamo returns a ProgramRun, and stateLine cuts the dumped state out of its
// output, from the first "PC=" to the line end. The status tells the endings apart: 0 for a normal
// end such as a jump to itself in bare mode, 1 for the instruction limit, 2 for refused options, 3
// for a jam, or the value stored in the test-exit cell.
std::string stateLine(const ProgramRun& run) {
  std::smatch match;
  std::regex_search(run.out, match, std::regex("PC=[^\n]*"));
  return match.str();
}

// The run has no frame or instruction limit, so it ends where the program jumps to itself. The
// state gives that address and the one disassembled line shows the jump there has $3469 as its own
// target; a stop at another address fails the test.
TEST(ExactRun, FunctionalTestPassesInBareModeOnTheExactProcessor) {
  const ProgramRun run = runTamo({"--headless", "--bare", "--cpu", "exact", "--load",
                                  std::string("0:") + TAMO_FUNCTIONAL_TEST_IMAGE, "--registers",
                                  "PC=0400", "--dump-state", "--disassemble", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(stateLine(run).substr(0, 8), "PC=3469 ") << run.out;
  EXPECT_NE(run.out.find("JMP $3469"), std::string::npos) << run.out;
}

// From CYCLES=0 one instruction shows its own cycle count: LDA $20FF,X with X=1 crosses a page.
TEST(ExactRun, OneInstructionFromCyclesZeroShowsItsCycles) {
  TempFolder folder;
  folder.write("lda.bin", {0xBD, 0xFF, 0x20});
  const ProgramRun run =
      runTamo({"--headless", "--bare", "--load", "0400:" + (folder.path() / "lda.bin").string(),
               "--registers", "PC=0400 X=01 CYCLES=0", "--max-instructions", "1", "--dump-state"});
  EXPECT_EQ(run.status, 1) << run.err;
  // $20FF + 1 = $2100 lies in the next page, so the load takes 4 + 1 = 5 cycles. Nothing was
  // loaded at $2100, so A becomes 00 and the zero flag ($02) joins $20 in P. PC has moved by the
  // three bytes of the instruction.
  EXPECT_EQ(stateLine(run), "PC=0403 A=00 X=01 Y=00 SP=FF P=22 CYCLES=5 LINE=0 FRAMES=0");
}

// Without --registers the bare processor starts at the vector in $FFFC/$FFFD.
TEST(ExactRun, BareModeStartsAtTheResetVectorAndEndsOnAJumpToItself) {
  TempFolder folder;
  // INX at $1200, then JMP $1201 at $1201, which is its own address. The vector file below holds
  // $1200, low byte first.
  folder.write("loop.bin", {0xE8, 0x4C, 0x01, 0x12});
  folder.write("vector.bin", {0x00, 0x12});
  const ProgramRun run =
      runTamo({"--headless", "--bare", "--load", "1200:" + (folder.path() / "loop.bin").string(),
               "--load", "FFFC:" + (folder.path() / "vector.bin").string(), "--dump-state"});
  EXPECT_EQ(run.status, 0) << run.err;
  // INX takes 2 cycles and JMP 3, so CYCLES=5 means the jump ran once before the run ended.
  EXPECT_EQ(stateLine(run), "PC=1201 A=00 X=01 Y=00 SP=FF P=20 CYCLES=5 LINE=0 FRAMES=0");
}

// The dump's own line can be given back, and the test exit works with either processor.
TEST(ExactRun, TestExitEndsARunOnTheBuiltInRomsWithTheStoredValue) {
  TempFolder folder;
  // STA $D7FF, then JMP $C003 at $C003. The jump holds the processor in place should the store not
  // end the run.
  folder.write("exit.bin", {0x8D, 0xFF, 0xD7, 0x4C, 0x03, 0xC0});
  const std::string load = "C000:" + (folder.path() / "exit.bin").string();
  for (const char* cpu : {"table", "exact"}) {
    SCOPED_TRACE(cpu);
    const ProgramRun run =
        runTamo({"--headless", "--cpu", cpu, "--load", load, "--registers",
                 "PC=C000 A=2A X=34 Y=56 SP=F0 P=24 CYCLES=0 LINE=7 FRAMES=0", "--dump-state"});
    // The status is the stored byte in decimal: A=2A is 42.
    EXPECT_EQ(run.status, 42) << run.err;
    // PC and CYCLES are left out of the comparison because the store moves them on. STA changes no
    // register or flag, so the fields from A to P must come back as they were given.
    EXPECT_NE(stateLine(run).find("A=2A X=34 Y=56 SP=F0 P=24"), std::string::npos) << run.out;
  }
}

// SYS 57344 enters the monitor at $E000, and its ":" command puts the screen codes 08 05 0C 0C 0F,
// HELLO, at $0400, the top left of the screen. The doubled backslash passes a backslash and an n
// to the program, which types them as Return.
TEST(ExactRun, ExactProcessorBootsTheBuiltInRomsAndRunsTheMonitor) {
  const ProgramRun run = runTamo({"--headless", "--cpu", "exact", "--frames", "250", "--type",
                                  "SYS 57344\\n: 0400 08 05 0C 0C 0F\\n", "--print-screen"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 5), "HELLO");
  EXPECT_EQ(run.err, "");
}

TEST(ExactRun, JamStopsTheRunWithItsMessage) {
  TempFolder folder;
  folder.write("jam.bin", {0xEA, 0x02});
  const ProgramRun run =
      runTamo({"--headless", "--bare", "--load", "0400:" + (folder.path() / "jam.bin").string(),
               "--registers", "PC=0400", "--dump-state"});
  EXPECT_EQ(run.status, 3);
  // $EA at $0400 runs first, so the message must name $0401, the address of the jamming byte
  // itself. PC stays on that byte too, and the state is still dumped after a jam.
  EXPECT_EQ(run.err, "Processor jammed by $02 at $0401\n");
  EXPECT_EQ(stateLine(run).substr(0, 8), "PC=0401 ");
}

struct BadSetup {
  const char* name;
  std::vector<std::string> arguments;  // "@" stands for a file of 16 bytes
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is printed by its name.
void PrintTo(const BadSetup& c, std::ostream* out) {
  *out << c.name;
}

class BadSetupTest : public testing::TestWithParam<BadSetup> {};

TEST_P(BadSetupTest, IsRefusedWithStatusTwoBeforeTheRun) {
  TempFolder folder;
  // The length matters to LoadPastTheEnd: 16 bytes from $FFF1 would put the last one at $10000,
  // one past the address space.
  folder.write("sixteen.bin", std::vector<uint8_t>(16, 0xEA));
  std::vector<std::string> arguments = {"--headless"};
  // The loop takes a copy because the case's own arguments are const. One "@" in an argument is
  // replaced, so "FFF1:@" becomes the address with the full path of the file.
  for (std::string argument : GetParam().arguments) {
    const size_t at = argument.find('@');
    if (at != std::string::npos) argument.replace(at, 1, (folder.path() / "sixteen.bin").string());
    arguments.push_back(argument);
  }
  arguments.push_back("--dump-state");
  const ProgramRun run = runTamo(arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// Each message is a part of the error text, as the test searches for it. The names become part of
// the test names, so they may hold letters, digits and underscores and must differ from each
// other.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSetupTest,
    testing::Values(
        BadSetup{
            "LoadPastTheEnd", {"--load", "FFF1:@"}, "16 bytes; from $FFF1 it would run past $FFFF"},
        BadSetup{"LoadAddressTooLarge", {"--load", "10000:@"}, "a hex address from 0 to FFFF"},
        BadSetup{"LoadAddressNotHex", {"--load", "C00G:@"}, "a hex address from 0 to FFFF"},
        BadSetup{"LoadWithoutFile", {"--load", "C000"}, "--load needs ADDR:FILE"},
        BadSetup{"LoadMissingFile", {"--load", "C000:/nonexistent/file.bin"}, "does not exist"},
        BadSetup{"RegistersUnknownField", {"--registers", "PC=0400 Q=1"}, "unknown field 'Q=1'"},
        BadSetup{
            "RegistersValueTooLarge", {"--registers", "A=100"}, "A needs a hex value from 0 to FF"},
        BadSetup{"RegistersNotHex", {"--registers", "PC=04G0"}, "PC needs a hex value"},
        BadSetup{"RegistersTwice", {"--registers", "A=01 A=02"}, "names A twice"},
        BadSetup{"RegistersNoValue", {"--registers", "X"}, "X needs a hex value"},
        BadSetup{"CpuUnknown", {"--cpu", "fast"}, "--cpu needs table or exact"},
        BadSetup{"BareWithTableProcessor", {"--bare", "--cpu", "table"}, "--cpu table cannot go"},
        BadSetup{"BareWithFrames", {"--bare", "--frames", "3"}, "--frames cannot go with --bare"},
        BadSetup{"BareWithTyping", {"--bare", "--type", "A"}, "--type cannot go with --bare"}),
    [](const testing::TestParamInfo<BadSetup>& info) { return std::string(info.param.name); });

// The options are tried one at a time, since the expected message begins with the option itself.
// "C000:x" needs no real file: the complaint expected is about --headless.
TEST(ExactRun, SetupOptionsNeedHeadless) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bare"}, {"--load", "C000:x"}, {"--registers", "PC=0400"}};
  for (const std::vector<std::string>& arguments : cases) {
    const ProgramRun run = runTamo(arguments);
    EXPECT_EQ(run.status, 2) << arguments[0];
    EXPECT_NE(run.err.find(arguments[0] + " needs --headless"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tamo::e2e
