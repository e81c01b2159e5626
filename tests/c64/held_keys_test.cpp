// Host keys held in the hardware model's matrix as a fast typist gives them: presses and
// releases at frame ends, overlapping and in any order, with the built-in ROM set's KERNAL
// scanning the matrix. Every tapped key must come out once, in order, as the host meant it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "c64/c64.h"
#include "roms/builtin_roms.h"
#include "tests/support/recording_toolkit.h"

namespace tamo::c64 {
namespace {

constexpr int kScreen = 0x0400;
constexpr int kColumns = 40;
constexpr uint8_t kShiftReturn = 141;
constexpr uint8_t kQuote = 34;      // Shift+2
constexpr uint8_t kShiftedP = 208;  // Shift+P: a graphic
constexpr uint64_t kBootFrames = 120;
constexpr uint64_t kSettleFrames = 60;

// One host event at a frame end: a press of `host` typing `code`, or its release.
struct HostEvent {
  int frame;
  bool press;
  uint32_t host;
  uint8_t code = 0;
};

HostEvent press(int frame, uint32_t host, uint8_t code) {
  return {frame, true, host, code};
}
HostEvent release(int frame, uint32_t host) {
  return {frame, false, host};
}

// Presses and lets go of each character of `text` in the same frame end, `framesApart`
// frame ends after the one before, from `frame` on. The host key is the character.
std::vector<HostEvent> tapped(int frame, const std::string& text, int framesApart) {
  std::vector<HostEvent> events;
  for (const char c : text) {
    const uint8_t code = c == '\n' ? 13 : static_cast<uint8_t>(c);
    events.push_back(press(frame, code, code));
    events.push_back(release(frame, code));
    frame += framesApart;
  }
  return events;
}

std::vector<HostEvent> operator+(std::vector<HostEvent> events,
                                 const std::vector<HostEvent>& more) {
  events.insert(events.end(), more.begin(), more.end());
  return events;
}

struct TypingCase {
  const char* name;
  std::vector<HostEvent> events;
  std::vector<uint8_t> screenCodes;  // from column 0 of the row below READY.
  int row = 6;
};

void PrintTo(const TypingCase& c, std::ostream* out) {
  *out << c.name;
}

// Gives `model` the events, each at its frame end, then lets the KERNAL take the last key.
void replay(C64& model, const std::vector<HostEvent>& events) {
  size_t next = 0;
  for (int frame = 0; next < events.size(); ++frame) {
    for (; next < events.size() && events[next].frame == frame; ++next) {
      const HostEvent& e = events[next];
      if (e.press) {
        model.holdKey(e.host, C64Key::typing(e.code));
      } else {
        model.releaseKey(e.host);
      }
    }
    model.runFrames(1);
  }
  model.runFrames(kSettleFrames);
}

class HeldKeysTest : public ::testing::TestWithParam<TypingCase> {
 protected:
  HeldKeysTest() : model(std::make_unique<C64>(toolkit)) {
    model->load(builtinRoms());
    model->runFrames(kBootFrames);
  }

  uint8_t screenCode(int row, int column) const {
    return model->ram()[kScreen + row * kColumns + column];
  }

