/*
 * Turns host key presses, characters and key names into C64 keys. One table, kBindings, is
 * searched by findBinding for host keys and by keyForName for names; letters, digits and most
 * punctuation follow a rule in keyForCharacter instead of having rows. keyForHostKey tries the
 * exact row first and then falls back to the plain row or to that rule. keysOfText splits text at
 * its braces, looks up the names and sends the rest through decodeUtf8 and keyForCharacter,
 * gathering keys and a count of what was dropped. Nothing here keeps state between calls.
 */
#include "common/key_map.h"

#include <algorithm>
#include <cctype>

namespace tamo {
namespace {

using K = C64Key;
using H = HostKey;
using M = Modifier;

constexpr C64Key code(uint8_t value) {
  return C64Key::typing(value);
}

// Searches run from the top and the first match wins. A row with a null name serves host keys
// only. The letters in the Alt rows are upper-case because keyForHostKey folds the case before it
// searches; a lower-case row there would never be found.
constexpr KeyBinding kBindings[] = {
    {"RETURN", code(13), H::kReturn, 0, M::kNone},
    // Shifted keys whose code differs from the plain key's, as the C64's keyboard gives them.
    {nullptr, code(141), H::kReturn, 0, M::kShift},
    {nullptr, code(160), H::kCharacter, ' ', M::kShift},
    {"STOP", {K::Kind::kStop, kStopCode}, H::kEscape, 0, M::kNone},
    {"RESTORE", {K::Kind::kRestore, 0}, H::kPageUp, 0, M::kNone},
    {"CLR", code(147), H::kHome, 0, M::kShift},
    {"HOME", code(19), H::kHome, 0, M::kNone},
    {"UP", code(145), H::kUp, 0, M::kNone},
    {"DOWN", code(17), H::kDown, 0, M::kNone},
    {"LEFT", code(157), H::kLeft, 0, M::kNone},
    {"RIGHT", code(29), H::kRight, 0, M::kNone},
    // Shift reverses a cursor key, as on the C64's two.
    {nullptr, code(17), H::kUp, 0, M::kShift},
    {nullptr, code(145), H::kDown, 0, M::kShift},
    {nullptr, code(29), H::kLeft, 0, M::kShift},
    {nullptr, code(157), H::kRight, 0, M::kShift},
    {"DEL", code(20), H::kBackspace, 0, M::kNone},
    {nullptr, code(20), H::kDelete, 0, M::kNone},
    {"INST", code(148), H::kInsert, 0, M::kNone},
    {nullptr, code(148), H::kDelete, 0, M::kShift},
    {nullptr, code(148), H::kBackspace, 0, M::kShift},
    {"F1", code(133), H::kF1, 0, M::kNone},
    {"F2", code(137), H::kF2, 0, M::kNone},
    {"F3", code(134), H::kF3, 0, M::kNone},
    {"F4", code(138), H::kF4, 0, M::kNone},
    {"F5", code(135), H::kF5, 0, M::kNone},
    {"F6", code(139), H::kF6, 0, M::kNone},
    {"F7", code(136), H::kF7, 0, M::kNone},
    {"F8", code(140), H::kF8, 0, M::kNone},
    // The C64 has four function keys; Shift gives the even ones.
    {nullptr, code(137), H::kF1, 0, M::kShift},
    {nullptr, code(138), H::kF3, 0, M::kShift},
    {nullptr, code(139), H::kF5, 0, M::kShift},
    {nullptr, code(140), H::kF7, 0, M::kShift},
    // The colour keys: Ctrl with 1-8, and the Commodore key (Alt here) with 1-8.
    {"BLK", code(144), H::kCharacter, '1', M::kControl},
    {"WHT", code(5), H::kCharacter, '2', M::kControl},
    {"RED", code(28), H::kCharacter, '3', M::kControl},
    {"CYN", code(159), H::kCharacter, '4', M::kControl},
    {"PUR", code(156), H::kCharacter, '5', M::kControl},
    {"GRN", code(30), H::kCharacter, '6', M::kControl},
    {"BLU", code(31), H::kCharacter, '7', M::kControl},
    {"YEL", code(158), H::kCharacter, '8', M::kControl},
    {"ORNG", code(129), H::kCharacter, '1', M::kAlt},
    {"BRN", code(149), H::kCharacter, '2', M::kAlt},
    {"LRED", code(150), H::kCharacter, '3', M::kAlt},
    {"GRY1", code(151), H::kCharacter, '4', M::kAlt},
    {"GRY2", code(152), H::kCharacter, '5', M::kAlt},
    {"LGRN", code(153), H::kCharacter, '6', M::kAlt},
    {"LBLU", code(154), H::kCharacter, '7', M::kAlt},
    {"GRY3", code(155), H::kCharacter, '8', M::kAlt},
    // The Commodore key with a letter or sign types the graphics character on its keycap.
    {nullptr, code(176), H::kCharacter, 'A', M::kAlt},
    {nullptr, code(191), H::kCharacter, 'B', M::kAlt},
    {nullptr, code(188), H::kCharacter, 'C', M::kAlt},
    {nullptr, code(172), H::kCharacter, 'D', M::kAlt},
    {nullptr, code(177), H::kCharacter, 'E', M::kAlt},
    {nullptr, code(187), H::kCharacter, 'F', M::kAlt},
    {nullptr, code(165), H::kCharacter, 'G', M::kAlt},
    {nullptr, code(180), H::kCharacter, 'H', M::kAlt},
    {nullptr, code(162), H::kCharacter, 'I', M::kAlt},
    {nullptr, code(181), H::kCharacter, 'J', M::kAlt},
    {nullptr, code(161), H::kCharacter, 'K', M::kAlt},
    {nullptr, code(182), H::kCharacter, 'L', M::kAlt},
    {nullptr, code(167), H::kCharacter, 'M', M::kAlt},
    {nullptr, code(170), H::kCharacter, 'N', M::kAlt},
    {nullptr, code(185), H::kCharacter, 'O', M::kAlt},
    {nullptr, code(175), H::kCharacter, 'P', M::kAlt},
    {nullptr, code(171), H::kCharacter, 'Q', M::kAlt},
    {nullptr, code(178), H::kCharacter, 'R', M::kAlt},
    {nullptr, code(174), H::kCharacter, 'S', M::kAlt},
    {nullptr, code(163), H::kCharacter, 'T', M::kAlt},
    {nullptr, code(184), H::kCharacter, 'U', M::kAlt},
    {nullptr, code(190), H::kCharacter, 'V', M::kAlt},
    {nullptr, code(179), H::kCharacter, 'W', M::kAlt},
    {nullptr, code(189), H::kCharacter, 'X', M::kAlt},
    {nullptr, code(183), H::kCharacter, 'Y', M::kAlt},
    {nullptr, code(173), H::kCharacter, 'Z', M::kAlt},
    {nullptr, code(166), H::kCharacter, '+', M::kAlt},
    {nullptr, code(220), H::kCharacter, '-', M::kAlt},
    {nullptr, code(164), H::kCharacter, '@', M::kAlt},
    {nullptr, code(223), H::kCharacter, '*', M::kAlt},
    {nullptr, code(168), H::kCharacter, '\\', M::kAlt},  // pound
    {nullptr, code(222), H::kCharacter, '^', M::kAlt},   // up arrow
    {"RVS ON", code(18), H::kCharacter, '9', M::kControl},
    {"RVS OFF", code(146), H::kCharacter, '0', M::kControl},
    // The keys the host keyboard lacks, on the characters with the same ASCII codes.
    {"POUND", code(92), H::kCharacter, '\\', M::kNone},
    {nullptr, code(92), H::kCharacter, U'\u00A3', M::kNone},  // the pound sign itself
    {"UP ARROW", code(94), H::kCharacter, '^', M::kNone},
    {nullptr, code(94), H::kCharacter, U'\u2191', M::kNone},
    {"LEFT ARROW", code(95), H::kCharacter, '_', M::kNone},
    {nullptr, code(95), H::kCharacter, U'\u2190', M::kNone},
    // Typed in the window only: paste and the command line never reset.
    {"RESET", {K::Kind::kReset, 96}, H::kCharacter, '`', M::kNone},
};

// The character is compared only for kCharacter, so for a named host key the caller may pass
// anything. The modifier must match exactly; falling back to the plain row is left to the caller.
const KeyBinding* findBinding(HostKey host, char32_t character, Modifier modifier) {
  for (const KeyBinding& binding : kBindings) {
    if (binding.host == host && binding.modifier == modifier &&
        (host != H::kCharacter || binding.character == character)) {
      return &binding;
    }
  }
  return nullptr;
}

// Passing both ends makes lengths count, so "F" does not match "F1". The casts are needed because
// toupper is undefined for negative values, which a char holding a UTF-8 byte can have.
bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

// Decodes one UTF-8 character at `at`; nothing for a byte that does not begin a valid,
// shortest-form character, which then counts as one dropped byte.
std::optional<char32_t> decodeUtf8(std::string_view text, size_t& at) {
  // `at` must lie inside the text. Each path moves it forward by at least one byte, which is what
  // makes the caller's loop end.
  const auto lead = static_cast<unsigned char>(text[at]);
  int length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    ++at;
    // C0 and C1 are left out because they could only begin overlong forms, and bytes from F5 up
    // because they would pass U+10FFFF.
    return lead;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
    value = lead & 0x07;
  } else {
    ++at;
    return std::nullopt;
  }
  // Checked before the loop reads ahead. A character cut off by the end of the text loses its lead
  // byte here, and the bytes after it are judged by later calls.
  if (at + length > text.size()) {
    ++at;
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so a good character behind a broken one survives: C3 41
      // drops C3 and still gives 'A'.
      ++at;
      return std::nullopt;
    }
    // Each further byte adds six bits: C2 A3 starts with 2 and becomes 2 * 64 + 0x23 = 0xA3, the
    // pound sign.
    value = value << 6 | (next & 0x3F);
  }
  // The smallest value that needs each length, indexed by length. E0 80 80 decodes to 0, below
  // 0x800, and is refused; so are the surrogates D800-DFFF.
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
    ++at;
    return std::nullopt;
  }
  at += length;
  return value;
}

}  // namespace

