// Wolfgang Lorenz's C64 test suite in the hardware model with our ROM set: each program is
// loaded and started as a user would (--autostart) and reports through $D7FF, 0 when every
// case it checks holds. A program that never reports runs into the instruction limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

const std::filesystem::path kSuite = TAMO_LORENZ_SUITE;

// The longest program needs some 3,700 frames (22 million instructions); the limit leaves
// room and still ends a hung program in a second (a few under the sanitizers). The known
// failures get less: they show what they do well before it.
constexpr const char* kInstructionLimit = "40000000";
constexpr const char* kKnownFailureLimit = "10000000";
constexpr int kLimitReached = 1;

// The programs that still fail, and why. A known failure that passes fails its case, so the
// table follows the model.
const std::map<std::string, std::string, std::less<>> kKnownFailures = {
    {"mmu",
     "reads $A000, $E000 and $D000 expecting the bytes of the stock BASIC, KERNAL and "
     "character ROMs there"},
    {"mmufetch",
     "runs code at stock ROM addresses ($A4DF, $B828, $EA77, $FD25) expecting the "
     "stock ROMs' bytes there"},
};

std::vector<std::string> suitePrograms() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite)) {
    if (entry.path().extension() == ".prg") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class LorenzSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(LorenzSuite, ProgramReportsSuccess) {
  const std::string& name = GetParam();
  const auto known = kKnownFailures.find(name);
  const ProgramRun run = runTamo(
      {"--headless", "--machine", "c64", "--autostart", (kSuite / (name + ".prg")).string(),
       "--frames", "1000000", "--max-instructions",
       known != kKnownFailures.end() ? kKnownFailureLimit : kInstructionLimit, "--print-screen"});
  if (known != kKnownFailures.end()) {
    EXPECT_NE(run.status, 0) << name << " passes now: drop it from the known failures";
    if (run.status != 0) GTEST_SKIP() << "known failure: " << known->second;
    return;
  }
  EXPECT_NE(run.status, kLimitReached) << name << " never reported\n" << run.out;
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

// These are the programs for the original 6526: with --cia 6526a, whose interrupts come a
// cycle sooner, they see the wrong cycles and report a failure.
TEST(LorenzSuiteOnThe6526A, TheOldChipsProgramsFail) {
  for (const char* name : {"icr01", "imr", "cia1tab"}) {
    const ProgramRun run =
        runTamo({"--headless", "--machine", "c64", "--cia", "6526a", "--autostart",
                 (kSuite / (std::string(name) + ".prg")).string(), "--frames", "1000000",
                 "--max-instructions", kInstructionLimit});
    EXPECT_EQ(run.status, 255) << name << '\n' << run.err;
  }
}

// What the suite leaves unchecked of CIA 1's clock (tests/e2e/fixtures/time_of_day.s): it
// stands from power-on until its tenths are written, turns from 11:59:59.9 AM to 12 PM,
// flips AM and PM when 12 is written to the hours, and flags the alarm when the time is
// written equal to it. The program reports the number of the first case that fails.
TEST(TimeOfDayFixture, TheClockStandsTurnsAtTwelveAndMeetsItsAlarm) {
  const ProgramRun run =
      runTamo({"--headless", "--machine", "c64", "--autostart", TAMO_TIME_OF_DAY_PROGRAM,
               "--frames", "1000000", "--max-instructions", kInstructionLimit});
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(LorenzSuiteTable, HoldsTheWholeSuiteAndOnlyItsPrograms) {
  const std::vector<std::string> names = suitePrograms();
  EXPECT_EQ(names.size(), 294u);
  for (const auto& [name, reason] : kKnownFailures) {
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, LorenzSuite, ::testing::ValuesIn(suitePrograms()),
                         [](const auto& info) {
                           std::string name = info.param;  // a test name takes no '-'
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace tamo::e2e
