#include "ui/key_codes.h"

#include <QKeyEvent>

namespace tamo {
namespace {

// The emulated keyboard's codes for host keys that type no character of their own.
int emulatedCodeOf(int key) {
  switch (key) {
    case Qt::Key_Down:
      return 17;
    case Qt::Key_Up:
      return 145;
    case Qt::Key_Right:
      return 29;
    case Qt::Key_Left:
      return 157;
    case Qt::Key_Home:
      return 19;
    case Qt::Key_Delete:
      return 20;  // some hosts type DEL (127) for it; the code is 20 anyway
    default:
      return -1;
  }
}

}  // namespace

std::vector<uint16_t> keyCodesOf(const QKeyEvent& event) {
  if (const int code = emulatedCodeOf(event.key()); code >= 0) {
    return {static_cast<uint16_t>(code)};
  }
  std::vector<uint16_t> codes;
  for (const QChar c : event.text()) codes.push_back(c.unicode());
  return codes;
}

bool isPasteKey(const QKeyEvent& event) {
  const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
  return (event.key() == Qt::Key_V && modifiers == Qt::ControlModifier) ||
         (event.key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier);
}

}  // namespace tamo
