// Runs every fuzz target's seeds, and every input kept from earlier findings, through the
// same function its fuzzer calls, in the ordinary test build.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/seeds.h"

namespace {

using tamo::fuzz::targetNamed;

// A broken invariant aborts inside the target and ends the whole test process, so the seeds after
// it do not run; the expectation only catches a nonzero return.
TEST(FuzzReplay, SeedsKeepTheInvariants) {
  for (const auto& seed : tamo::fuzz::makeSeeds()) {
    SCOPED_TRACE(seed.name);
    const auto* target = targetNamed(seed.target);
    ASSERT_NE(target, nullptr) << seed.target;
    EXPECT_EQ(target->run(seed.bytes.data(), seed.bytes.size()), 0);
  }
}

// Findings are kept in regressions/<target name>/.
TEST(FuzzReplay, KeptFindingsKeepTheInvariants) {
  const std::filesystem::path folder = TAMO_FUZZ_REGRESSIONS;
  for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
    if (!file.is_regular_file() || file.path().filename() == "README.md") continue;
    SCOPED_TRACE(file.path().string());
    // The folder directly above the file picks the target, so regressions/snapshot/x runs
    // fuzzSnapshot. The result points into kTargets, not into the temporary string.
    const auto* target = targetNamed(file.path().parent_path().filename().string());
    ASSERT_NE(target, nullptr) << "a finding outside a target's folder";
    std::ifstream in(file.path(), std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    EXPECT_EQ(target->run(bytes.data(), bytes.size()), 0);
  }
}

// A target added to kTargets without a seed would pass the seed replay unnoticed; this case makes
// it fail.
TEST(FuzzReplay, EveryTargetHasSeeds) {
  const auto seeds = tamo::fuzz::makeSeeds();
  for (const auto& target : tamo::fuzz::kTargets) {
    EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [&](const auto& seed) {
      return seed.target == target.name;
    })) << target.name;
  }
}

}  // namespace
