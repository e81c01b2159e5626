#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamo {

// A key of the emulated keyboard, as the machine takes it.
struct C64Key {
  enum class Kind : uint8_t {
    kCode,     // types `code`, a PETSCII code
    kStop,     // RUN/STOP: types code 3 and holds the KERNAL's STOP test
    kRestore,  // RESTORE: the processor's NMI
    kReset,    // the window's reset key: resets the processor, then types 96
  };
  Kind kind = Kind::kCode;
  uint8_t code = 0;

  static constexpr C64Key typing(uint8_t code) { return {Kind::kCode, code}; }
  bool operator==(const C64Key&) const = default;
};

constexpr uint8_t kStopCode = 3;
// Switches between the two character sets (C=+Shift on the C64's keyboard).
constexpr uint8_t kCharacterSetSwitchCode = 14;

// Host keys that type no character of their own; kCharacter is a key that types one.
enum class HostKey : uint8_t {
  kCharacter,
  kReturn,
  kEscape,
  kPageUp,
  kHome,
  kDelete,
  kBackspace,
  kInsert,
  kUp,
  kDown,
  kLeft,
  kRight,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
};

// The one modifier a binding asks for. Ctrl and Alt together (AltGr) count as none: such a
// key types the character the host layout gives it.
enum class Modifier : uint8_t { kNone, kShift, kControl, kAlt };

// One row of the key map: a named key, a host key that gives it, or both.
struct KeyBinding {
  const char* name;  // as printed listings write it in braces; nullptr: no name
  C64Key key;
  HostKey host;
  char32_t character;  // the host character, for HostKey::kCharacter
  Modifier modifier;
};

// Every binding of the key map: host keys and named keys. Letters, digits and punctuation
// follow the rule of keyForCharacter.
std::span<const KeyBinding> keyBindings();

// The key a host key press gives; nothing when no C64 key is bound to it.
std::optional<C64Key> keyForHostKey(HostKey host, char32_t character, Modifier modifier);

// The key a character of pasted or typed text gives: letters of either case unshifted
// (65-90) unless `shifted` (193-218), the other characters of the C64's keys as themselves,
// Return for CR and LF. Nothing for characters without a C64 key; never the reset key.
std::optional<C64Key> keyForCharacter(char32_t character, bool shifted = false);

// A named key, without its braces ("CLR", "RVS ON"), in any case. {RESET} is a name only
// where `resetNamed` is true (the command line).
std::optional<C64Key> keyForName(std::string_view name, bool resetNamed = false);

// Where typed text comes from, which decides how names in braces are read.
enum class TextSource : uint8_t {
  kPaste,        // an unknown name is typed as it stands; {RESET} is no name
  kCommandLine,  // an unknown name is an error; {RESET} resets
};

struct TypedKeys {
  std::vector<C64Key> keys;
  size_t dropped = 0;  // characters without a C64 key, and bytes that are not UTF-8
  std::string error;   // set for the command line only; then `keys` is empty
};

// The keys a text types: UTF-8 decoded into characters, CR LF one Return, named keys in
// braces.
TypedKeys keysOfText(std::string_view utf8, TextSource source);

}  // namespace tamo
