// The one key map: host keys with modifiers, named keys and characters of typed text.
#include "common/key_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tamo::test {
namespace {

using H = HostKey;
using M = Modifier;
using Kind = C64Key::Kind;

// Shorthand for a key that types the given C64 character code, so the expected values in the
// tables below stay short.
constexpr C64Key typing(uint8_t code) {
  return C64Key::typing(code);
}
// These three keys have kinds of their own. The host key table compares the code as well as the
// kind, so the codes 3, 0 and 96 are part of what is checked.
constexpr C64Key kStop{Kind::kStop, 3};
constexpr C64Key kRestore{Kind::kRestore, 0};
constexpr C64Key kReset{Kind::kReset, 96};

// Turns a key into "kind/code", or "none" when there is no key, so a failed comparison prints
// readable numbers. Both parts are needed: two keys with equal codes but different kinds must not
// compare as equal.
std::string describe(const std::optional<C64Key>& key) {
  if (!key) return "none";
  return std::to_string(static_cast<int>(key->kind)) + "/" + std::to_string(key->code);
}

// One row of the host key table: a press as the host reports it and the C64 key it must give.
struct HostCase {
  HostKey host;
  // Zero in the rows for named keys such as F1 or Home; the rows with kCharacter carry the
  // character the host made of the press.
  char32_t character;
  Modifier modifier;
  // An empty optional means that the press gives no C64 key.
  std::optional<C64Key> expected;
};

// Letters take their case from the modifier, not from the character: 'A' without Shift is 65, and
// with Shift 65 + 128 = 193. For signs the host has already applied Shift, so '!' with Shift stays
// 33. Shift adds 4 to an odd function key (F1 133, F2 137) and leaves an even one as it is.
TEST(KeyMap, HostKeysWithModifiersGiveTheC64sCodes) {
  const HostCase cases[] = {
      {H::kCharacter, 'a', M::kNone, typing(65)},
      {H::kCharacter, 'z', M::kNone, typing(90)},
      {H::kCharacter, 'A', M::kNone, typing(65)},  // caps lock: still unshifted
      {H::kCharacter, 'A', M::kShift, typing(193)},
      {H::kCharacter, 'Z', M::kShift, typing(218)},
      {H::kCharacter, '1', M::kNone, typing(49)},
      {H::kCharacter, '!', M::kShift, typing(33)},
      {H::kCharacter, '@', M::kNone, typing(64)},
      {H::kCharacter, '"', M::kShift, typing(34)},
      {H::kCharacter, '[', M::kNone, typing(91)},
      {H::kCharacter, '\\', M::kNone, typing(92)},  // pound
      {H::kCharacter, U'\u00A3', M::kShift, typing(92)},
      {H::kCharacter, '^', M::kShift, typing(94)},  // up arrow
      {H::kCharacter, '_', M::kShift, typing(95)},  // left arrow
      {H::kCharacter, '`', M::kNone, kReset},
      {H::kCharacter, '{', M::kShift, std::nullopt},
      {H::kCharacter, U'\u20AC', M::kNone, std::nullopt},  // euro sign: no C64 key
      {H::kReturn, 0, M::kNone, typing(13)},
      {H::kReturn, 0, M::kShift, typing(141)},
      {H::kCharacter, ' ', M::kNone, typing(32)},
      {H::kCharacter, ' ', M::kShift, typing(160)},
      {H::kEscape, 0, M::kNone, kStop},
      {H::kPageUp, 0, M::kNone, kRestore},
      {H::kF1, 0, M::kNone, typing(133)},
      {H::kF2, 0, M::kNone, typing(137)},
      {H::kF3, 0, M::kNone, typing(134)},
      {H::kF4, 0, M::kNone, typing(138)},
      {H::kF5, 0, M::kNone, typing(135)},
      {H::kF6, 0, M::kNone, typing(139)},
      {H::kF7, 0, M::kNone, typing(136)},
      {H::kF8, 0, M::kShift, typing(140)},
      {H::kF1, 0, M::kShift, typing(137)},
      {H::kF3, 0, M::kShift, typing(138)},
      {H::kF5, 0, M::kShift, typing(139)},
      {H::kF7, 0, M::kShift, typing(140)},
      {H::kF2, 0, M::kShift, typing(137)},  // no C64 key of its own: the key itself
      {H::kEscape, 0, M::kShift, kStop},
      {H::kHome, 0, M::kNone, typing(19)},
      {H::kHome, 0, M::kShift, typing(147)},
      {H::kDelete, 0, M::kNone, typing(20)},
      {H::kBackspace, 0, M::kNone, typing(20)},
      {H::kInsert, 0, M::kNone, typing(148)},
      {H::kDelete, 0, M::kShift, typing(148)},
      {H::kBackspace, 0, M::kShift, typing(148)},
      {H::kDown, 0, M::kNone, typing(17)},
      {H::kUp, 0, M::kNone, typing(145)},
      {H::kRight, 0, M::kNone, typing(29)},
      // Shift reverses a cursor key, as the C64's Shift+CRSR does.
      {H::kDown, 0, M::kShift, typing(145)},
      {H::kUp, 0, M::kShift, typing(17)},
      {H::kRight, 0, M::kShift, typing(157)},
      {H::kLeft, 0, M::kShift, typing(29)},
      {H::kLeft, 0, M::kNone, typing(157)},
      {H::kCharacter, '9', M::kControl, typing(18)},
      {H::kCharacter, '0', M::kControl, typing(146)},
      {H::kCharacter, 'a', M::kControl, std::nullopt},
      {H::kCharacter, 'q', M::kAlt, typing(171)},
      {H::kCharacter, '[', M::kAlt, std::nullopt},
  };
  for (const HostCase& c : cases) {
    // The casts make the trace print numbers; a char32_t cannot be streamed as a character to a
    // narrow stream in C++20.
    SCOPED_TRACE(testing::Message() << "host key " << static_cast<int>(c.host) << " character "
                                    << static_cast<uint32_t>(c.character) << " modifier "
                                    << static_cast<int>(c.modifier));
    EXPECT_EQ(describe(keyForHostKey(c.host, c.character, c.modifier)), describe(c.expected));
  }
}

// Ctrl selects the first eight colours and Alt the other eight. Ctrl with 9 and 0 is reverse on
// and off instead, covered by the host key table, so the loop ends at 8.
TEST(KeyMap, CtrlAndAltWithTheDigitsGiveTheSixteenColours) {
  // Indexed by digit - 1: Ctrl+1 gives 144, the code named BLK below, and Ctrl+3 gives 28, named
  // RED.
  const uint8_t ctrl[] = {144, 5, 28, 159, 156, 30, 31, 158};
  // The same indexing for Alt: Alt+1 gives 129, named ORNG, and Alt+8 gives 155, named GRY3.
  const uint8_t alt[] = {129, 149, 150, 151, 152, 153, 154, 155};
  for (int digit = 1; digit <= 8; ++digit) {
    SCOPED_TRACE(digit);
    EXPECT_EQ(keyForHostKey(H::kCharacter, U'0' + digit, M::kControl), typing(ctrl[digit - 1]));
    EXPECT_EQ(keyForHostKey(H::kCharacter, U'0' + digit, M::kAlt), typing(alt[digit - 1]));
  }
}

// Alt plays the part of the Commodore key. The codes follow no alphabetical order, hence a full
// table: 'Q' is index 16 and gives 171.
TEST(KeyMap, TheCommodoreKeyWithALetterGivesTheGraphicsOnItsKeycap) {
  // The C64's codes for C=+A to C=+Z, and for C= with + - @ * pound and up arrow.
  const uint8_t letters[] = {176, 191, 188, 172, 177, 187, 165, 180, 162, 181, 161, 182, 167,
                             170, 185, 175, 171, 178, 174, 163, 184, 190, 179, 189, 183, 173};
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    SCOPED_TRACE(letter);
    const uint8_t expected = letters[letter - 'A'];
    EXPECT_EQ(keyForHostKey(H::kCharacter, letter, M::kAlt), typing(expected));
    // The lower-case letter must give the same code, so caps lock makes no difference with Alt.
    EXPECT_EQ(keyForHostKey(H::kCharacter, letter - 'A' + 'a', M::kAlt), typing(expected));
  }
  // The backslash serves as the pound key, 92 when plain and 168 with Alt; '^' serves as the up
  // arrow, 94 and 222.
  const std::pair<char, uint8_t> signs[] = {{'+', 166}, {'-', 220},  {'@', 164},
                                            {'*', 223}, {'\\', 168}, {'^', 222}};
  for (const auto& [sign, expected] : signs) {
    EXPECT_EQ(keyForHostKey(H::kCharacter, sign, M::kAlt), typing(expected)) << sign;
  }
}

