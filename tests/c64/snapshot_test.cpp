// Snapshots of the hardware model: a round trip changes nothing of what follows, and a
// damaged, truncated or foreign file is refused with the running machine left as it was.
#include "c64/snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "c64/c64.h"
#include "roms/builtin_roms.h"
#include "tests/support/recording_toolkit.h"

namespace tamo::c64 {
namespace {

// What a run shows from outside: registers, counts, memory, the frame, the picture presented.
struct Outputs {
  Registers6510 registers;
  uint64_t cycle, frameEnds, instructions;
  std::array<uint8_t, kRamSize> ram;
  std::vector<uint8_t> frame;
  bool operator==(const Outputs&) const = default;
};

Outputs outputsOf(C64& model) {
  const uint8_t* frame = model.vic().frame().pixels();
  return {model.registers(), model.cycle(),
          model.frameEnds(), model.instructions(),
          model.ram(),       std::vector<uint8_t>(frame, frame + Frame::kWidth * Frame::kHeight)};
}

class SnapshotTest : public ::testing::Test {
 protected:
  std::unique_ptr<C64> booted(uint8_t skipLevel) {
    auto model = std::make_unique<C64>(toolkit);
    model->load(builtinRoms());
    model->setSkipLevel(skipLevel);
    model->runFrames(130);  // at the prompt
    model->typeText("10 POKE 53280,I AND 15:I=I+1:GOTO 10\rRUN\r");
    model->runFrames(160);  // typed; a busy loop changing the border within frames
    return model;
  }
  test::RecordingToolkit toolkit;
};

TEST_F(SnapshotTest, SavingLoadingAndRunningOnGivesTheOutputsOfRunningOn) {
  for (const uint8_t skipLevel : {uint8_t{0}, uint8_t{3}}) {
    auto straight = booted(skipLevel);
    std::vector<uint8_t> snapshot;
    std::string error;
    ASSERT_TRUE(straight->saveState(snapshot, error)) << error;
    for (const uint64_t instructions : {uint64_t{0}, uint64_t{777}}) {
      // A fresh machine (another power-on, other frames) takes the state and runs on.
      auto resumed = std::make_unique<C64>(toolkit);
      resumed->load(builtinRoms());
      resumed->setSkipLevel(skipLevel);
      resumed->runFrames(3);
      ASSERT_TRUE(resumed->loadState(snapshot, error)) << error;
      EXPECT_EQ(outputsOf(*resumed), outputsOf(*straight));
      auto again = booted(skipLevel);
      const uint64_t limit = instructions == 0 ? 0 : again->instructions() + instructions;
      again->runFrames(25, limit);
      resumed->runFrames(25, limit);
      EXPECT_EQ(outputsOf(*resumed), outputsOf(*again)) << "skip " << int{skipLevel};
    }
  }
}

TEST_F(SnapshotTest, ADamagedTruncatedOrForeignFileIsRefusedAndTheMachineKeepsItsState) {
  auto model = booted(3);
  std::vector<uint8_t> snapshot;
  std::string error;
  ASSERT_TRUE(model->saveState(snapshot, error)) << error;
  model->runFrames(5);
  const Outputs before = outputsOf(*model);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> flipped = snapshot;
  flipped[flipped.size() / 2] ^= 0x40;
  std::vector<uint8_t> wrongVersion = snapshot;
  wrongVersion[8] = 9;
  std::vector<uint8_t> foreign(snapshot.size(), 0x20);
  const Case cases[] = {
      {"a flipped bit", flipped, "the snapshot is damaged (its checksum does not match)"},
      {"truncated", std::vector<uint8_t>(snapshot.begin(), snapshot.end() - 1000),
       "the snapshot is truncated or has bytes beyond its end"},
      {"empty", {}, "not a snapshot of the C64 hardware model"},
      {"another file", foreign, "not a snapshot of the C64 hardware model"},
      {"another version", wrongVersion, "a snapshot of version 9, this program reads version 3"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(model->loadState(c.bytes, error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
    EXPECT_EQ(outputsOf(*model), before) << c.what;
  }
}

// A file whose checksum holds but whose contents do not fit the machine (a byte too many, a
// flag other than 0 or 1) is refused too.
TEST_F(SnapshotTest, ValuesOutOfRangeAreRefused) {
  auto model = booted(3);
  StateWriter writer;
  model->serialize(writer);
  std::vector<uint8_t> payload = writer.bytes();
  const Outputs before = outputsOf(*model);
  std::string error;
  std::vector<uint8_t> tooLong = payload;
  tooLong.push_back(0);
  EXPECT_FALSE(model->loadState(snapshotFile(tooLong), error));
  EXPECT_EQ(error, "the snapshot's contents do not fit this machine");
  std::vector<uint8_t> badFlag = payload;
  // N follows RAM, the ROM images, PC (4 bytes), A, X, Y and SP.
  badFlag[kRamSize + 2 * kRomSize + kCharacterRomSize + 4 + 4] = 7;
  EXPECT_FALSE(model->loadState(snapshotFile(badFlag), error));
  EXPECT_EQ(error, "the snapshot's contents do not fit this machine");
  EXPECT_EQ(outputsOf(*model), before);
}

}  // namespace
}  // namespace tamo::c64
