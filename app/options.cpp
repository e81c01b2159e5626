/*
 * Turns the command line into an Options value or one error message. parseOptions walks the
 * arguments once, using small lambdas that fetch a value, check it and fill result.error; the
 * first bad argument ends the parse. Checks that need the whole set come after the walk: window
 * against headless options, two sources for drive 8, control port scripts, then conflictsOf for
 * the rest. result.options is set only when all of them pass, so a caller can tell success from
 * failure by it alone.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "app/image_format.h"

namespace tamo {
namespace {

// The whole text must be decimal digits: "12x" stops short of the end, "+5" does not start with a
// digit, and a number beyond 64 bits sets ec. Zero is refused because runHeadless reads 0 in
// maxInstructions, limitCycles and disassembleCount as not asked for.
std::optional<uint64_t> parsePositive(std::string_view text) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

// "\n" written out in the text (a backslash and an n) is Return, as is a real newline.
std::string unescapeTyped(std::string_view text) {
  std::string typed;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash before anything but n, or at the very end, is kept as it is. There is no escape
    // for the backslash itself: two backslashes and an n give one backslash and a Return.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      typed += '\n';
      // Steps onto the n; the loop's own increment then passes it.
      ++i;
    } else {
      typed += text[i];
    }
  }
  return typed;
}

bool hasWavSuffix(std::string_view name) {
  // Five characters are the least that leave something before the suffix, so ".wav" alone is
  // refused.
  if (name.size() < 5) return false;
  std::string suffix(name.substr(name.size() - 4));
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return suffix == ".wav";
}

// Options that only mean something for a run without a window.
constexpr std::string_view kHeadlessOnly[] = {
    "--frames",       "--max-instructions",
    "--limit-cycles", "--skiplevel",
    "--type",         "--type-at",
    "--print-screen", "--dump-state",
    "--disassemble",  "--dump-memory",
    "--screenshot",   "--frame",
    "--real-time",    "--bare",
    "--load",         "--registers",
    "--joy1",         "--joy2",
    "--paddles1",     "--paddles2",
    "--save-state",   "--load-state",
    "--audio",
};

// Options that only mean something for the window.
constexpr std::string_view kWindowOnly[] = {"--debugger", "--warp", "--zoom"};

// Taking the array by reference lets N be deduced and keeps std::end usable; a plain pointer would
// have lost the length.
template <size_t N>
bool isListed(const std::string_view (&options)[N], std::string_view arg) {
  return std::find(std::begin(options), std::end(options), arg) != std::end(options);
}

// Options that cannot go together; empty when none.
std::string conflictsOf(const Options& options) {
  // Any explicit --sid counts as asking for sound, even when it names the default model. If both
  // options are given, the message names --audio.
  const bool soundAsked = !options.audioTo.empty() || options.sid.has_value();
  // A bare run counts as having no sound chip even with --machine c64, because runHeadless builds
  // the designed machine for it.
  if (soundAsked && (options.bare || options.machine != MachineKind::kC64)) {
    return std::string(options.audioTo.empty() ? "--sid" : "--audio") +
           " needs --machine c64: only the hardware model has a sound chip";
  }
  // An unset processor compares unequal to kTable, so this refuses an explicit --cpu table and
  // lets the plain default through.
  if (options.machine == MachineKind::kC64 && options.processor == Processor::kTable) {
    return "--machine c64 runs the exact processor; --cpu table cannot go with it";
  }
  if (const auto& registers = options.registers) {
    // Counters that would wrap: the run would end at once or count wrongly.
    if (!options.bare && registers->frames && options.frames > UINT64_MAX - *registers->frames) {
      // The condition subtracts instead of adding, so it cannot wrap itself. With FRAMES 100 below
      // the maximum, the default 300 frames are refused and 100 are still accepted. runHeadless
      // later adds the two to get its frame target, which would otherwise wrap to a small number
      // and end the run at once.
      return "--frames " + std::to_string(options.frames) +
             " from FRAMES=" + std::to_string(*registers->frames) + " would count past " +
             std::to_string(UINT64_MAX) + " frames";
    }
    // CYCLES has two meanings: every cycle since the start in a bare run, the position within a
    // raster line otherwise. Each has its own upper limit.
    const uint64_t mostCycles = options.bare ? kMostBareCycles : kMostLineCycles;
    if (registers->cycles && *registers->cycles > mostCycles) {
      return "--registers CYCLES=" + std::to_string(*registers->cycles) + " is more than " +
             (options.bare ? "a bare run counts (" : "a raster line counts (") +
             std::to_string(mostCycles) + ")";
    }
  }
  // What follows concerns bare runs alone.
  if (!options.bare) return "";
  if (options.processor == Processor::kTable) {
    return "--bare runs the exact processor; --cpu table cannot go with it";
  }
  // Frames need their own flag because the count has a default and cannot show whether it was
  // given. The other entries are empty or false until their option is used. The first one given,
  // in this order, is the one named.
  for (const auto& [given, name] :
       {std::pair{options.framesGiven, "--frames"}, std::pair{!options.typeText.empty(), "--type"},
        std::pair{options.printScreen, "--print-screen"},
        std::pair{!options.screenshotTo.empty(), "--screenshot"},
        std::pair{!options.frameTo.empty(), "--frame"},
        std::pair{!options.autostart.empty(), "--autostart"}}) {
    if (given) {
      return std::string(name) +
             " cannot go with --bare, which has no frames, keys or screen (limit a bare run "
             "with --max-instructions)";
    }
  }
  return "";
}

}  // namespace

// The raw string keeps the \n in the --type text as a backslash and an n, the pair unescapeTyped
// looks for. Ranges and defaults quoted here are repeated by hand from the code, such as 1 to 3
// for --zoom and 0 to 3 for --skiplevel, so a change there must be made here too.
const char* usageText() {
  return R"(Usage: tamo [options]

Starts the emulator window, or runs the machine without one (--headless).

  --roms DIR            ROM images kernal (8192 bytes), basic (8192) and chargen (4096)
                        from DIR; without it the built-in ROM set is used
  --cpu table|exact     the processor: the designed table processor (default) or the
                        exact NMOS 6510 (the chip's cycles, decimal mode, every opcode)
  --debugger            window: show the debugger panel and enable debug mode
  --drive8 PATH         drive 8 holds PATH: a D64 image (read and write) or a folder
                        (one name.prg file per program)
  --autostart FILE      once the machine is at its prompt, load and start FILE (a .prg,
                        or a .d64's first program) as a user would; FILE becomes drive 8,
                        unless --drive8 is given too: then a .prg goes into memory from
                        its host file and drive 8 keeps its disk; no prompt within 10 s
                        of the machine's time ends the run with status 2
  --warp                window: start at warp speed, as fast as the host allows (the
                        window runs at the real machine's pace by default)
  --zoom N              window: picture and border box N times their size, 1 to 3
  --machine NAME        c64: the C64 hardware model (banked memory, CIA 1 and 2, VIC-II,
                        colour RAM, keyboard matrix) on the exact processor; designed
                        (default): the machine as designed
  --sid 6581|8580       --machine c64: the sound chip's model (default 6581)
  --cia 6526|6526a      the hardware model's CIAs: the original 6526 (default) or the
                        later 6526A, whose interrupts come a cycle sooner
  --export-roms DIR     write the built-in ROM set into DIR (made if missing) and exit
  --help, -h            show this text and exit

Headless run (--headless; the options below need it):
  --frames N            stop after N frame ends (default 300)
  --real-time           run at the real machine's pace, 985,248 cycles a second (headless
                        runs are as fast as the host allows without it)
  --max-instructions N  stop with status 1 after N instructions
  --limit-cycles N      stop with status 1 once the processor has spent N cycles (at the
                        first instruction's end at or past N)
  --skiplevel N         frames skipped between two presented frames, 0 to 3 (default 3)
  --type TEXT           type TEXT, one key per frame end (--machine c64: pressed and
                        let go in the keyboard matrix at the pace of the KERNAL's scan);
                        \n in TEXT is Return, and named keys in braces type that key:
                        {CLR} {F1} {RED} {STOP} {RESTORE} ... (docs/keyboard.md);
                        {RESET} resets the processor
  --type-at F           start typing at frame end F (default 1)
  --joy1 STEPS, --joy2 STEPS
                        --machine c64: hold joystick 1 or 2 as the steps say, each from a
                        frame end on: 'F100:U,F130:U+FIRE,F160:-' holds up from frame end
                        100, up and fire from 130, nothing from 160 (U D L R FIRE, joined
                        by +; - for released)
  --paddles1 STEPS, --paddles2 STEPS
                        --machine c64: turn the pair of paddles on port 1 or 2 as the steps
                        say, each from a frame end on: 'F100:X40+Y200,F160:-' reads POTX 40
                        and POTY 200 from frame end 100, no paddles from 160 (positions 0
                        to 255; one left out, or -, is unplugged)
  --print-screen        on exit print the 25 rows of the text screen
  --dump-state          on exit print the registers, flags and counters in one line
  --disassemble N       on exit print the next N instructions from PC
  --save-state FILE     on exit write a snapshot of the whole machine to FILE (--machine c64)
  --load-state FILE     before the run, take the machine's state from the snapshot FILE
                        (--machine c64); --frames then counts this run's frame ends
  --dump-memory FILE    on exit write the 65536 cells $0000-$FFFF to FILE (--machine c64:
                        the RAM, beneath any ROM or I/O)
  --screenshot FILE     on exit write the display area (border and picture) as a picture
                        in the format FILE's suffix names: .png, .jpg, .jpeg or .bmp
                        (--machine c64: the whole 384 x 272 display at 1:1)
  --frame FILE          on exit write the last presented 320 x 200 frame, as above
                        (--machine c64: the display window of the whole display)
  --audio FILE.wav      --machine c64: write the whole run's sound to FILE.wav (48 kHz,
                        16-bit mono PCM)
  --load ADDR:FILE      before the run, copy FILE to hex address ADDR upward (repeatable;
                        refused if it would run past $FFFF)
  --registers 'PC=0400 A=00 X=00 Y=00 SP=FD P=24'
                        before the run, set these fields (any subset, as --dump-state
                        prints them; CYCLES, LINE and FRAMES too)
  --bare                bare processor mode for test programs: the exact processor on 64 KB
                        of plain RAM, no ROM images, CIA counters, frame interrupt or picture;
                        PC starts at the vector in $FFFC/$FFFD; the run ends when an
                        instruction jumps or branches to itself (status 0); CYCLES counts
                        every cycle since the start

Test exit: in a headless run a store to $D7FF ends the run with the stored value as the
exit status (0 = passed), in every mode.

Exit status: 0 done, 1 instruction or cycle limit reached, 2 bad command line, ROM images,
disk or load, no display for the window, or no prompt for --autostart, 3 unimplemented
opcode met or processor jammed, 4 an output file could not be written; after a store to
$D7FF, the value stored.
)";
}

// An option that takes a value moves `i` past it, so the value is not examined as an option:
// `--type --warp` types the text --warp. When an option is repeated its later value replaces the
// earlier one, except that --load adds to a list and --registers is refused the second time.
ParseResult parseOptions(int argc, char** argv) {
  ParseResult result;
  Options options;
  // These keep the first option of each kind for the error message. They are views into argv, so
  // no copy is needed.
  std::string_view firstHeadlessOnly;
  std::string_view firstWindowOnly;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Only noted here and judged after the walk, since --headless may come later on the command
    // line.
    if (firstHeadlessOnly.empty() && isListed(kHeadlessOnly, arg)) firstHeadlessOnly = arg;
    if (firstWindowOnly.empty() && isListed(kWindowOnly, arg)) firstWindowOnly = arg;
    // Takes the next argument whatever it looks like and advances the loop's `i`, captured by
    // reference. It must therefore be called at most once per option. On failure the message is
    // already in result.error, so callers just pass the failure on.
    auto needValue = [&](std::string_view what) -> std::optional<std::string_view> {
      if (i + 1 >= argc) {
        result.error = std::string(arg) + " needs " + std::string(what);
        return std::nullopt;
      }
      return std::string_view(argv[++i]);
    };
    // `into` keeps its default unless the number is valid.
    auto needPositive = [&](uint64_t& into) {
      const auto text = needValue("a positive number");
      if (!text) return false;
      const auto value = parsePositive(*text);
      if (!value) {
        result.error =
            std::string(arg) + " needs a positive number, got '" + std::string(*text) + "'";
        return false;
      }
      into = *value;
      return true;
    };
    // An empty text is accepted here; needName adds the refusal for file and folder names.
    auto needText = [&](std::string& into, std::string_view what) {
      const auto text = needValue(what);
      if (!text) return false;
      into = std::string(*text);
      return true;
    };
    // An empty name would silently mean "not given".
    auto needName = [&](std::string& into, std::string_view what) {
      if (!needText(into, what)) return false;
      if (into.empty())
        result.error = std::string(arg) + " needs " + std::string(what) + ", got ''";
      return !into.empty();
    };
    // Works for both script classes, since each has a parse that returns "" or a message. `--joy1
    // F100:Q` gives "--joy1 'F100:Q': position 6: expected U, D, L, R, FIRE or -". An empty text
    // gets through needText but is refused by parse.
    auto needScript = [&](auto& script, std::string_view what) {
      std::string text;
      if (!needText(text, what)) return false;
      const std::string error = script.parse(text);
      if (!error.empty()) result.error = std::string(arg) + " '" + text + "': " + error;
      return error.empty();
    };
    // Checking the name now makes a wrong suffix fail before the run instead of after it, when the
    // picture would be lost. Devices such as /dev/stdout pass without a suffix, because
    // pictureFormatOf gives them PNG.
    auto needPictureName = [&](std::string& into) {
      if (!needName(into, "a file name")) return false;
      if (pictureFormatOf(into) != nullptr) return true;
      result.error = std::string(arg) + " needs a file name ending in " + kImageSuffixes +
                     ", got '" + into + "'";
      return false;
    };

    // A branch that clears `ok` must also have filled result.error, because the parse then returns
    // with nothing else to show.
    bool ok = true;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--debugger") {
      options.debugger = true;
    } else if (arg == "--warp") {
      options.warp = true;
    } else if (arg == "--real-time") {
      options.realTime = true;
    } else if (arg == "--zoom") {
      // Lets main tell the window whether the factor came from the command line or is the default.
      options.zoomGiven = true;
      const auto text = needValue("a factor from 1 to 3");
      ok = text.has_value();
      if (ok) {
        // Comparing a single character also refuses forms such as "02" or "2x".
        if (text->size() == 1 && (*text)[0] >= '1' && (*text)[0] <= '3') {
          options.zoom = (*text)[0] - '0';
        } else {
          result.error = "--zoom needs a factor from 1 to 3, got '" + std::string(*text) + "'";
          ok = false;
        }
      }
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--machine") {
      options.machineGiven = true;
      const auto text = needValue("c64 or designed");
      ok = text.has_value();
      // When the value is missing, all three tests fail on `ok`, and the message from needValue
      // stands.
      if (ok && *text == "c64") {
        options.machine = MachineKind::kC64;
      } else if (ok && *text == "designed") {
        options.machine = MachineKind::kDesigned;
      } else if (ok) {
        result.error = "--machine needs c64 or designed, got '" + std::string(*text) + "'";
        ok = false;
      }
    } else if (arg == "--sid") {
      const auto text = needValue("6581 or 8580");
      ok = text.has_value();
      if (ok && (*text == "6581" || *text == "8580")) {
        options.sid = *text == "6581" ? SidModel::k6581 : SidModel::k8580;
      } else if (ok) {
        result.error = "--sid needs 6581 or 8580, got '" + std::string(*text) + "'";
        ok = false;
      }
    } else if (arg == "--audio") {
      ok = needName(options.audioTo, "a file name ending in .wav");
      // Unlike the picture options, this makes no exception for devices: /dev/stdout is refused
      // for want of the suffix.
      if (ok && !hasWavSuffix(options.audioTo)) {
        result.error = "--audio needs a file name ending in .wav, got '" + options.audioTo + "'";
        ok = false;
      }
    } else if (arg == "--cia") {
      const auto text = needValue("6526 or 6526a");
      ok = text.has_value();
      options.ciaGiven = ok;
      if (ok && *text == "6526") {
        options.cia = c64::Cia::Model::k6526;
      } else if (ok && *text == "6526a") {
        options.cia = c64::Cia::Model::k6526A;
      } else if (ok) {
        result.error = "--cia needs 6526 or 6526a, got '" + std::string(*text) + "'";
        ok = false;
      }
    } else if (arg == "--roms") {
      ok = needName(options.romFolder, "a folder");
    } else if (arg == "--drive8") {
      ok = needName(options.drive8, "a D64 image or a folder");
    } else if (arg == "--autostart") {
      ok = needName(options.autostart, "a .prg or .d64 file");
    } else if (arg == "--export-roms") {
      ok = needName(options.exportRomsTo, "a folder");
    } else if (arg == "--frames") {
      ok = needPositive(options.frames);
      // Lets conflictsOf refuse --frames with --bare even when the number equals the default.
      options.framesGiven = true;
    } else if (arg == "--cpu") {
      const auto text = needValue("table or exact");
      ok = text.has_value();
      if (ok && (*text == "table" || *text == "exact")) {
        // Without --cpu the processor stays unset, and main and runHeadless fall back on the table
        // processor through value_or. Setting a default here would make conflictsOf refuse every
        // --machine c64 and --bare run.
        options.processor = *text == "exact" ? Processor::kExact : Processor::kTable;
      } else if (ok) {
        result.error = "--cpu needs table or exact, got '" + std::string(*text) + "'";
        ok = false;
      }
    } else if (arg == "--bare") {
      options.bare = true;
    } else if (arg == "--load") {
      const auto text = needValue("ADDR:FILE");
      ok = text.has_value();
      if (ok) {
        const auto request = parseLoadRequest(*text, result.error);
        ok = request.has_value();
        // setUpRun loads the requests in this order, so where two files overlap the later one on
        // the command line wins.
        if (ok) options.loads.push_back(*request);
      }
    } else if (arg == "--registers") {
      const auto text = needValue("fields such as 'PC=0400 A=00'");
      ok = text.has_value();
      // A second set would replace the first entirely instead of adding its fields, so it is
      // refused.
      if (ok && options.registers) {
        result.error = "--registers given twice";
        ok = false;
      } else if (ok) {
        options.registers = parseRegisterValues(*text, result.error);
        ok = options.registers.has_value();
      }
    } else if (arg == "--max-instructions") {
      ok = needPositive(options.maxInstructions);
    } else if (arg == "--limit-cycles") {
      ok = needPositive(options.limitCycles);
    } else if (arg == "--skiplevel") {
      const auto text = needValue("a level from 0 to 3");
      ok = text.has_value();
      if (ok) {
        // Zero is a valid level, so needPositive would not do here.
        if (text->size() == 1 && (*text)[0] >= '0' && (*text)[0] <= '3') {
          options.skiplevel = static_cast<uint8_t>((*text)[0] - '0');
        } else {
          result.error = "--skiplevel needs a level from 0 to 3, got '" + std::string(*text) + "'";
          ok = false;
        }
      }
    } else if (arg == "--type") {
      std::string text;
      ok = needText(text, "the text to type");
      // The expanded text is kept beside the keys, because conflictsOf looks at it to find out
      // whether --type was used.
      options.typeText = unescapeTyped(text);
      if (ok) {
        // Return has to be a real newline by now, so unescapeTyped comes first.
        TypedKeys typed = keysOfText(options.typeText, TextSource::kCommandLine);
        if (!typed.error.empty()) {
          result.error = "--type: " + typed.error;
          ok = false;
        }
        options.typeKeys = std::move(typed.keys);
        // Characters without a key do not fail the parse; runHeadless reports how many were
        // dropped and carries on.
        options.typeDropped = typed.dropped;
      }
    } else if (arg == "--joy1" || arg == "--joy2") {
      // Port 1 has index 0. The check after the walk adds the one back to name the option.
      ok = needScript(options.joysticks[arg == "--joy1" ? 0 : 1],
                      "joystick steps such as 'F100:U,F130:U+FIRE,F160:-'");
    } else if (arg == "--paddles1" || arg == "--paddles2") {
      ok = needScript(options.paddles[arg == "--paddles1" ? 0 : 1],
                      "paddle steps such as 'F100:X128+Y200,F160:-'");
    } else if (arg == "--type-at") {
      // Frame ends are counted from 1, so refusing zero loses nothing.
      ok = needPositive(options.typeAt);
    } else if (arg == "--print-screen") {
      options.printScreen = true;
    } else if (arg == "--dump-state") {
      options.dumpState = true;
    } else if (arg == "--disassemble") {
      ok = needPositive(options.disassembleCount);
    } else if (arg == "--dump-memory") {
      ok = needName(options.dumpMemoryTo, "a file name");
    } else if (arg == "--screenshot") {
      ok = needPictureName(options.screenshotTo);
    } else if (arg == "--frame") {
      ok = needPictureName(options.frameTo);
    } else if (arg == "--save-state") {
      ok = needName(options.saveStateTo, "a file name");
    } else if (arg == "--load-state") {
      ok = needName(options.loadStateFrom, "a file name");
    } else {
      // There are no positional arguments, so a stray word ends up here, and so does a joined form
      // such as --zoom=2.
      result.error = "unknown option '" + std::string(arg) + "' (see tamo --help)";
      ok = false;
    }
    if (!ok) return result;
  }
  if (options.headless && !firstWindowOnly.empty()) {
    result.error = std::string(firstWindowOnly) + " is for the window, not --headless";
    return result;
  }
  // --help lifts this check: `tamo --frames 5 --help` still shows the usage text.
  if (!options.headless && !options.help && !firstHeadlessOnly.empty()) {
    result.error = std::string(firstHeadlessOnly) + " needs --headless (see tamo --help)";
    return result;
  }
  // A program file starts from the host file beside the disk; two disks cannot share drive 8.
  const std::string_view suffix =
      std::string_view(options.autostart)
          .substr(options.autostart.size() - std::min<size_t>(options.autostart.size(), 4));
  // The suffix is the last four characters, or the whole name if it is shorter; the size test
  // comes first so that the indexing stays in range. Setting bit 0x20 turns 'D' (0x44) into 'd'
  // (0x64), so "GAME.D64" counts as a disk too.
  const bool autostartDisk = suffix.size() == 4 && suffix[0] == '.' && (suffix[1] | 0x20) == 'd' &&
                             suffix[2] == '6' && suffix[3] == '4';
  // A .prg beside --drive8 passes, and main then plans it from the host file.
  if (!options.drive8.empty() && autostartDisk) {
    result.error = "--drive8 and --autostart both give drive 8 its disk; use one of them";
    return result;
  }
  for (size_t port = 0; port < options.joysticks.size(); ++port) {
    // A script that parsed has at least one step, so a non-empty script means its option was
    // given.
    for (const auto& [given, name] : {std::pair{!options.joysticks[port].empty(), "--joy"},
                                      std::pair{!options.paddles[port].empty(), "--paddles"}}) {
      if (given && options.machine != MachineKind::kC64) {
        result.error = name + std::to_string(port + 1) +
                       " drives a control port of the C64 hardware model: it needs --machine c64";
        return result;
      }
    }
  }
  // conflictsOf returns an empty string when nothing clashes, which also leaves result.error empty
  // on success.
  result.error = conflictsOf(options);
  if (!result.error.empty()) return result;
  // Reached only after every check has passed; the earlier returns leave result.options unset.
  result.options = options;
  return result;
}

}  // namespace tamo