// The second argument of keyForName admits RESET as a name; the names in this table must give the
// same key with it or without it.
TEST(KeyMap, NamedKeysGiveTheirCodesInAnyCase) {
  struct Case {
    const char* name;
    C64Key key;
  };
  const Case cases[] = {
      {"RETURN", typing(13)},     {"STOP", kStop},       {"RESTORE", kRestore},
      {"CLR", typing(147)},       {"HOME", typing(19)},  {"UP", typing(145)},
      {"DOWN", typing(17)},       {"LEFT", typing(157)}, {"RIGHT", typing(29)},
      {"DEL", typing(20)},        {"INST", typing(148)}, {"F1", typing(133)},
      {"F2", typing(137)},        {"F3", typing(134)},   {"F4", typing(138)},
      {"F5", typing(135)},        {"F6", typing(139)},   {"F7", typing(136)},
      {"F8", typing(140)},        {"BLK", typing(144)},  {"WHT", typing(5)},
      {"RED", typing(28)},        {"CYN", typing(159)},  {"PUR", typing(156)},
      {"GRN", typing(30)},        {"BLU", typing(31)},   {"YEL", typing(158)},
      {"ORNG", typing(129)},      {"BRN", typing(149)},  {"LRED", typing(150)},
      {"GRY1", typing(151)},      {"GRY2", typing(152)}, {"LGRN", typing(153)},
      {"LBLU", typing(154)},      {"GRY3", typing(155)}, {"RVS ON", typing(18)},
      {"RVS OFF", typing(146)},   {"POUND", typing(92)}, {"UP ARROW", typing(94)},
      {"LEFT ARROW", typing(95)}, {"clr", typing(147)},  {"Rvs On", typing(18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keyForName(c.name), c.key);
    EXPECT_EQ(keyForName(c.name, true), c.key);
  }
  // Names must match in full apart from case: a missing inner space (RVSON) or an extra leading
  // one (" CLR") makes them unknown. Passing true tests this against the wider set of names.
  for (const char* unknown : {"", "F9", "RVSON", "CLEAR", " CLR"}) {
    EXPECT_EQ(keyForName(unknown, true), std::nullopt) << unknown;
  }
  // Without the flag RESET is no name, which agrees with the paste case below, where "{RESET}" is
  // typed as five letters.
  EXPECT_EQ(keyForName("RESET"), std::nullopt);
  EXPECT_EQ(keyForName("RESET", true), kReset);
}

// Typed text has no modifier, so both cases of a letter give the unshifted code: 'A' is 65 here,
// not the 193 of Shift+A on the host keyboard.
TEST(KeyMap, TextCharactersAreTypedAsOnAListing) {
  for (char32_t c = 'a'; c <= 'z'; ++c) {
    EXPECT_EQ(keyForCharacter(c), typing(static_cast<uint8_t>(c - 'a' + 65)));
    EXPECT_EQ(keyForCharacter(c - 'a' + 'A'), typing(static_cast<uint8_t>(c - 'a' + 65)));
  }
  // From space (32) to '@' (64) each character's code is its own C64 code.
  for (char32_t c = ' '; c <= '@'; ++c) EXPECT_EQ(keyForCharacter(c), typing(c)) << char(c);
  // The back quote gives no key here, although the same character as a host key press is the reset
  // key.
  for (const char32_t none : {U'`', U'{', U'}', U'|', U'~', U'\t', U'\u00E9', U'\u20AC', U'\0'}) {
    EXPECT_EQ(keyForCharacter(none), std::nullopt) << static_cast<uint32_t>(none);
  }
  // The Unicode left and up arrows give the same codes as '_' and '^' from the host keyboard.
  EXPECT_EQ(keyForCharacter(U'\u2190'), typing(95));
  EXPECT_EQ(keyForCharacter(U'\u2191'), typing(94));
}

// The keys, the dropped count and the error of one text.
struct TextCase {
  // Also the suffix of the generated test's name, so it must be unique and hold no spaces or
  // punctuation.
  const char* name;
  std::string text;
  TextSource source;
  // Expected keys in typing order. Empty when the text is refused, even if valid characters
  // precede the bad name, as in "A{FOO}".
  std::vector<C64Key> keys;
  // Counts characters, not bytes, where the text decodes: a two-byte accented letter is one. Bytes
  // that are not UTF-8 count singly, so FF, C3, E2 and 82 in one case make 4.
  size_t dropped;
  bool error;
};

// Takes C64 codes, not host text: letters must be upper case and Return is \r. The cast keeps
// codes above 127 from turning negative where char is signed.
std::vector<C64Key> typingAll(const std::string& codes) {
  std::vector<C64Key> keys;
  for (const char c : codes) keys.push_back(typing(static_cast<uint8_t>(c)));
  return keys;
}

class TypedTextTest : public ::testing::TestWithParam<TextCase> {};

// Checks all three results of keysOfText together, so a text that yields the right keys but
// miscounts its losses still fails.
TEST_P(TypedTextTest, GivesTheKeysOfTheKeyMap) {
  const TextCase& c = GetParam();
  const TypedKeys typed = keysOfText(c.text, c.source);
  EXPECT_EQ(typed.keys, c.keys);
  EXPECT_EQ(typed.dropped, c.dropped);
  // Whether there is an error is compared, not its wording, which is printed on a failure.
  EXPECT_EQ(!typed.error.empty(), c.error) << typed.error;
}

// The source decides what an unknown name does: a paste drops the braces and types the rest, so
// "{FOO}1" becomes FOO1 with 2 dropped, while the command line reports an error and gives no keys.
constexpr TextSource kPaste = TextSource::kPaste;
constexpr TextSource kLine = TextSource::kCommandLine;

// CR LF counts as one Return but LF CR as two, so "d\n\re" has two Returns before the E. In "{
// {RED}" the first brace opens no name: it alone is dropped, the space is typed, and {RED} is
// still recognised.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedTextTest,
    ::testing::Values(
        TextCase{"ListingInLowerCase", "10 print \"hi\"", kPaste, typingAll("10 PRINT \"HI\""), 0,
                 false},
        TextCase{"NewlinesOfEveryKind", "a\r\nb\nc\rd\n\re", kPaste, typingAll("A\rB\rC\rD\r\rE"),
                 0, false},
        TextCase{"BackQuotesAreDroppedNotReset", "PRINT `X`", kPaste, typingAll("PRINT X"), 2,
                 false},
        TextCase{"NonAsciiIsDecodedAndDropped", "caf\xC3\xA9 \xE2\x82\xAC!", kPaste,
                 typingAll("CAF !"), 2, false},
        TextCase{"PoundAndArrowsFromUtf8", "\xC2\xA3\xE2\x86\x91\xE2\x86\x90", kPaste,
                 typingAll("\x5C\x5E\x5F"), 0, false},
        TextCase{"BytesThatAreNotUtf8", "A\xFF\xC3(\xE2\x82", kPaste, typingAll("A("), 4, false},
        TextCase{"OverlongFormIsNoCharacter", "\xC0\xAF", kPaste, {}, 2, false},
        TextCase{"NamedKeys",
                 "{CLR}{f1}X{RVS ON}",
                 kLine,
                 {typing(147), typing(133), typing('X'), typing(18)},
                 0,
                 false},
        TextCase{"StopAndRestore", "{STOP}{RESTORE}", kPaste, {kStop, kRestore}, 0, false},
        TextCase{"ResetOnTheCommandLine", "{RESET}A", kLine, {kReset, typing('A')}, 0, false},
        TextCase{"ResetIsNoNameInAPaste", "{RESET}", kPaste, typingAll("RESET"), 2, false},
        TextCase{"UnknownNameInAPasteAsItStands", "{FOO}1", kPaste, typingAll("FOO1"), 2, false},
        TextCase{"UnknownNameOnTheCommandLine", "A{FOO}", kLine, {}, 0, true},
        TextCase{"UnclosedBraceOnTheCommandLine", "A{CLR", kLine, {}, 0, true},
        TextCase{
            "BraceBeforeANameInAPaste", "{ {RED}", kPaste, {typing(' '), typing(28)}, 1, false},
        TextCase{"NameWithCrLfAfterIt", "{HOME}\r\n", kLine, {typing(19), typing(13)}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamo::test