std::span<const KeyBinding> keyBindings() {
  return kBindings;
}

std::optional<C64Key> keyForCharacter(char32_t character, bool shifted) {
  // Case is folded first, so only `shifted` decides the code: 'c' and 'C' both give 67, or 195
  // when shifted.
  if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
  if (character >= 'A' && character <= 'Z') {
    return code(static_cast<uint8_t>(character - 'A' + (shifted ? 193 : 65)));
  }
  // These have the same codes in ASCII and PETSCII. The backslash between the brackets is left to
  // its row in the table.
  if ((character >= ' ' && character <= '@') || character == '[' || character == ']') {
    return code(static_cast<uint8_t>(character));
  }
  if (character == '\r' || character == '\n') return code(13);
  // What remains are plain rows such as the pound sign and the arrows. The test of the kind holds
  // back the '`' row, so text cannot reset the machine.
  const KeyBinding* binding = findBinding(H::kCharacter, character, M::kNone);
  if (binding != nullptr && binding->key.kind == K::Kind::kCode) return binding->key;
  return std::nullopt;
}

std::optional<C64Key> keyForHostKey(HostKey host, char32_t character, Modifier modifier) {
  // With the Commodore key a letter is its key, whichever case the host gives.
  if (modifier == M::kAlt && character >= 'a' && character <= 'z') character -= 'a' - 'A';
  // The exact row must come first: Shift with Space gives 160, where the plain rule would give 32.
  if (const KeyBinding* exact = findBinding(host, character, modifier)) return exact->key;
  if (host == H::kCharacter) {
    // Ctrl or Alt with a key of no binding types nothing; Shift picks the shifted letter.
    if (modifier == M::kControl || modifier == M::kAlt) return std::nullopt;
    // Shift with '^' has no row of its own and takes the plain one, 94, as a host layout may need
    // Shift to produce that character.
    if (const KeyBinding* plain = findBinding(host, character, M::kNone)) return plain->key;
    return keyForCharacter(character, modifier == M::kShift);
  }
  // Named keys without a binding of their own for a modifier ignore it.
  if (const KeyBinding* plain = findBinding(host, 0, M::kNone)) return plain->key;
  return std::nullopt;
}

