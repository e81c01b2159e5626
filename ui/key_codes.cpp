#include "ui/key_codes.h"

#include <QKeyEvent>
#include <optional>

namespace tamo {
namespace {

std::optional<HostKey> hostKeyOf(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return HostKey::kReturn;
    case Qt::Key_Escape:
      return HostKey::kEscape;
    case Qt::Key_PageUp:
      return HostKey::kPageUp;
    case Qt::Key_Home:
      return HostKey::kHome;
    case Qt::Key_Delete:
      return HostKey::kDelete;
    case Qt::Key_Backspace:
      return HostKey::kBackspace;
    case Qt::Key_Insert:
      return HostKey::kInsert;
    case Qt::Key_Up:
      return HostKey::kUp;
    case Qt::Key_Down:
      return HostKey::kDown;
    case Qt::Key_Left:
      return HostKey::kLeft;
    case Qt::Key_Right:
      return HostKey::kRight;
    default:
      break;
  }
  // Counts on both enumerations listing F1 to F8 in succession: F3 is kF1 + 2.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F8) {
    return static_cast<HostKey>(static_cast<int>(HostKey::kF1) + (key - Qt::Key_F1));
  }
  return std::nullopt;
}

// Ctrl and Alt together are AltGr on many layouts: the key types the character it gives.
Modifier modifierOf(Qt::KeyboardModifiers modifiers) {
  const bool control = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & Qt::AltModifier;
  if (control && alt) return Modifier::kNone;
  // Ctrl and Alt each outrank Shift, so Ctrl+Shift gives kControl.
  if (control) return Modifier::kControl;
  if (alt) return Modifier::kAlt;
  if (modifiers & Qt::ShiftModifier) return Modifier::kShift;
  return Modifier::kNone;
}

}  // namespace

std::vector<C64Key> keysOf(const QKeyEvent& event) {
  // Alt is the C= key: Alt and Shift together, with no other key, switch the character set
  // as C=+Shift does.
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  const bool alt = event.modifiers() & Qt::AltModifier;
  if ((event.key() == Qt::Key_Shift && alt) || (event.key() == Qt::Key_Alt && shift)) {
    return {C64Key::typing(kCharacterSetSwitchCode)};
  }
  const Modifier modifier = modifierOf(event.modifiers());
  if (const std::optional<HostKey> host = hostKeyOf(event.key())) {
    if (const auto key = keyForHostKey(*host, 0, modifier)) return {*key};
    return {};
  }
  // With Ctrl or Alt a digit or letter key may type no character of its own; its key code
  // tells which it is.
  if (modifier == Modifier::kControl || modifier == Modifier::kAlt) {
    const int code = event.key();
    std::optional<char32_t> character;
    if (code >= Qt::Key_0 && code <= Qt::Key_9) character = U'0' + (code - Qt::Key_0);
    if (code >= Qt::Key_A && code <= Qt::Key_Z) character = U'A' + (code - Qt::Key_A);
    if (character) {
      if (const auto key = keyForHostKey(HostKey::kCharacter, *character, modifier)) return {*key};
      return {};
    }
  }
  std::vector<C64Key> keys;
  for (const char32_t c : event.text().toUcs4()) {
    if (const auto key = keyForHostKey(HostKey::kCharacter, c, modifier)) keys.push_back(*key);
  }
  return keys;
}

bool isPasteKey(const QKeyEvent& event) {
  // The keypad flag is masked out because the comparison is exact: keypad Insert with Shift still
  // pastes, Ctrl+Shift+V does not.
  const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
  return (event.key() == Qt::Key_V && modifiers == Qt::ControlModifier) ||
         (event.key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier);
}

}  // namespace tamo
