// Fuzzing the text a user types (a paste, --type): keys come out for what has a key, a named
// key's error leaves no keys, and no key is made from nothing.

#include <cstdlib>
#include <string_view>

#include "common/key_map.h"
#include "tests/fuzz/fuzz_target.h"

namespace tamo::fuzz {

int fuzzTypedText(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto source : {TextSource::kPaste, TextSource::kCommandLine}) {
    const TypedKeys typed = keysOfText(text, source);
    if (!typed.error.empty() && !typed.keys.empty()) std::abort();
    if (typed.error.empty() && typed.keys.size() + typed.dropped > size) std::abort();
  }
  return 0;
}

}  // namespace tamo::fuzz
