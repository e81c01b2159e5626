#pragma once

// The C64's keyboard: 64 keys at the crossings of eight column lines, driven by CIA 1's
// port A, and eight row lines, read on its port B. A held key joins its column and row, so
// a column driven low pulls the rows of its held keys low (and the other way round). The
// RESTORE key is not in the matrix: it drives the NMI line.

#include <array>
#include <cstdint>
#include <optional>

namespace tamo::c64 {

// column: the port A bit; row: the port B bit.
struct MatrixKey {
  uint8_t column;
  uint8_t row;
  friend constexpr bool operator==(MatrixKey, MatrixKey) = default;
};

namespace key {
constexpr MatrixKey kDelete{0, 0}, kReturn{0, 1}, kCursorRight{0, 2}, kF7{0, 3}, kF1{0, 4},
    kF3{0, 5}, kF5{0, 6}, kCursorDown{0, 7};
constexpr MatrixKey kLeftShift{1, 7};
constexpr MatrixKey kHome{6, 3}, kRightShift{6, 4};
constexpr MatrixKey kControl{7, 2}, kSpace{7, 4}, kCommodore{7, 5}, kRunStop{7, 7};
}  // namespace key

enum class Modifier : uint8_t { kNone, kShift, kControl, kCommodore };

// A key together with the modifier that has to be held with it.
struct KeyCombination {
  MatrixKey key;
  Modifier modifier;
};

// How a PETSCII code is typed on the C64's keyboard, or nothing when no key gives it.
std::optional<KeyCombination> combinationFor(uint8_t petscii);
// The matrix key of a modifier, or nothing for none.
std::optional<MatrixKey> modifierKey(Modifier modifier);

class KeyboardMatrix {
 public:
  // Holds count per key: a key pressed by two sources stays down until both release it.
  void press(MatrixKey key);
  void release(MatrixKey key);
  void press(const KeyCombination& combination);
  void release(const KeyCombination& combination);
  void releaseAll();
  bool held(MatrixKey key) const { return holds_[key.column * 8 + key.row] != 0; }

  // The row lines pulled low while port A drives `columns` (a 0 bit drives its column low);
  // a 0 bit in the result is a pulled row.
  uint8_t rowsPulled(uint8_t columns) const;
  // The same seen from port B: the column lines pulled low by rows driven low.
  uint8_t columnsPulled(uint8_t rows) const;

  template <typename Archive>
  void serialize(Archive& a) {
    a(holds_, rowsOfColumn_);
  }

 private:
  std::array<uint8_t, 64> holds_{};
  std::array<uint8_t, 8> rowsOfColumn_{};  // bit r set: the key at (column, r) is held
};

}  // namespace tamo::c64
