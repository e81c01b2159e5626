/*
 * Reads the frame-stepped scripts for joystick and paddle ports and looks up what a port holds at
 * a given frame end. Both parse methods pass parseSteps a callback that reads the held part of one
 * step; parseSteps itself handles frame numbers, separators and the rising order, which stepAt
 * needs for its binary search. After an error the steps read so far stay in the vector, so the
 * returned message decides whether a script counts.
 */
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
// Names must be upper case, because startsWithNoCase folds just the text. The first match wins, so
// no name may begin with an earlier one.
constexpr std::array<LineName, 5> kLineNames{{
    {"FIRE", kJoystickFire},
    {"U", kJoystickUp},
    {"D", kJoystickDown},
    {"L", kJoystickLeft},
    {"R", kJoystickRight},
}};

bool startsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  // `at` may equal the text's size but not pass it, or the unsigned difference would wrap.
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  }
  return true;
}

std::string errorAt(size_t position, const std::string& what) {
  return "position " + std::to_string(position + 1) + ": " + what;
}

bool isDigitAt(std::string_view text, size_t at) {
  return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
}

// The digits at `at` (there is one) as a number; false, `at` left on the first digit, when it
// would pass `most`.
bool readNumber(std::string_view text, size_t& at, uint64_t most, uint64_t& value) {
  const size_t first = at;
  value = 0;
  for (; isDigitAt(text, at); ++at) {
    const auto digit = static_cast<uint64_t>(text[at] - '0');
    // Tests before multiplying, so nothing overflows. With `most` 255 and value 25, digit 5 passes
    // (25 > 25 is false) and digit 6 fails (25 > 24). `most` must be at least 9, or most - digit
    // could wrap.
    if (value > (most - digit) / 10) {
      at = first;
      return false;
    }
    value = value * 10 + digit;
  }
  return true;
}

// The grammar both scripts share: `F<frame>:<held>` steps joined by commas, frames rising, and
// `-` for a port with nothing held. `readHeld(at, step)` reads what else a step holds, from
// `at` on, and returns "" or what it expected there.
template <typename Step, typename ReadHeld>
std::string parseSteps(std::string_view text, const char* example, std::vector<Step>& steps,
                       ReadHeld readHeld) {
  steps.clear();
  size_t at = 0;
  if (text.empty()) return errorAt(0, std::string("expected a step such as ") + example);
  while (true) {
    if (at >= text.size() || std::toupper(static_cast<unsigned char>(text[at])) != 'F')
      return errorAt(at, "expected F and a frame number");
    ++at;
    if (!isDigitAt(text, at)) return errorAt(at, "expected a frame number");
    const size_t numberAt = at;
    uint64_t frame = 0;
    if (!readNumber(text, at, std::numeric_limits<uint64_t>::max(), frame))
      return errorAt(numberAt, "frame number too large");
    // An equal frame is refused too, so one frame end cannot have two steps.
    if (!steps.empty() && frame <= steps.back().frame)
      return errorAt(numberAt, "frame numbers must rise from step to step");
    if (at >= text.size() || text[at] != ':') return errorAt(at, "expected ':' after the frame");
    ++at;
    // The empty braces give a step with nothing held: no joystick lines, or both paddles at 255.
    // That is why `-` needs no further work.
    Step step{frame, {}};
    if (at < text.size() && text[at] == '-') {
      ++at;
    } else if (const std::string error = readHeld(at, step); !error.empty()) {
      return error;
    }
    steps.push_back(step);
    if (at == text.size()) return "";
    if (text[at] != ',') return errorAt(at, "expected ',' or the end");
    // A comma commits the text to another step, so a trailing comma fails at the F check.
    ++at;
  }
}

// The step that holds once `frameEnds` frames have ended; null before the first.
template <typename Step>
const Step* stepAt(const std::vector<Step>& steps, uint64_t frameEnds) {
  const auto after =
      std::upper_bound(steps.begin(), steps.end(), frameEnds,
                       [](uint64_t frame, const Step& step) { return frame < step.frame; });
  // `after` is the first step that lies in the future. With steps at 100 and 130, frame end 129
  // gives the step at 100, 130 gives the one at 130, and 99 gives null.
  return after == steps.begin() ? nullptr : &*std::prev(after);
}

}  // namespace

std::string JoystickScript::parse(std::string_view text) {
  return parseSteps(text, "F100:U", steps_, [&](size_t& at, Step& step) -> std::string {
    while (true) {
      const auto name = std::find_if(kLineNames.begin(), kLineNames.end(), [&](const LineName& n) {
        return startsWithNoCase(text, at, n.name);
      });
      if (name == kLineNames.end()) return errorAt(at, "expected U, D, L, R, FIRE or -");
      if ((step.lines & name->line) != 0) return errorAt(at, "direction given twice");
      step.lines |= name->line;
      at += name->name.size();
      // Whatever else follows a name is left for parseSteps to judge: in "F1:UP" it rejects the P.
      if (at >= text.size() || text[at] != '+') return "";
      ++at;
    }
  });
}

uint8_t JoystickScript::linesAt(uint64_t frameEnds) const {
  const Step* step = stepAt(steps_, frameEnds);
  return step == nullptr ? 0 : step->lines;
}

std::string PaddleScript::parse(std::string_view text) {
  return parseSteps(text, "F100:X128+Y200", steps_, [&](size_t& at, Step& step) -> std::string {
    bool given[2] = {false, false};
    while (true) {
      // The end of the text becomes a character that is neither X nor Y, so the check below
      // reports it as well.
      const char axis = at < text.size()
                            ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])))
                            : '\0';
      if (axis != 'X' && axis != 'Y') return errorAt(at, "expected X, Y or -");
      const bool isY = axis == 'Y';
      if (given[isY]) return errorAt(at, "paddle given twice");
      given[isY] = true;
      ++at;
      if (!isDigitAt(text, at)) return errorAt(at, "expected a position from 0 to 255");
      uint64_t position = 0;
      // On failure `at` is back on the first digit, so the message points at the start of the
      // number.
      if (!readNumber(text, at, 0xFF, position))
        return errorAt(at, "expected a position from 0 to 255");
      (isY ? step.positions.y : step.positions.x) = static_cast<uint8_t>(position);
      if (at >= text.size() || text[at] != '+') return "";
      ++at;
    }
  });
}

PaddleScript::Positions PaddleScript::positionsAt(uint64_t frameEnds) const {
  const Step* step = stepAt(steps_, frameEnds);
  return step == nullptr ? Positions{} : step->positions;
}

}  // namespace tamo