std::optional<C64Key> keyForName(std::string_view name, bool resetNamed) {
  for (const KeyBinding& binding : kBindings) {
    // The null test must come first, since sameName would build a string_view from the pointer.
    if (binding.name == nullptr || !sameName(binding.name, name)) continue;
    // A refused RESET looks like an unknown name to keysOfText, so a paste treats its text as
    // ordinary characters.
    if (binding.key.kind == K::Kind::kReset && !resetNamed) return std::nullopt;
    return binding.key;
  }
  return std::nullopt;
}

TypedKeys keysOfText(std::string_view utf8, TextSource source) {
  TypedKeys typed;
  const bool commandLine = source == TextSource::kCommandLine;
  auto typeCharacters = [&](std::string_view text) {
    for (size_t at = 0; at < text.size();) {
      // Looked up before decoding, because decodeUtf8 moves `at` past the CR.
      const bool crlf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
      const std::optional<char32_t> character = decodeUtf8(text, at);
      if (crlf) ++at;  // CR LF is one Return
      const std::optional<C64Key> key =
          character ? keyForCharacter(*character) : std::optional<C64Key>();
      if (key) {
        typed.keys.push_back(*key);
      } else {
        // A valid character without a key counts once however many bytes it has; broken input
        // counts once per byte skipped.
        ++typed.dropped;
      }
    }
  };

  for (size_t at = 0; at < utf8.size();) {
    const size_t open = utf8.find('{', at);
    if (open == std::string_view::npos) {
      typeCharacters(utf8.substr(at));
      break;
    }
    typeCharacters(utf8.substr(at, open - at));
    // Searching for either brace finds a '{' that opens again before closing. A paste of "{A{CLR}"
    // drops the first brace, types A and then finds CLR.
    const size_t close = utf8.find_first_of("{}", open + 1);
    if (close == std::string_view::npos || utf8[close] == '{') {
      if (commandLine) {
        typed.error = "'{' without a closing '}' in the text to type";
        break;
      }
      typeCharacters(utf8.substr(open, 1));
      at = open + 1;
      continue;
    }
    const std::string_view name = utf8.substr(open + 1, close - open - 1);
    if (const std::optional<C64Key> key = keyForName(name, commandLine)) {
      typed.keys.push_back(*key);
    } else if (commandLine) {
      typed.error = "unknown key name {" + std::string(name) + "} in the text to type";
      break;
    } else {
      // The braces have no C64 key, so pasting "{FOO}" types F, O, O and adds two to the dropped
      // count.
      typeCharacters(utf8.substr(open, close + 1 - open));
    }
    at = close + 1;
  }
  // Keys ahead of the error have already been collected; clearing them keeps a caller from typing
  // half the text.
  if (!typed.error.empty()) typed.keys.clear();
  return typed;
}

}  // namespace tamo
