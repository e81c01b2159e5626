/*
 * Checks the path from a PETSCII code to held keys in three steps: the lookup of a code's key and
 * modifier, the matrix that turns held keys into pulled lines, and the typer that presses and
 * releases queued keys as interrupts pass. Lines are active low, so a 0 bit means driven or
 * pulled. The typer works on the matrix it is built with, so its tests look at that matrix to see
 * what was typed.
 */
#include "c64/keyboard_matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c64/key_typer.h"

namespace tamo::c64 {
namespace {

// The key is given as column, then row. The modifier stands apart because one key serves several
// codes: {1, 2} gives 65 plain, 193 with Shift and 176 with the Commodore key.
struct CombinationCase {
  uint8_t petscii;
  MatrixKey key;
  Modifier modifier;
};
const CombinationCase kCombinationCases[] = {
    {'A', {1, 2}, Modifier::kNone},
    {193, {1, 2}, Modifier::kShift},  // shifted A
    {'"', {7, 3}, Modifier::kShift},
    {'2', {7, 3}, Modifier::kNone},
    {'!', {7, 0}, Modifier::kShift},
    {':', {5, 5}, Modifier::kNone},
    {'[', {5, 5}, Modifier::kShift},
    {'?', {6, 7}, Modifier::kShift},
    {' ', key::kSpace, Modifier::kNone},
    {13, key::kReturn, Modifier::kNone},
    {20, key::kDelete, Modifier::kNone},
    {148, key::kDelete, Modifier::kShift},  // INST
    {19, key::kHome, Modifier::kNone},
    {147, key::kHome, Modifier::kShift},  // CLR
    {17, key::kCursorDown, Modifier::kNone},
    {145, key::kCursorDown, Modifier::kShift},
    {29, key::kCursorRight, Modifier::kNone},
    {157, key::kCursorRight, Modifier::kShift},
    {133, key::kF1, Modifier::kNone},
    {137, key::kF1, Modifier::kShift},  // F2
    {3, key::kRunStop, Modifier::kNone},
    {28, {1, 0}, Modifier::kControl},  // red: Ctrl+3
    {18, {4, 0}, Modifier::kControl},
    {146, {4, 3}, Modifier::kControl},    // RVS on, off
    {129, {7, 0}, Modifier::kCommodore},  // orange: C=+1
    {176, {1, 2}, Modifier::kCommodore},  // C=+A
    {173, {1, 4}, Modifier::kCommodore},  // C=+Z
    {171, {7, 6}, Modifier::kCommodore},  // C=+Q
    {168, {6, 0}, Modifier::kCommodore},  // C=+pound
    {92, {6, 0}, Modifier::kNone},
    {94, {6, 6}, Modifier::kNone},  // pound, up arrow
};

TEST(KeyCombinationTest, EachCodeIsTypedWithItsKeyAndModifier) {
  for (const CombinationCase& c : kCombinationCases) {
    // The int conversion makes a failure show the code as a number; a uint8_t would be streamed as
    // a character.
    SCOPED_TRACE(testing::Message() << "code " << int{c.petscii});
    const auto combination = combinationFor(c.petscii);
    // Must come before the dereferences below, as an empty optional has no key to compare.
    ASSERT_TRUE(combination.has_value());
    EXPECT_EQ(combination->key, c.key);
    EXPECT_EQ(combination->modifier, c.modifier);
  }
}

TEST(KeyCombinationTest, CodesNoKeyGivesHaveNone) {
  for (const int code : {0, 1, int{'a'}, int{'z'}, 255}) {
    EXPECT_FALSE(combinationFor(static_cast<uint8_t>(code)).has_value()) << code;
  }
}

TEST(KeyboardMatrixTest, ADrivenColumnPullsTheRowsOfItsHeldKeys) {
  KeyboardMatrix matrix;
  matrix.press(MatrixKey{1, 2});  // A
  matrix.press(key::kRunStop);    // (7, 7)
  struct Case {
    uint8_t columns;
    uint8_t rows;
  };
  // Each 0 bit in columns drives that column, and each 0 bit in rows is a row pulled low. With all
  // columns driven, rows 2 and 7 clear bits 0x04 and 0x80, so 0xFF becomes 0x7B.
  const Case cases[] = {
      {0xFF, 0xFF},  // nothing driven
      {0xFD, 0xFB},  // column 1: row 2
      {0x7F, 0x7F},  // column 7: row 7
      {0x00, 0x7B},  // every column: both rows
      {0xFE, 0xFF},  // column 0: nothing held there
  };
  for (const Case& c : cases) EXPECT_EQ(matrix.rowsPulled(c.columns), c.rows) << int{c.columns};
  // The same keys seen from the other side: driving row 2 pulls column 1, and driving all rows
  // pulls columns 1 and 7, which is 0xFF less 0x82, or 0x7D.
  EXPECT_EQ(matrix.columnsPulled(0xFB), 0xFD);
  EXPECT_EQ(matrix.columnsPulled(0x00), 0x7D);
  EXPECT_EQ(matrix.columnsPulled(0xFF), 0xFF);
}

TEST(KeyboardMatrixTest, AKeyHeldTwiceStaysDownUntilBothLetGo) {
  KeyboardMatrix matrix;
  const KeyCombination quote = *combinationFor('"');
  // The combination holds its own left Shift, so the next press makes two holds on that key and
  // releasing the quote takes away just one.
  matrix.press(quote);
  matrix.press(key::kLeftShift);  // the host's own Shift as well
  EXPECT_TRUE(matrix.held(MatrixKey{7, 3}));
  matrix.release(quote);
  EXPECT_FALSE(matrix.held(MatrixKey{7, 3}));
  EXPECT_TRUE(matrix.held(key::kLeftShift));
  matrix.release(key::kLeftShift);
  matrix.release(key::kLeftShift);  // one release too many does no harm
  EXPECT_FALSE(matrix.held(key::kLeftShift));
  EXPECT_EQ(matrix.rowsPulled(0x00), 0xFF);
}

// Runs interrupts and writes down which keys are held at each, before its service.
std::string typedStates(KeyTyper& typer, const KeyboardMatrix& matrix, int interrupts,
                        bool room = true) {
  std::string states;
  for (int i = 0; i < interrupts; ++i) {
    typer.onInterrupt(room);
    std::string held;
    // Shift is written first, so a shifted 2 reads "S2"; a key not checked here would show as "-".
    if (matrix.held(key::kLeftShift)) held += "S";
    if (matrix.held(MatrixKey{1, 2})) held += "A";
    if (matrix.held(MatrixKey{7, 3})) held += "2";
    states += held.empty() ? "-" : held;
    states += ' ';
  }
  return states;
}

TEST(KeyTyperTest, EachKeyIsHeldForTwoInterruptsAndLetGoForTwo) {
  KeyboardMatrix matrix;
  KeyTyper typer(matrix);
  ASSERT_TRUE(typer.type(C64Key::typing('A')));
  ASSERT_TRUE(typer.type(C64Key::typing('"')));
  ASSERT_TRUE(typer.type(C64Key::typing('A')));
  // Three keys at four interrupts each take 12, and the 13th shows the typer idle. Shift goes down
  // and up together with its key.
  EXPECT_EQ(typedStates(typer, matrix, 13), "A A - - S2 S2 - - A A - - - ");
  EXPECT_EQ(typer.waiting(), 0u);
}

TEST(KeyTyperTest, KeysWaitWhileTheBufferIsFullAndUnknownCodesAreRefused) {
  KeyboardMatrix matrix;
  KeyTyper typer(matrix);
  EXPECT_FALSE(typer.type(C64Key::typing('a')));
  ASSERT_TRUE(typer.type(C64Key::typing('A')));
  // Without room no key goes down, and the waiting one is kept rather than dropped.
  EXPECT_EQ(typedStates(typer, matrix, 3, false), "- - - ");
  EXPECT_EQ(typer.waiting(), 1u);
  EXPECT_EQ(typedStates(typer, matrix, 2), "A A ");
  // Comes while A is still down after its two interrupts, so clearing has to release the held key
  // as well as empty the queue.
  typer.clear();
  EXPECT_FALSE(matrix.held(MatrixKey{1, 2}));
  EXPECT_EQ(typer.waiting(), 0u);
}

}  // namespace
}  // namespace tamo::c64
