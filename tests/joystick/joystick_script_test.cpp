/*
 * Checks the step texts behind scripted joysticks and paddles without running a machine. Each test
 * builds a fresh script, hands it one text and reads what parse returns: an empty string for
 * success, otherwise a message with the position of the trouble. After a good parse the tests ask
 * what is held at chosen counts of frame ends. The paddle tests go through the same step edges
 * with a pair of positions in place of the lines.
 */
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
  // The edges are tried from both sides: 99 still gives nothing, 100 gives up. The count of 100000
  // shows that the last step holds on without an end.
  for (const Case& c : {Case{0, 0}, Case{99, 0}, Case{100, kJoystickUp}, Case{129, kJoystickUp},
                        Case{130, kJoystickUp | kJoystickFire},
                        Case{159, kJoystickUp | kJoystickFire}, Case{160, 0}, Case{100000, 0}}) {
    EXPECT_EQ(script.linesAt(c.frameEnds), c.lines) << c.frameEnds;
  }
}

TEST(JoystickScript, ReadsEveryLineInAnyCase) {
  JoystickScript script;
  // Opposite directions may stand together in one step. The second step replaces the first, so at
  // 2 only fire is left.
  ASSERT_EQ(script.parse("f1:d+l+r+u+fire,F2:Fire"), "");
  EXPECT_EQ(script.linesAt(1), kJoystickLines);
  EXPECT_EQ(script.linesAt(2), kJoystickFire);
}

TEST(JoystickScript, RefusesBadTextNamingThePosition) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Positions count characters from 1 and may lie just past the end: F10:U+ has six characters and
  // fails at 7.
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

TEST(PaddleScript, TurnsEachStepsPairFromItsFrameEndOn) {
  PaddleScript script;
  ASSERT_EQ(script.parse("F100:X40+Y200,f130:y0,F140:Y7+x255,F160:-"), "");
  using Positions = PaddleScript::Positions;
  struct Case {
    uint64_t frameEnds;
    Positions positions;
  };
  // A step that names one paddle puts the other at 255: y0 after X40+Y200 gives 0xFF and 0, not 40
  // and 0.
  for (const Case& c :
       {Case{99, Positions{}}, Case{100, Positions{40, 200}}, Case{130, Positions{0xFF, 0}},
        Case{140, Positions{0xFF, 7}}, Case{160, Positions{}}, Case{100000, Positions{}}}) {
    EXPECT_EQ(script.positionsAt(c.frameEnds), c.positions) << c.frameEnds;
  }
}

// The step grammar is the joystick's; only what a step holds differs.
TEST(PaddleScript, RefusesBadTextNamingThePosition) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {
           Case{"", "position 1: expected a step such as F100:X128+Y200"},
           Case{"F10:U", "position 5: expected X, Y or -"},
           Case{"F10:X", "position 6: expected a position from 0 to 255"},
           Case{"F10:X256", "position 6: expected a position from 0 to 255"},
           Case{"F10:X1+X2", "position 8: paddle given twice"},
           Case{"F10:X1+", "position 8: expected X, Y or -"},
           Case{"F10:X1,F5:Y2", "position 9: frame numbers must rise from step to step"},
           Case{"F10:X1 Y2", "position 7: expected ',' or the end"},
       }) {
    PaddleScript script;
    EXPECT_EQ(script.parse(c.text), c.error) << c.text;
  }
}

}  // namespace
}  // namespace tamo
