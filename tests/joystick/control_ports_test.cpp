#include "c64/control_ports.h"

#include <gtest/gtest.h>

namespace tamo::c64 {
namespace {

// What CIA 1 reads on a port: its own drive and the pulls from outside.
uint8_t pins(const ControlPorts& ports, int port, uint8_t outputA, uint8_t outputB,
             const KeyboardMatrix& matrix) {
  const uint8_t driven = port == 0 ? outputA : outputB;
  return driven & ports.inputs(port, outputA, outputB, matrix);
}

TEST(ControlPorts, JoysticksPullTheirPortsAndReachTheOtherThroughHeldKeys) {
  ControlPorts ports;
  KeyboardMatrix matrix;
  ports.setJoysticks(kJoystickUp | kJoystickFire, kJoystickLeft | kJoystickRight);
  EXPECT_EQ(pins(ports, 0, 0xFF, 0xFF, matrix), 0xF3);
  EXPECT_EQ(pins(ports, 1, 0xFF, 0xFF, matrix), 0xEE);
  // Port 1's up pulls row 0: with Return held (column 1, row 1) nothing more; with DELETE
  // (column 0, row 0) held, column 0 of port A reads low too.
  matrix.press(key::kReturn);
  EXPECT_EQ(pins(ports, 0, 0xFF, 0xFF, matrix), 0xF3);
  matrix.press(key::kDelete);
  EXPECT_EQ(pins(ports, 0, 0xFF, 0xFF, matrix), 0xF2);
  // Port 2's left pulls column 2; with a key of column 2, row 5 ('R') held, row 5 reads low.
  matrix.releaseAll();
  matrix.press(MatrixKey{2, 5});
  EXPECT_EQ(pins(ports, 1, 0xFF, 0xFF, matrix), 0xCE);
  // Port 1's fire is the light pen line; so is PB4 driven low, or a row-4 key scanned.
  EXPECT_TRUE(ports.lightPenLow(0xFF, 0xFF, matrix));
  ports.setJoysticks(0, 0);
  EXPECT_FALSE(ports.lightPenLow(0xFF, 0xFF, matrix));
  EXPECT_TRUE(ports.lightPenLow(0xFF, 0xEF, matrix));
  matrix.press(key::kSpace);  // column 7, row 4
  EXPECT_FALSE(ports.lightPenLow(0xFF, 0xFF, matrix));
  EXPECT_TRUE(ports.lightPenLow(0x7F, 0xFF, matrix));
}

TEST(ControlPorts, Pa6AndPa7ChooseWhosePaddlesTheSidReads) {
  ControlPorts ports;
  ports.setPaddles(1, PotLines{40, 0xFF});
  ports.setPaddles(2, PotLines{120, 60});
  struct Case {
    uint8_t outputA;
    PotLines seen;
  };
  for (const Case& c : {Case{0x3F, PotLines{}}, Case{0x7F, PotLines{40, 0xFF}},
                        Case{0xBF, PotLines{120, 60}}, Case{0xFF, PotLines{30, 60}}}) {
    EXPECT_EQ(ports.potLines(c.outputA), c.seen) << int{c.outputA};
  }
}

}  // namespace
}  // namespace tamo::c64
