// A tiny KERNAL assembled from fixtures/frame_counter.s: its reset code enables interrupts and
// loops, its frame interrupt code counts frames in $02 and returns with RTI.
#include <gtest/gtest.h>

#include "tests/support/cpu_case.h"
#include "tests/support/temp_folder.h"

namespace tamo::test {
namespace {

constexpr int32_t kFrameCounter = 0x02;
constexpr int32_t kWaitLoop = 0xFCE3;

class RomFixtureTest : public OwnedMachineTest {
 protected:
  RomFixtureTest() {
    TempFolder folder;
    folder.write("kernal", readFile(TAMO_FRAME_COUNTER_KERNAL));
    folder.write("basic", std::vector<uint8_t>(kBasicSize, 0));
    folder.write("chargen", std::vector<uint8_t>(kChargenSize, 0));
    const RomLoadResult roms = readRomFolder(folder.path());
    if (!roms.images) throw std::runtime_error(roms.error);
    m.load(*roms.images);
    m.start();
  }
};

TEST_F(RomFixtureTest, ImageIsAssembledToTheKernalSize) {
  EXPECT_EQ(readFile(TAMO_FRAME_COUNTER_KERNAL).size(), kKernalSize);
  EXPECT_EQ(m.mem[cell::kReset], 0x58) << "CLI";
  EXPECT_EQ(m.mem[cell::kFrameInterrupt], 0xE6) << "INC zp";
}

TEST_F(RomFixtureTest, EveryFrameEndRunsTheInterruptCodeAndReturns) {
  for (const uint64_t frames : {1u, 2u, 7u}) {
    SCOPED_TRACE(frames);
    m.runFrames(frames - m.frameEnds, 10'000'000);
    ASSERT_EQ(m.frameEnds, frames);
    EXPECT_EQ(m.PC, cell::kFrameInterrupt);
    EXPECT_EQ(m.sp, 0xFC);

    m.runPass();  // INC and RTI, which lies later in the dispatch order

    EXPECT_EQ(m.mem[kFrameCounter], frames);
    EXPECT_EQ(m.sp, 0xFF);
    EXPECT_EQ(m.PC, kWaitLoop);
    EXPECT_EQ(m.Iflag, 0);
  }
  EXPECT_TRUE(toolkit.messages.empty());
  EXPECT_EQ(toolkit.presentedFrames, 2) << "frames 1 and 5 of 7 at skip level 3";
}

}  // namespace
}  // namespace tamo::test
