// The public 6502 functional test, run on the exact processor in bare mode: every documented
// opcode, every addressing mode, decimal mode and BRK, checked by the program itself.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/machine_fixture.h"

namespace tamo::test {
namespace {

constexpr int32_t kStart = 0x0400;
constexpr int32_t kSuccessLoop = 0x3469;
constexpr int32_t kCaseNumber = 0x0200;

std::vector<uint8_t> readImage() {
  std::ifstream file(TAMO_FUNCTIONAL_TEST_IMAGE, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(FunctionalTest, ExactProcessorInBareModeReachesTheSuccessLoop) {
  const std::vector<uint8_t> image = readImage();
  ASSERT_EQ(image.size(), 0x10000u);
  RecordingToolkit toolkit;
  auto machine = std::make_unique<Machine>(toolkit);
  Machine& m = *machine;
  std::copy(image.begin(), image.end(), m.mem.begin());
  m.processor = Processor::kExact;
  m.bare = true;
  m.LogicalFlag = 1;
  m.sp = 0xFF;
  m.PC = kStart;

  m.runBare(100'000'000);

  EXPECT_EQ(m.runState, RunState::kEnded);
  EXPECT_EQ(m.PC, kSuccessLoop) << "failed in case " << int{m.mem[kCaseNumber]};
  EXPECT_TRUE(toolkit.messages.empty());
  RecordProperty("instructions", std::to_string(m.instructions));
  RecordProperty("cycles", std::to_string(m.totalCycles));
}

}  // namespace
}  // namespace tamo::test
