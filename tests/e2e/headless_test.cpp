// The headless runner as a user meets it: the real program on small ROM folders.

#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

// Runs the program without a window on ROM sets built for the test, then checks the screen text,
// state, memory dump, pictures, messages and exit status. RomFolder writes the three images, with
// the given machine code as the reset routine and a frame interrupt that counts in $02; the
// folder's path goes to --roms. Most tests use kHello, which writes its text, enables interrupts
// and loops, so the results depend on the number of frame ends alone. A run stops right at a frame
// end, with the interrupt entered but its first instruction not yet run, which is why the states
// show PC=FE47.
constexpr size_t kReset = 0xFCE2 - 0xE000;
// Both constants are offsets into the 8192-byte image that the machine sees from $E000, so $FE47
// is byte $1E47. The vectors at the end of the image stay zero: the machine used here enters both
// routines at these fixed addresses.
constexpr size_t kInterrupt = 0xFE47 - 0xE000;

// A ROM folder whose kernal runs `reset` at $FCE2; its frame interrupt counts in $02.
class RomFolder {
 public:
  explicit RomFolder(const std::vector<uint8_t>& reset) {
    std::vector<uint8_t> kernal(8192);
    // The reset code may be at most $FE47 - $FCE2 = 357 bytes long; the interrupt routine copied
    // in next would overwrite the end of a longer one.
    std::copy(reset.begin(), reset.end(), kernal.begin() + kReset);
    const uint8_t countAndReturn[] = {0xE6, 0x02, 0x40};  // INC $02, RTI
    std::copy(std::begin(countAndReturn), std::end(countAndReturn), kernal.begin() + kInterrupt);
    writeFile(folder_.path() / "kernal", kernal);
    // The program expects 8192 bytes for the kernal image, so the images must keep their full
    // sizes even where their content plays no part.
    writeFile(folder_.path() / "basic", std::vector<uint8_t>(8192));
    writeFile(folder_.path() / "chargen", std::vector<uint8_t>(4096, 0x81));
  }
  std::string path() const { return folder_.path().string(); }
  std::filesystem::path file(const char* name) const { return folder_.path() / name; }

 private:
  TempFolder folder_;
};

// Writes HELLO at the top of the screen at $0400, then waits with interrupts on.
const std::vector<uint8_t> kHello = {
    0xA9, 0x04, 0x8D, 0x88, 0x02,  // LDA #4, STA $0288
    0xA9, 0x08, 0x8D, 0x00, 0x04,  // H
    0xA9, 0x05, 0x8D, 0x01, 0x04,  // E
    0xA9, 0x0C, 0x8D, 0x02, 0x04,  // L
    0x8D, 0x03, 0x04,              // L
    0xA9, 0x0F, 0x8D, 0x04, 0x04,  // O
    0x58,                          // CLI
    0x4C, 0xFF, 0xFC,              // $FCFF: JMP $FCFF
};

// PNG stores its sizes as four bytes, high byte first. The last two are enough for values below
// 65536: 00 00 01 68 gives 1 * 256 + 104 = 360.
uint16_t pngWord(const std::vector<uint8_t>& png, size_t at) {
  return png[at + 2] << 8 | png[at + 3];
}

