#include "app/joystick_script.h"

#include <gtest/gtest.h>

#include "common/joystick.h"

namespace tamo {
namespace {

TEST(JoystickScript, HoldsEachStepFromItsFrameEndOn) {
  JoystickScript script;
  ASSERT_EQ(script.parse("F100:U,F130:U+FIRE,F160:-"), "");
  struct Case {
    uint64_t frameEnds;
    uint8_t lines;
  };
  for (const Case& c : {Case{0, 0}, Case{99, 0}, Case{100, kJoystickUp}, Case{129, kJoystickUp},
                        Case{130, kJoystickUp | kJoystickFire},
                        Case{159, kJoystickUp | kJoystickFire}, Case{160, 0}, Case{100000, 0}}) {
    EXPECT_EQ(script.linesAt(c.frameEnds), c.lines) << c.frameEnds;
  }
}

TEST(JoystickScript, ReadsEveryLineInAnyCase) {
  JoystickScript script;
  ASSERT_EQ(script.parse("f1:d+l+r+u+fire,F2:Fire"), "");
  EXPECT_EQ(script.linesAt(1), kJoystickLines);
  EXPECT_EQ(script.linesAt(2), kJoystickFire);
}

TEST(JoystickScript, RefusesBadTextNamingThePosition) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {
           Case{"", "position 1: expected a step such as F100:U"},
           Case{"100:U", "position 1: expected F and a frame number"},
           Case{"F:U", "position 2: expected a frame number"},
           Case{"F10U", "position 4: expected ':' after the frame"},
           Case{"F10:X", "position 5: expected U, D, L, R, FIRE or -"},
           Case{"F10:U+", "position 7: expected U, D, L, R, FIRE or -"},
           Case{"F10:U+U", "position 7: direction given twice"},
           Case{"F10:U;F20:-", "position 6: expected ',' or the end"},
           Case{"F10:U,F10:-", "position 8: frame numbers must rise from step to step"},
           Case{"F10:U,", "position 7: expected F and a frame number"},
           Case{"F99999999999999999999:U", "position 2: frame number too large"},
       }) {
    JoystickScript script;
    EXPECT_EQ(script.parse(c.text), c.error) << c.text;
  }
}

}  // namespace
}  // namespace tamo
