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
  // A busy loop changing the border within frames, unless another program is given.
  std::unique_ptr<C64> booted(uint8_t skipLevel,
                              const char* program = "10 POKE 53280,I AND 15:I=I+1:GOTO 10\r") {
    auto model = std::make_unique<C64>(toolkit);
    model->load(builtinRoms());
    model->setSkipLevel(skipLevel);
    model->runFrames(130);  // at the prompt
    model->typeText(std::string(program) + "RUN\r");
    model->runFrames(160);  // typed and running
    while (model->typedKeysWaiting() != 0) model->runFrames(10);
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

// What is held on the control ports goes with the state: a joystick direction a program is
// reading, and port 1's fire, which is also the light pen line (held, it latches no more).
TEST_F(SnapshotTest, AJoystickHeldWhenTheStateIsSavedIsHeldWhenItIsLoaded) {
  struct Case {
    const char* what;
    JoystickState port1, port2;
  };
  const Case cases[] = {
      {"port 2 up and fire", 0, kJoystickUp | kJoystickFire},
      {"port 1 fire", kJoystickFire, 0},
      {"both ports", kJoystickLeft, kJoystickDown | kJoystickRight},
  };
  const char* program =
      "10 POKE 1024,PEEK(56320):POKE 1025,PEEK(56321):POKE 1026,PEEK(53267):POKE 1027,"
      "PEEK(53268):GOTO 10\r";
  for (const Case& c : cases) {
    auto straight = booted(3, program);
    straight->setJoystickPorts(c.port1, c.port2);
    straight->runFrames(10);
    std::vector<uint8_t> snapshot;
    std::string error;
    ASSERT_TRUE(straight->saveState(snapshot, error)) << error;
    auto resumed = std::make_unique<C64>(toolkit);
    resumed->load(builtinRoms());
    resumed->setSkipLevel(3);
    resumed->runFrames(3);
    ASSERT_TRUE(resumed->loadState(snapshot, error)) << error;
    straight->runFrames(20);
    resumed->runFrames(20);
    EXPECT_EQ(outputsOf(*resumed), outputsOf(*straight)) << c.what;
    EXPECT_EQ(resumed->lightPenFellAt(), straight->lightPenFellAt()) << c.what;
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
  std::vector<uint8_t> olderVersion = snapshot;
  olderVersion[8] = 2;  // before the control ports were kept
  std::vector<uint8_t> foreign(snapshot.size(), 0x20);
  const Case cases[] = {
      {"a flipped bit", flipped, "the snapshot is damaged (its checksum does not match)"},
      {"truncated", std::vector<uint8_t>(snapshot.begin(), snapshot.end() - 1000),
       "the snapshot is truncated or has bytes beyond its end"},
      {"empty", {}, "not a snapshot of the C64 hardware model"},
      {"another file", foreign, "not a snapshot of the C64 hardware model"},
      {"a newer version", wrongVersion,
       "a snapshot of version 9 from a newer Tamo Emu; this program reads version 5"},
      {"an older version", olderVersion,
       "a snapshot of version 2 from an older Tamo Emu; this program reads version 5"},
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
