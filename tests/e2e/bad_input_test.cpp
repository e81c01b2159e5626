// Bad input meets a clear message and a non-zero status, and leaves no half-written file.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

using RomFolder = LoopingRomFolder;

// One way to damage a complete ROM folder. spoil is a plain function pointer, so the lambdas given
// for it cannot capture anything and work only on the folder they are handed.
struct RomCase {
  const char* name;
  void (*spoil)(const RomFolder&);
  const char* message;  // the part of the message that names the file and the sizes
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RomCase;
// without it a failure would print the struct as raw bytes.
void PrintTo(const RomCase& c, std::ostream* out) {
  *out << c.name;
}

class BadRomFolder : public testing::TestWithParam<RomCase> {};

// Each case builds a good ROM folder, spoils one file in it and starts the program on the result.
// --dump-state serves the last check: a run that got going would write its state to standard
// output, so an empty out shows that it stopped before that.
TEST_P(BadRomFolder, StopsStartUpWithStatusTwo) {
  RomFolder roms;
  GetParam().spoil(roms);
  const ProgramRun run = runTamo({"--headless", "--roms", roms.path(), "--dump-state"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "") << "the run loop is not entered";
}

// The sizes sit right at the limits: chargen one byte short at 4095, basic one byte long at 8193,
// and kernal empty. This shows that the size must match exactly, not merely be large enough. The
// last argument turns each case's name into part of the test name, so names must be unique and
// free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRomFolder,
    testing::Values(
        RomCase{"MissingFile", [](const RomFolder& r) { std::filesystem::remove(r.file("basic")); },
                "basic is missing (expected 8192 bytes)"},
        RomCase{"EmptyFile", [](const RomFolder& r) { writeFile(r.file("kernal"), {}); },
                "kernal has 0 bytes, expected 8192"},
        RomCase{
            "OneByteShort",
            [](const RomFolder& r) { writeFile(r.file("chargen"), std::vector<uint8_t>(4095)); },
            "chargen has 4095 bytes, expected 4096"},
        RomCase{"OneByteLong",
                [](const RomFolder& r) { writeFile(r.file("basic"), std::vector<uint8_t>(8193)); },
                "basic has 8193 bytes, expected 8192"},
        RomCase{"FolderInPlaceOfFile",
                [](const RomFolder& r) {
                  // The file has to go first, since a folder cannot be created under a name that a
                  // file holds.
                  std::filesystem::remove(r.file("kernal"));
                  std::filesystem::create_directory(r.file("kernal"));
                },
                "kernal is not a regular file (expected 8192 bytes)"}),
    [](const testing::TestParamInfo<RomCase>& info) { return info.param.name; });

// The path lies inside a fresh temporary folder, so nothing can exist there, and the message must
// repeat it in full.
TEST(BadInput, MissingRomFolder) {
  TempFolder parent;
  const auto missing = (parent.path() / "nowhere").string();
  const ProgramRun run = runTamo({"--headless", "--roms", missing});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("ROM folder " + missing + " does not exist"), std::string::npos)
      << run.err;
}

// A command line that must be refused. The arguments are passed as they stand, without a ROM
// folder being added, so a case lists everything its refusal depends on.
struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  // Matched as a part of the error output. Positions in the step messages count from 1: in
  // "F100:U,F130:U+FIRX" the 15th character is the F of FIRX, in "F20:L,F10:-" the 8th is the
  // first digit of the falling frame number, and in "F10:X300" the 6th starts the 300.
  const char* message;
};

void PrintTo(const ArgumentCase& c, std::ostream* out) {
  *out << c.name;
}

class BadArguments : public testing::TestWithParam<ArgumentCase> {};

