#pragma once

#include <cstdint>
#include <vector>

class QKeyEvent;

namespace tamo {

// The codes a host key press gives the emulated machine's key handler: the typed
// characters, or for the cursor keys, Home and Delete the emulated machine's own codes.
// Keys that type nothing give none.
std::vector<uint16_t> keyCodesOf(const QKeyEvent& event);

// Ctrl+V and Shift+Insert: the clipboard's text is typed instead.
bool isPasteKey(const QKeyEvent& event);

}  // namespace tamo