  test::RecordingToolkit toolkit;
  std::unique_ptr<C64> model;
};

TEST_P(HeldKeysTest, EveryPressComesOutOnceInOrder) {
  ASSERT_EQ(screenCode(5, 0), 18);  // the R of READY.
  replay(*model, GetParam().events);
  const std::vector<uint8_t>& expected = GetParam().screenCodes;
  std::vector<uint8_t> typed;
  for (size_t column = 0; column < expected.size() + 2; ++column) {
    typed.push_back(static_cast<uint8_t>(screenCode(GetParam().row, int(column)) & 0x7F));
  }
  std::vector<uint8_t> wanted = expected;
  wanted.resize(expected.size() + 2, ' ');
  EXPECT_EQ(typed, wanted);
}

// A key pressed again long after it went up goes down at once; pressed again at the frame
// end it went up, it waits for the next, so the scan sees it up between.
TEST_F(HeldKeysTest, AKeyPressedAgainWaitsOnlyWhileItHasJustGoneUp) {
  const MatrixKey a{1, 2};
  const C64Key letterA = C64Key::typing('A');
  model->holdKey(1, letterA);
  model->runFrames(3);
  model->releaseKey(1);
  EXPECT_FALSE(model->keyboard().held(a));
  model->holdKey(1, letterA);
  EXPECT_FALSE(model->keyboard().held(a)) << "up and down again in the same instant";
  model->runFrames(1);
  EXPECT_TRUE(model->keyboard().held(a));
  model->runFrames(3);
  model->releaseKey(1);
  model->runFrames(5);
  model->holdKey(1, letterA);
  EXPECT_TRUE(model->keyboard().held(a));
}

// Keys the host holds together stay down together, as a game reading the matrix expects;
// one whose modifier the next key does not share leaves the matrix until it is let go.
TEST_F(HeldKeysTest, KeysHeldTogetherStayDownUnlessTheirModifiersDiffer) {
  const MatrixKey p{5, 1}, a{1, 2}, two{7, 3};
  model->holdKey(1, C64Key::typing('P'));
  model->runFrames(3);
  model->holdKey(2, C64Key::typing('A'));
  model->runFrames(3);
  EXPECT_TRUE(model->keyboard().held(p));
  EXPECT_TRUE(model->keyboard().held(a));
  model->releaseKey(1);
  model->releaseKey(2);
  model->runFrames(3);
  model->holdKey(3, C64Key::typing(kQuote));  // Shift+2
  model->runFrames(3);
  model->holdKey(1, C64Key::typing('P'));
  model->runFrames(3);
  EXPECT_FALSE(model->keyboard().held(two)) << "its Shift would make the P a graphic";
  EXPECT_FALSE(model->keyboard().held(key::kLeftShift));
  EXPECT_TRUE(model->keyboard().held(p));
}

// A frame end can fall while the KERNAL's scan is under way, past the Shift column but before
// the key's: a shifted key must still come out shifted, and a plain key after a shifted one
// plain, whatever the phase of the frame ends against the scan's interrupts.
TEST(HeldKeysPhaseTest, KeysComeOutAsMeantWhereverTheFrameEndFallsInTheScan) {
  const std::string text = " \"HELLO\",";
  for (int phase = 0; phase < 40; ++phase) {
    test::RecordingToolkit toolkit;
    auto model = std::make_unique<C64>(toolkit);
    model->load(builtinRoms());
    model->runFrames(kBootFrames + phase);
    replay(*model, tapped(0, text, 3));
    std::string typed;
    for (size_t column = 0; column < text.size(); ++column) {
      const uint8_t code = model->ram()[kScreen + 6 * kColumns + column] & 0x7F;
      typed += static_cast<char>(code < 32 ? code + 64 : code);
    }
    EXPECT_EQ(typed, text) << "phase " << phase;
  }
}

// Screen codes of letters, digits and blanks.
std::vector<uint8_t> codesOf(const std::string& text) {
  std::vector<uint8_t> codes;
  for (const char c : text) codes.push_back(c >= 'A' && c <= 'Z' ? c - 64 : c);
  return codes;
}

constexpr uint32_t kReturnKey = 1000, kTwoKey = 1001, kPKey = 1002;

INSTANTIATE_TEST_SUITE_P(
    Typists, HeldKeysTest,
    ::testing::Values(
        // Shift+Return, then the next key while the Return combination's Shift is still held
        // for the scan: the P must come out plain.
        TypingCase{
            "KeyAfterShiftReturn",
            std::vector<HostEvent>{press(0, kReturnKey, kShiftReturn), release(0, kReturnKey)} +
                tapped(1, "PRINT 2", 3),
            codesOf("PRINT 2"), 7},
        // The host still holds 2 of Shift+2 (its Shift let go) when P goes down.
        TypingCase{"KeyWhileAShiftedKeyIsHeld",
                   {press(0, kTwoKey, kQuote), press(3, kPKey, 'P'), release(4, kPKey),
                    release(5, kTwoKey)},
                   {kQuote, 16}},
        // Shift still down from the quote: the host means Shift+P, and that comes out.
        TypingCase{"ShiftedKeyWhileShiftIsHeld",
                   {press(0, kTwoKey, kQuote), release(1, kTwoKey), press(1, kPKey, kShiftedP),
                    release(1, kPKey)},
                   {kQuote, 80}},
        // Typing at about 16 keys a second, a plain key right after a shifted one.
        TypingCase{"BriskTyping", tapped(0, "HELLO", 3) + tapped(15, "\",", 3),
                   codesOf("HELLO\",")},
        // Keys pressed in one frame end, and the same key twice.
        TypingCase{"KeysInOneFrameEnd", tapped(0, "12", 0) + tapped(1, "LL", 0), codesOf("12LL")},
        // Rolling over: each key goes down before the last comes up.
        TypingCase{"RollingOver",
                   {press(0, 'S', 'S'), press(1, 'A', 'A'), release(2, 'S'), press(2, 'W', 'W'),
                    release(3, 'A'), release(4, 'W')},
                   codesOf("SAW")}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

// Holds `combination` over a few scans, lets it go and lets the KERNAL take its key.
void tap(C64& model, const KeyCombination& combination) {
  model.keyboard().press(combination);
  model.runFrames(3);
  model.keyboard().release(combination);
  model.runFrames(3);
}

// The Commodore key as the C64's KERNAL reads it: with a letter the graphic on the left of
// its keycap (C=+A is 176, screen code 112), with 3 and 7 the colours light red and light
// blue; with Shift it switches the character set, until code 8 locks the switch. Codes 14
// and 142 switch it too.
TEST_F(HeldKeysTest, TheCommodoreKeyTypesKeycapGraphicsAndWithShiftSwitchesTheSet) {
  tap(*model, {MatrixKey{1, 2}, Modifier::kCommodore});
  EXPECT_EQ(screenCode(6, 0), 112) << "C=+A";
  tap(*model, {MatrixKey{1, 0}, Modifier::kCommodore});
  EXPECT_EQ(model->ram()[0x0286], 10) << "C=+3: light red";
  tap(*model, {MatrixKey{3, 0}, Modifier::kCommodore});
  EXPECT_EQ(model->ram()[0x0286], 14) << "C=+7: light blue";
  const auto lowerCase = [&] { return (model->vic().peekRegister(0x18) & 2) != 0; };
  ASSERT_FALSE(lowerCase());
  tap(*model, {key::kCommodore, Modifier::kShift});
  EXPECT_TRUE(lowerCase());
  tap(*model, {key::kCommodore, Modifier::kShift});
  EXPECT_FALSE(lowerCase());
  // The window's Alt+Shift: code 14 held as C= and Shift.
  ASSERT_TRUE(model->typeKey(C64Key::typing(kCharacterSetSwitchCode)));
  model->runFrames(8);
  EXPECT_TRUE(lowerCase()) << "C=+Shift typed";
  ASSERT_TRUE(model->typeKey(C64Key::typing(kCharacterSetSwitchCode)));
  model->runFrames(8);
  EXPECT_FALSE(lowerCase());
  model->typeText("\n?CHR$(14)\n");
  model->runFrames(kSettleFrames * 4);
  EXPECT_TRUE(lowerCase());
  model->typeText("?CHR$(142)CHR$(8)\n");
  model->runFrames(kSettleFrames * 4);
  EXPECT_FALSE(lowerCase());
  tap(*model, {key::kCommodore, Modifier::kShift});
  EXPECT_FALSE(lowerCase()) << "locked";
}

// RESTORE alone does nothing; with RUN/STOP held the NMI makes the warm start, as the C64's
// KERNAL does: the screen cleared, READY. below a blank row, the program kept.
TEST_F(HeldKeysTest, RestoreWithRunStopHeldMakesTheWarmStart) {
  model->typeText("10 GOTO 10\nRUN\n");
  model->runFrames(kSettleFrames * 4);
  ASSERT_EQ(screenCode(7, 0), 18) << "the R of RUN";
  model->setRestore(true);
  model->setRestore(false);
  model->runFrames(3);
  EXPECT_EQ(screenCode(7, 0), 18) << "RESTORE alone";
  model->keyboard().press(key::kRunStop);
  model->runFrames(1);
  model->setRestore(true);
  model->setRestore(false);
  model->runFrames(1);
  model->keyboard().release(key::kRunStop);
  model->runFrames(kSettleFrames);
  EXPECT_EQ(screenCode(0, 0), 32);
  EXPECT_EQ(screenCode(1, 0), 18) << "the R of READY.";
  EXPECT_EQ(screenCode(7, 0), 32);
  model->typeText("LIST\n");
  model->runFrames(kSettleFrames * 2);
  EXPECT_EQ(screenCode(4, 0), 49) << "10 GOTO 10 listed";
}

// Every graphic the host types with the Commodore key comes out of our KERNAL's scan as that
// code: the matrix's combination and the KERNAL's table agree.
TEST_F(HeldKeysTest, EveryCommodoreGraphicTypedComesOutAsItsCode) {
  int column = 0;
  for (int code = 160; code < 256; ++code) {
    const auto combination = combinationFor(static_cast<uint8_t>(code));
    if (!combination || combination->modifier != Modifier::kCommodore) continue;
    ASSERT_TRUE(model->typeKey(C64Key::typing(static_cast<uint8_t>(code))));
    model->runFrames(8);
    const int expected = code < 192 ? code - 64 : (code == 255 ? 94 : code - 128);
    EXPECT_EQ(screenCode(6 + column / kColumns, column % kColumns), expected) << code;
    ++column;
  }
  EXPECT_GE(column, 30);
}

}  // namespace
}  // namespace tamo::c64
