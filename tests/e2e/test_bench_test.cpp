// What public test programs rely on when a script runs them: a limit in processor cycles, the
// hardware model's counters in the state line, a program started from its host file beside a
// disk in drive 8, and the picture at an exit through $D7FF.

#include <gtest/gtest.h>

#include <regex>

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
  EXPECT_EQ(fieldOf(run.out, "CYCLES"), 100u * 312 * 63) << run.out;  // 100 PAL frames
  EXPECT_GT(fieldOf(run.out, "INSTRUCTIONS"), 100'000u) << run.out;
  const ProgramRun designed = runTamo({"--headless", "--frames", "100", "--dump-state"});
  EXPECT_EQ(designed.out.find("INSTRUCTIONS"), std::string::npos) << designed.out;
  EXPECT_NE(designed.out.find(" CYCLES=0 LINE=0 FRAMES=100\n"), std::string::npos) << designed.out;
}

}  // namespace
}  // namespace tamo::e2e