// Status 2 also stands for a bad ROM folder, so the status alone would not show that the argument
// was the cause; the message has to.
TEST_P(BadArguments, AreRefusedWithStatusTwo) {
  const ProgramRun run = runTamo(GetParam().arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

// Several cases differ from a valid command only by a missing companion: --audio out.wav is
// refused without --machine c64 and, once that is given, without --headless. The last three probe
// counters near their limits. 18446744073709551615 is the largest 64-bit count, so starting at
// FRAMES=1 would pass it by one; CYCLES=2147483647 still fits a signed 32-bit number but exceeds
// the 2147418112 allowed; and a bare run stops at 9223372036854775807, the largest signed 64-bit
// value.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    testing::Values(
        ArgumentCase{"FramesZero",
                     {"--headless", "--frames", "0"},
                     "--frames needs a positive number, got '0'"},
        ArgumentCase{"FramesNegative",
                     {"--headless", "--frames", "-5"},
                     "--frames needs a positive number, got '-5'"},
        ArgumentCase{"FramesNotANumber",
                     {"--headless", "--frames", "12x"},
                     "--frames needs a positive number, got '12x'"},
        ArgumentCase{
            "FramesMissing", {"--headless", "--frames"}, "--frames needs a positive number"},
        ArgumentCase{"MaxInstructionsZero",
                     {"--headless", "--max-instructions", "0"},
                     "--max-instructions needs a positive number, got '0'"},
        ArgumentCase{"MaxInstructionsText",
                     {"--headless", "--max-instructions", "many"},
                     "--max-instructions needs a positive number, got 'many'"},
        ArgumentCase{"SkipLevelOutOfRange",
                     {"--headless", "--skiplevel", "4"},
                     "--skiplevel needs a level from 0 to 3, got '4'"},
        ArgumentCase{"UnknownKeyName",
                     {"--headless", "--type", "A{CLEAR}"},
                     "--type: unknown key name {CLEAR} in the text to type"},
        ArgumentCase{"UnclosedKeyName",
                     {"--headless", "--type", "{F1"},
                     "--type: '{' without a closing '}' in the text to type"},
        ArgumentCase{"DebuggerIsForTheWindow",
                     {"--headless", "--frames", "5", "--debugger"},
                     "--debugger is for the window, not --headless"},
        ArgumentCase{"WarpIsForTheWindow",
                     {"--headless", "--warp"},
                     "--warp is for the window, not --headless"},
        ArgumentCase{
            "ZoomOutOfRange", {"--zoom", "4"}, "--zoom needs a factor from 1 to 3, got '4'"},
        ArgumentCase{"ZoomIsForTheWindow",
                     {"--headless", "--zoom", "2"},
                     "--zoom is for the window, not --headless"},
        ArgumentCase{"RealTimeNeedsHeadless", {"--real-time"}, "--real-time needs --headless"},
        ArgumentCase{"AudioNeedsTheHardwareModel",
                     {"--headless", "--audio", "out.wav"},
                     "--audio needs --machine c64: only the hardware model has a sound chip"},
        ArgumentCase{"SidNeedsTheHardwareModel",
                     {"--headless", "--sid", "8580"},
                     "--sid needs --machine c64: only the hardware model has a sound chip"},
        ArgumentCase{"SidModelUnknown",
                     {"--headless", "--machine", "c64", "--sid", "6582"},
                     "--sid needs 6581 or 8580, got '6582'"},
        ArgumentCase{"AudioNeedsAWavName",
                     {"--headless", "--machine", "c64", "--audio", "out.mp3"},
                     "--audio needs a file name ending in .wav, got 'out.mp3'"},
        ArgumentCase{"AudioNeedsHeadless",
                     {"--machine", "c64", "--audio", "out.wav"},
                     "--audio needs --headless"},
        ArgumentCase{"JoystickStepBadLine",
                     {"--headless", "--machine", "c64", "--joy2", "F100:U,F130:U+FIRX"},
                     "--joy2 'F100:U,F130:U+FIRX': position 15: expected U, D, L, R, FIRE or -"},
        ArgumentCase{"JoystickStepsFallingBack",
                     {"--headless", "--machine", "c64", "--joy1", "F20:L,F10:-"},
                     "--joy1 'F20:L,F10:-': position 8: frame numbers must rise from step to "
                     "step"},
        ArgumentCase{"JoystickNeedsTheHardwareModel",
                     {"--headless", "--joy2", "F1:U"},
                     "--joy2 drives a control port of the C64 hardware model: it needs --machine "
                     "c64"},
        ArgumentCase{"JoystickNeedsHeadless",
                     {"--machine", "c64", "--joy1", "F1:U"},
                     "--joy1 needs --headless"},
        ArgumentCase{"PaddleStepOutOfRange",
                     {"--headless", "--machine", "c64", "--paddles1", "F10:X300"},
                     "--paddles1 'F10:X300': position 6: expected a position from 0 to 255"},
        ArgumentCase{"PaddlesNeedTheHardwareModel",
                     {"--headless", "--paddles2", "F1:X1"},
                     "--paddles2 drives a control port of the C64 hardware model: it needs "
                     "--machine c64"},
        ArgumentCase{"PaddlesNeedHeadless",
                     {"--machine", "c64", "--paddles1", "F1:Y9"},
                     "--paddles1 needs --headless"},
        ArgumentCase{"UnknownCia",
                     {"--headless", "--machine", "c64", "--cia", "8521"},
                     "--cia needs 6526 or 6526a, got '8521'"},
        ArgumentCase{"UnknownOption", {"--headless", "--turbo"}, "unknown option '--turbo'"},
        ArgumentCase{"TableProcessorInTheHardwareModel",
                     {"--headless", "--machine", "c64", "--cpu", "table"},
                     "--machine c64 runs the exact processor; --cpu table cannot go with it"},
        ArgumentCase{"FrameCountThatWraps",
                     {"--headless", "--frames", "18446744073709551615", "--registers", "FRAMES=1"},
                     "--frames 18446744073709551615 from FRAMES=1 would count past "
                     "18446744073709551615 frames"},
        ArgumentCase{"LineCyclesThatWrap",
                     {"--headless", "--registers", "CYCLES=2147483647"},
                     "--registers CYCLES=2147483647 is more than a raster line counts "
                     "(2147418112)"},
        ArgumentCase{"BareCyclesThatWrap",
                     {"--headless", "--bare", "--registers", "CYCLES=18446744073709551615"},
                     "is more than a bare run counts (9223372036854775807)"}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

// The parameter is the option that names an output file; the rest of the command line is the same
// for each.
class OutputIntoMissingFolder : public testing::TestWithParam<const char*> {};

// The target's parent folder is absent while the folder above it exists, so the failure can come
// only from the missing level. --frames 5 bounds the run in case the target is looked at only when
// it ends.
TEST_P(OutputIntoMissingFolder, FailsAndLeavesNoFile) {
  RomFolder roms;
  TempFolder out;
  // A picture suffix, which every one of the options accepts.
  const auto target = out.path() / "missing" / "out.png";
  const ProgramRun run =
      runTamo({"--headless", "--roms", roms.path(), "--frames", "5", GetParam(), target.string()});
  // Any non-zero status will do here, unlike the exact 2 asked for above.
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find(target.string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
  // An empty folder shows two things: no output file was left, and the program did not create
  // "missing" on its own to make the path work.
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

INSTANTIATE_TEST_SUITE_P(Options, OutputIntoMissingFolder,
                         testing::Values("--dump-memory", "--screenshot", "--frame"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // leading "--" is skipped by moving the pointer two characters on, and
                           // the inner dashes are removed next: "--dump-memory" becomes
                           // "dumpmemory".
                           std::string name = info.param + 2;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace
}  // namespace tamo::e2e
