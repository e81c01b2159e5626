#pragma once

#include <optional>
#include <string>

namespace tamo {

// The window's title: the machine's caption, with " - halted" while the processor is
// halted (a jam, an opcode without a handler, Stop in a BRK box) until a reset.
class WindowTitle {
 public:
  static constexpr const char* kHaltedSuffix = " - halted";

  void setCaption(std::string caption) { caption_ = std::move(caption); }
  // The title to show now, or nothing when the one shown last still holds.
  std::optional<std::string> update(bool halted) {
    std::string title = halted ? caption_ + kHaltedSuffix : caption_;
    if (shown_ && *shown_ == title) return std::nullopt;
    shown_ = title;
    return title;
  }

 private:
  std::string caption_;
  std::optional<std::string> shown_;
};

}  // namespace tamo
