#include "app/joystick_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

#include "common/joystick.h"

namespace tamo {

namespace {

struct LineName {
  std::string_view name;
  uint8_t line;
};
constexpr std::array<LineName, 5> kLineNames{{
    {"FIRE", kJoystickFire},
    {"U", kJoystickUp},
    {"D", kJoystickDown},
    {"L", kJoystickLeft},
    {"R", kJoystickRight},
}};

bool startsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  }
  return true;
}

std::string errorAt(size_t position, const std::string& what) {
  return "position " + std::to_string(position + 1) + ": " + what;
}

}  // namespace

std::string JoystickScript::parse(std::string_view text) {
  steps_.clear();
  size_t at = 0;
  if (text.empty()) return errorAt(0, "expected a step such as F100:U");
  while (true) {
    if (at >= text.size() || std::toupper(static_cast<unsigned char>(text[at])) != 'F')
      return errorAt(at, "expected F and a frame number");
    ++at;
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
      return errorAt(at, "expected a frame number");
    const size_t numberAt = at;
    uint64_t frame = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
      if (frame > (std::numeric_limits<uint64_t>::max() - digit) / 10)
        return errorAt(numberAt, "frame number too large");
      frame = frame * 10 + digit;
      ++at;
    }
    if (!steps_.empty() && frame <= steps_.back().frame)
      return errorAt(numberAt, "frame numbers must rise from step to step");
    if (at >= text.size() || text[at] != ':') return errorAt(at, "expected ':' after the frame");
    ++at;
    uint8_t lines = 0;
    if (at < text.size() && text[at] == '-') {
      ++at;
    } else {
      while (true) {
        const auto name =
            std::find_if(kLineNames.begin(), kLineNames.end(),
                         [&](const LineName& n) { return startsWithNoCase(text, at, n.name); });
        if (name == kLineNames.end()) return errorAt(at, "expected U, D, L, R, FIRE or -");
        if ((lines & name->line) != 0) return errorAt(at, "direction given twice");
        lines |= name->line;
        at += name->name.size();
        if (at >= text.size() || text[at] != '+') break;
        ++at;
      }
    }
    steps_.push_back(Step{frame, lines});
    if (at == text.size()) return "";
    if (text[at] != ',') return errorAt(at, "expected ',' or the end");
    ++at;
  }
}

uint8_t JoystickScript::linesAt(uint64_t frameEnds) const {
  const auto after =
      std::upper_bound(steps_.begin(), steps_.end(), frameEnds,
                       [](uint64_t frame, const Step& step) { return frame < step.frame; });
  return after == steps_.begin() ? 0 : std::prev(after)->lines;
}

}  // namespace tamo
