/*
 * Turns PETSCII codes into key presses and answers what either CIA port reads from the keys held
 * down. A table built at compile time gives a code its matrix key and modifier. Pressing or
 * releasing such a combination changes hold counts per key, and these set or clear bits in one row
 * mask per column. The port reads look only at the masks, so counts and masks have to change
 * together.
 */
#include "c64/keyboard_matrix.h"

#include <string_view>

#include "common/key_map.h"

namespace tamo::c64 {
namespace {

constexpr uint8_t kNoCode = 0;

// The keys column by column, row by row: the code each types alone and with Shift (0: none).
struct KeyCodes {
  uint8_t plain;
  uint8_t shifted;
};
// The first index is the column, the second the row, as in MatrixKey. The empty pairs are the two
// Shift keys, Control and Commodore, which type nothing alone.
constexpr KeyCodes kLayout[8][8] = {
    {{20, 148}, {13, 141}, {29, 157}, {136, 140}, {133, 137}, {134, 138}, {135, 139}, {17, 145}},
    {{'3', '#'}, {'W', 215}, {'A', 193}, {'4', '$'}, {'Z', 218}, {'S', 211}, {'E', 197}, {}},
    {{'5', '%'},
     {'R', 210},
     {'D', 196},
     {'6', '&'},
     {'C', 195},
     {'F', 198},
     {'T', 212},
     {'X', 216}},
    {{'7', '\''},
     {'Y', 217},
     {'G', 199},
     {'8', '('},
     {'B', 194},
     {'H', 200},
     {'U', 213},
     {'V', 214}},
    {{'9', ')'},
     {'I', 201},
     {'J', 202},
     {'0', kNoCode},
     {'M', 205},
     {'K', 203},
     {'O', 207},
     {'N', 206}},
    {{'+', 219},
     {'P', 208},
     {'L', 204},
     {'-', 221},
     {'.', '>'},
     {':', '['},
     {'@', 186},
     {',', '<'}},
    {{92, 169}, {'*', 192}, {';', ']'}, {19, 147}, {}, {'=', kNoCode}, {94, 222}, {'/', '?'}},
    {{'1', '!'}, {95, kNoCode}, {}, {'2', '"'}, {' ', 160}, {}, {'Q', 209}, {3, 131}},
};

// Colours and reverse mode: Ctrl with 1-9 and 0, the Commodore key with 1-8.
constexpr uint8_t kControlDigits[10] = {146, 144, 5, 28, 159, 156, 30, 31, 158, 18};
// Indexed by the digit itself, so entry 0 only fills its place and is not entered in the table.
constexpr uint8_t kCommodoreDigits[9] = {0, 129, 149, 150, 151, 152, 153, 154, 155};
constexpr std::string_view kDigitKeys = "0123456789";
// The Commodore key with the keys that carry graphics: the plain key's code, and what C=
// with it types.
constexpr std::pair<uint8_t, uint8_t> kCommodoreGraphics[] = {
    {'A', 176}, {'B', 191}, {'C', 188}, {'D', 172}, {'E', 177}, {'F', 187}, {'G', 165}, {'H', 180},
    {'I', 162}, {'J', 181}, {'K', 161}, {'L', 182}, {'M', 167}, {'N', 170}, {'O', 185}, {'P', 175},
    {'Q', 171}, {'R', 178}, {'S', 174}, {'T', 163}, {'U', 184}, {'V', 190}, {'W', 179}, {'X', 189},
    {'Y', 183}, {'Z', 173}, {'+', 166}, {'-', 220}, {'@', 164}, {'*', 223}, {92, 168},  {94, 222}};

using CombinationTable = std::array<std::optional<KeyCombination>, 256>;

// Inverts the layout: 'A' at column 1, row 2 fills entry 65 plain, 193 with Shift and 176 with the
// Commodore key. Codes that nothing fills stay empty, 0 among them.
constexpr CombinationTable makeCombinations() {
  CombinationTable table{};
  std::array<MatrixKey, 10> digitKeys{};
  for (uint8_t column = 0; column < 8; ++column) {
    for (uint8_t row = 0; row < 8; ++row) {
      const KeyCodes codes = kLayout[column][row];
      const MatrixKey at{column, row};
      if (codes.plain != kNoCode) table[codes.plain] = KeyCombination{at, Modifier::kNone};
      if (codes.shifted != kNoCode) table[codes.shifted] = KeyCombination{at, Modifier::kShift};
      const size_t digit = kDigitKeys.find(static_cast<char>(codes.plain));
      if (codes.plain != kNoCode && digit != std::string_view::npos) digitKeys[digit] = at;
      for (const auto& [plain, commodore] : kCommodoreGraphics) {
        if (codes.plain == plain) table[commodore] = KeyCombination{at, Modifier::kCommodore};
      }
    }
  }
  // C= with Shift and no other key: the KERNAL switches the character set, as code 14 does.
  table[kCharacterSetSwitchCode] = KeyCombination{key::kLeftShift, Modifier::kCommodore};
  // Needs the finished walk above, which meets the digits in matrix order and notes where each
  // lies. Digit 1 was found at column 7, row 0, so code 144 becomes Control with that key.
  for (size_t digit = 0; digit < 10; ++digit) {
    table[kControlDigits[digit]] = KeyCombination{digitKeys[digit], Modifier::kControl};
    if (digit >= 1 && digit <= 8) {
      table[kCommodoreDigits[digit]] = KeyCombination{digitKeys[digit], Modifier::kCommodore};
    }
  }
  return table;
}

constexpr CombinationTable kCombinations = makeCombinations();

}  // namespace

std::optional<MatrixKey> modifierKey(Modifier modifier) {
  switch (modifier) {
    case Modifier::kShift:
      return key::kLeftShift;
    case Modifier::kControl:
      return key::kControl;
    case Modifier::kCommodore:
      return key::kCommodore;
    case Modifier::kNone:
      break;
  }
  return std::nullopt;
}

std::optional<KeyCombination> combinationFor(uint8_t petscii) {
  return kCombinations[petscii];
}

void KeyboardMatrix::press(MatrixKey key) {
  // Only the first hold sets the row bit; later ones just raise the count. Column and row must be
  // below 8, as they index both arrays.
  if (holds_[key.column * 8 + key.row]++ == 0) rowsOfColumn_[key.column] |= 1 << key.row;
}

void KeyboardMatrix::release(MatrixKey key) {
  uint8_t& holds = holds_[key.column * 8 + key.row];
  // A release without a press is ignored; counting down from 0 would wrap to 255 and make the key
  // look held.
  if (holds == 0) return;
  if (--holds == 0) rowsOfColumn_[key.column] &= ~(1 << key.row);
}

void KeyboardMatrix::press(const KeyCombination& combination) {
  // The modifier goes down first and comes up last, so the key is not down without it. Its holds
  // are counted too: with two shifted keys down, letting one go leaves Shift held for the other.
  if (const auto modifier = modifierKey(combination.modifier)) press(*modifier);
  press(combination.key);
}

void KeyboardMatrix::release(const KeyCombination& combination) {
  release(combination.key);
  if (const auto modifier = modifierKey(combination.modifier)) release(*modifier);
}

void KeyboardMatrix::releaseAll() {
  // Drops the holds of all sources at once; a release that arrives later finds 0 and does nothing.
  holds_.fill(0);
  rowsOfColumn_.fill(0);
}

// With 'A' held, the mask of column 1 is 0x04. Driving only that column low (0xFD) gives 0xFB;
// with no column low (0xFF) the result is 0xFF whatever is held.
uint8_t KeyboardMatrix::rowsPulled(uint8_t columns) const {
  uint8_t pulled = 0;
  for (int column = 0; column < 8; ++column) {
    if ((columns & (1 << column)) == 0) pulled |= rowsOfColumn_[column];
  }
  return static_cast<uint8_t>(~pulled);
}

uint8_t KeyboardMatrix::columnsPulled(uint8_t rows) const {
  uint8_t pulled = 0;
  for (int column = 0; column < 8; ++column) {
    // A column is pulled when one of its held keys lies on a row driven low: rows 0xFB and 'A'
    // held give 0xFD.
    if ((rowsOfColumn_[column] & ~rows) != 0) pulled |= 1 << column;
  }
  return static_cast<uint8_t>(~pulled);
}

}  // namespace tamo::c64
