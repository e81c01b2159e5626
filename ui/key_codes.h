#pragma once

#include <vector>

#include "common/key_map.h"

class QKeyEvent;

namespace tamo {

// The keys of the key map a host key press gives; none for a key that types nothing.
std::vector<C64Key> keysOf(const QKeyEvent& event);

// Ctrl+V and Shift+Insert: the clipboard's text is typed instead.
bool isPasteKey(const QKeyEvent& event);

}  // namespace tamo
