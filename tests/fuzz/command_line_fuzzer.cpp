// Fuzzing the command-line parser: the input is split at zero bytes into the words of a
// command line (after the target byte), parsed as the program parses its own.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/image_format.h"
#include "app/options.h"
#include "app/run_setup.h"
#include "common/null_toolkit.h"
#include "core/designed_model.h"
#include "core/machine.h"
#include "tests/fuzz/fuzz_target.h"

namespace tamo::fuzz {

namespace {

// Register values given to a machine show in --dump-state's line, and that line is itself
// taken by --registers with the same values.
void checkRegistersRoundTrip(const RegisterValues& given, bool bare) {
  NullToolkit toolkit;
  auto machine = std::make_unique<Machine>(toolkit);  // too big for the stack
  machine->bare = bare;
  machine->LogicalFlag = 1;
  DesignedModel model(*machine);
  model.applyRegisterValues(given);
  std::string error;
  const auto shown = parseRegisterValues(model.stateLine(), error);
  if (!shown || !shown->pc || !shown->p || !shown->cycles || !shown->frames) std::abort();
  auto differs = [](const auto& set, const auto& seen) { return set && *set != *seen; };
  if (differs(given.pc, shown->pc) || differs(given.a, shown->a) || differs(given.x, shown->x) ||
      differs(given.y, shown->y) || differs(given.sp, shown->sp) ||
      differs(given.line, shown->line) || differs(given.frames, shown->frames)) {
    std::abort();
  }
  if (given.p && (*given.p | 0x20) != *shown->p) std::abort();  // bit 5 always shows set
  if (given.cycles && *given.cycles != *shown->cycles) std::abort();
}

}  // namespace

int fuzzCommandLine(const uint8_t* data, size_t size) {
  constexpr size_t kMaxWords = 64;
  std::vector<std::string> words{"tamo"};
  std::string word;
  for (size_t i = 0; i < size && words.size() < kMaxWords; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (words.size() < kMaxWords) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  const ParseResult parsed = parseOptions(static_cast<int>(words.size()), argv.data());
  if (parsed.options.has_value() == !parsed.error.empty()) std::abort();
  if (!parsed.options) return 0;
  const Options& options = *parsed.options;
  for (const std::string* picture : {&options.screenshotTo, &options.frameTo}) {
    if (!picture->empty() && pictureFormatOf(*picture) == nullptr) std::abort();
  }
  if (!options.headless && !options.help &&
      (options.printScreen || options.dumpState || !options.typeText.empty() ||
       !options.dumpMemoryTo.empty() || !options.screenshotTo.empty())) {
    std::abort();  // headless-only options need --headless
  }
  if (!options.headless && !options.help &&
      (options.bare || !options.loads.empty() || options.registers)) {
    std::abort();  // so do the set-up options
  }
  if ((options.bare || options.machine == MachineKind::kC64) &&
      options.processor == Processor::kTable) {
    std::abort();
  }
  // Sound is the hardware model's, --audio a headless run's, and its file a .wav.
  const bool sound = !options.audioTo.empty() || options.sid.has_value();
  if (sound && (options.machine != MachineKind::kC64 || options.bare)) std::abort();
  if (!options.audioTo.empty() && !options.help &&
      (!options.headless || options.audioTo.size() < 5)) {
    std::abort();
  }
  if (!options.bare && options.registers && options.registers->frames &&
      *options.registers->frames + options.frames < options.frames) {
    std::abort();  // the frame target would wrap
  }
  if (options.frames == 0 || (options.skiplevel && *options.skiplevel > 3)) std::abort();
  if (options.registers) checkRegistersRoundTrip(*options.registers, options.bare);
  // A joystick script's steps rise, and each holds its lines from its frame end on.
  for (const JoystickScript& script : options.joysticks) {
    uint64_t previous = 0;
    for (const JoystickScript::Step& step : script.steps()) {
      if ((step.frame <= previous && &step != script.steps().data()) || (step.lines & ~0x1F) != 0 ||
          script.linesAt(step.frame) != step.lines) {
        std::abort();
      }
      previous = step.frame;
    }
    if (!script.empty() && options.machine != MachineKind::kC64) std::abort();
  }
  for (const PaddleScript& script : options.paddles) {
    for (size_t i = 0; i < script.steps().size(); ++i) {
      const PaddleScript::Step& step = script.steps()[i];
      if ((i != 0 && step.frame <= script.steps()[i - 1].frame) ||
          script.positionsAt(step.frame) != step.positions) {
        std::abort();
      }
    }
    if (!script.empty() && options.machine != MachineKind::kC64) std::abort();
  }
  return 0;
}

}  // namespace tamo::fuzz