TEST(Headless, PrintsTheScreenAndTheState) {
  RomFolder roms(kHello);
  const ProgramRun run = runTamo(
      {"--headless", "--roms", roms.path(), "--frames", "10", "--print-screen", "--dump-state"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Screen memory that kHello leaves alone holds zero, and screen code 0 prints as "@". A row is
  // 40 characters, so 5 letters, 35 "@" and the line end make the 41 compared below.
  const std::string expected = "HELLO" + std::string(35, '@') + "\n";
  EXPECT_EQ(run.out.substr(0, 41), expected);
  // A=0F is the last value kHello loads, the O. Entering the interrupt pushed the return address
  // and P, three bytes, which takes SP from FF to FC. The pattern ends in $, so the state must be
  // the last thing printed.
  EXPECT_TRUE(std::regex_search(
      run.out, std::regex("\nPC=FE47 A=0F X=00 Y=00 SP=FC P=20 CYCLES=0 LINE=0 FRAMES=10\n$")))
      << run.out;
}

TEST(Headless, RealTimeGivesTheSameResults) {
  RomFolder roms(kHello);
  const std::vector<std::string> arguments = {
      "--headless", "--roms", roms.path(), "--frames", "25", "--print-screen", "--dump-state"};
  std::vector<std::string> paced = arguments;
  paced.push_back("--real-time");
  const ProgramRun warp = runTamo(arguments);
  const ProgramRun real = runTamo(paced);
  ASSERT_EQ(real.status, 0) << real.err;
  // No elapsed time is checked, just that pacing the frames leaves the screen and the state the
  // same.
  EXPECT_EQ(real.out, warp.out);
}

TEST(Headless, DisassemblesFromTheProgramCounter) {
  RomFolder roms(kHello);
  const ProgramRun run =
      runTamo({"--headless", "--roms", roms.path(), "--frames", "3", "--disassemble", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The last frame end leaves PC on the interrupt routine, so its two instructions are listed. INC
  // $02 takes two bytes, which puts RTI at $FE49.
  EXPECT_EQ(run.out, "FE47 INC $02\nFE49 RTI\n");
}

TEST(Headless, RunsThreeHundredFrameEndsByDefault) {
  RomFolder roms(kHello);
  const ProgramRun run = runTamo({"--headless", "--roms", roms.path(), "--dump-state"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("FRAMES=300\n"), std::string::npos) << run.out;
}

TEST(Headless, DumpsTheWholeAddressSpace) {
  RomFolder roms(kHello);
  TempFolder out;
  const auto dump = out.path() / "memory.bin";
  const ProgramRun run = runTamo(
      {"--headless", "--roms", roms.path(), "--frames", "50", "--dump-memory", dump.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> memory = readFile(dump);
  ASSERT_EQ(memory.size(), 65536u);
  EXPECT_EQ(memory[0x0002], 49) << "one interrupt per frame end; the last has not run yet";
  // $A9 is the first byte of kHello, so the dump shows the ROM at its address as the processor
  // sees it.
  EXPECT_EQ(memory[0xFCE2], 0xA9) << "the kernal image";
  EXPECT_EQ(memory[0x0400], 0x08);
}

TEST(Headless, TypesOneKeyPerFrameEndFromTheGivenFrame) {
  RomFolder roms(kHello);  // nothing takes the keys out of the buffer
  TempFolder out;
  const auto dump = out.path() / "memory.bin";
  const ProgramRun run = runTamo({"--headless", "--roms", roms.path(), "--frames", "12", "--type",
                                  "ab\\nz", "--type-at", "10", "--dump-memory", dump.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> memory = readFile(dump);
  // $C6 holds the number of waiting keys and the buffer starts at $0277. With --type-at 10 and 12
  // frames there is time for a, b and Return, while z is left over.
  EXPECT_EQ(memory[0x00C6], 3) << "frame ends 10, 11 and 12 typed one key each";
  EXPECT_EQ(memory[0x0277], 'A');
  EXPECT_EQ(memory[0x0278], 'B');
  EXPECT_EQ(memory[0x0279], 13);
}

// A run that ends before the text or the autostart is typed says so; the status stays 0.
TEST(Headless, WarnsWhenTheRunEndsBeforeEverythingIsTyped) {
  RomFolder roms(kHello);
  TempFolder files;
  writeFile(files.path() / "game.prg", {0x01, 0x08, 0x00, 0x00});
  const std::string program = (files.path() / "game.prg").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"--frames", "3", "--type", "ABCDE"},
       "tamo: the run ended before --type had typed all its keys (2 of 5 left); more --frames "
       "give it time\n"},
      {{"--frames", "5", "--type", "ABCDE"}, ""},
      // The hardware model takes the keys at once and types them as the KERNAL scans.
      {{"--machine", "c64", "--frames", "3", "--type", "ABCDE"},
       "tamo: the run ended before --type had typed all its keys (5 of 5 left); more --frames "
       "give it time\n"},
      {{"--frames", "5", "--autostart", program},
       "tamo: the run ended before the machine showed its prompt, so --autostart typed nothing; "
       "more --frames give it time\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--headless", "--roms", roms.path()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = runTamo(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
  }
}

// The same key map as paste: named keys, letters unshifted, CR LF one Return, UTF-8
// decoded; what has no C64 key is dropped and reported once.
TEST(Headless, TypesNamedKeysAndDropsWhatHasNoKey) {
  RomFolder roms(kHello);
  TempFolder out;
  const auto dump = out.path() / "memory.bin";
  const ProgramRun run =
      runTamo({"--headless", "--roms", roms.path(), "--frames", "12", "--type",
               "{F1}x\r\n\xC3\xA9`\xE2\x82\xAC{rvs on}", "--dump-memory", dump.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> memory = readFile(dump);
  // Four keys remain: F1, X, one Return for CR LF, and reverse on. The dropped é, back-quote and €
  // take six bytes in UTF-8 but count as 3 in the message, which counts characters.
  EXPECT_EQ(memory[0x00C6], 4);
  EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 0x0277, memory.begin() + 0x027B),
            (std::vector<uint8_t>{133, 'X', 13, 18}));
  EXPECT_EQ(run.err, "tamo: 3 character(s) of the text to type have no C64 key and were dropped\n");
}

// {RESET} is the one way `--type` resets (the accumulator is cleared, and the frame end goes
// on into the frame interrupt); the back-quote is no key of the C64.
TEST(Headless, ResetsOnlyForTheNamedResetKey) {
  RomFolder roms(kHello);
  for (const auto& [typed, line] :
       {std::pair{"`", "PC=FE47 A=0F"}, std::pair{"{RESET}", "PC=FE47 A=00"}}) {
    // The key is typed at the last frame end. Any earlier and kHello would run again after the
    // reset and load A with 0F, which looks the same as no reset at all.
    const ProgramRun run = runTamo({"--headless", "--roms", roms.path(), "--frames", "3", "--type",
                                    typed, "--type-at", "3", "--dump-state"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(line), std::string::npos) << typed << ": " << run.out;
  }
}

TEST(Headless, WritesTheScreenshotAndTheFrameAsPng) {
  RomFolder roms(kHello);
  TempFolder out;
  const auto screenshot = out.path() / "screen.png";
  const auto frame = out.path() / "frame.png";
  const ProgramRun run = runTamo({"--headless", "--roms", roms.path(), "--frames", "8",
                                  "--screenshot", screenshot.string(), "--frame", frame.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto shot = readFile(screenshot);
  const auto picture = readFile(frame);
  // The checks below read up to byte 23. A PNG begins with an 8-byte signature, a 4-byte length
  // and the 4-byte name IHDR, so the width is at byte 16 and the height at 20.
  ASSERT_GT(shot.size(), 24u);
  ASSERT_GT(picture.size(), 24u);
  EXPECT_EQ(shot[1], 'P');
  EXPECT_EQ(pngWord(shot, 16), 360);
  // The screenshot includes the border around the picture, 360 by 263, while --frame gives just
  // the 320 by 200 pixels inside it.
  EXPECT_EQ(pngWord(shot, 20), 263);
  EXPECT_EQ(pngWord(picture, 16), 320);
  EXPECT_EQ(pngWord(picture, 20), 200);
}

struct EndCase {
  const char* name;
  std::vector<uint8_t> reset;
  // Appended after the test's own arguments, so a case can give --frames again with its own
  // number.
  std::vector<std::string> extra;
  int status;
  const char* message;  // expected on standard error
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class HeadlessEnd : public testing::TestWithParam<EndCase> {};

// The frame count is set very high so that a case has to end by its own cause, a bad opcode or the
// instruction limit, long before the frames run out.
TEST_P(HeadlessEnd, EndsWithItsStatusAndMessage) {
  const EndCase& c = GetParam();
  RomFolder roms(c.reset);
  std::vector<std::string> arguments = {"--headless", "--roms", roms.path(), "--frames", "1000000"};
  arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
  const ProgramRun run = runTamo(arguments);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

// $EA at $FCE2 runs first, so the unimplemented byte is reported at $FCE3. In the second case JMP
// $FCE4 stands at $FCE4: outside bare mode a jump to itself does not end the run. In the third,
// BRK uses no cycles, so no frame would ever end and the instruction limit has to stop it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessEnd,
    testing::Values(
        EndCase{"UnimplementedOpcode", {0xEA, 0x02}, {}, 3, "Unimplemented opcode $02 at $FCE3\n"},
        // ORA ($00,X), then JMP $FCE4: the run ends when its frames are over.
        EndCase{"OpcodeOneRunsOnToTheLastFrame",
                {0x01, 0x00, 0x4C, 0xE4, 0xFC},
                {"--frames", "3", "--dump-state"},
                0,
                ""},
        EndCase{"InstructionLimitOnBrkOverZeroes",
                {0x4C, 0x00, 0x20},  // JMP $2000: zeroed memory, BRK after BRK, no cycles
                {"--max-instructions", "40"},
                1,
                "BRK instruction intercepted at 2000\n"}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// A program raising one box after another: the first ten are shown, then how many more.
TEST(Headless, AFloodOfMessagesIsCutToTenAndACount) {
  RomFolder roms({0x00, 0xEA, 0x4C, 0xE2, 0xFC});  // BRK NOP JMP $FCE2
  const ProgramRun run = runTamo({"--headless", "--roms", roms.path(), "--frames", "100"});
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 500);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = run.err.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(run.err.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 11u) << run.err.substr(0, 2000);
  EXPECT_EQ(lines[0], "BRK instruction intercepted at FCE2");
  const std::string prefix = "tamo: ", suffix = " more message(s) like these were not shown";
  ASSERT_TRUE(lines[10].starts_with(prefix) && lines[10].ends_with(suffix)) << lines[10];
  const std::string count =
      lines[10].substr(prefix.size(), lines[10].size() - prefix.size() - suffix.size());
  EXPECT_GT(std::stoull(count), 100000u);
}

// The list is written out by hand, so a new option is checked here once its name is added.
TEST(Headless, HelpListsEveryOption) {
  const ProgramRun run = runTamo({"--help"});
  ASSERT_EQ(run.status, 0);
  for (const char* option :
       {"--headless", "--roms", "--debugger", "--export-roms", "--frames", "--max-instructions",
        "--skiplevel", "--type", "--type-at", "--print-screen", "--dump-state", "--disassemble",
        "--dump-memory", "--screenshot", "--frame", "--warp", "--zoom", "--real-time", "--help"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace tamo::e2e
