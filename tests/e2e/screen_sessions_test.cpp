// Typed sessions on our ROM set, headless, in both machines, and the rows a C64 shows for
// them: the blank rows its BASIC prints, Return and CR that clear no row, INST, INPUT
// after a prompt that fills a row, the cells programs keep in the cassette buffer, and the
// warm start a BRK makes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

// The machines a session runs on: the designed machine with its table processor or with
// the exact 6510 (which takes BRK through $FFFE), and the hardware model.
enum Machines : unsigned { kDesigned = 1, kDesignedExact = 2, kHardware = 4 };

struct SessionCase {
  const char* name;
  const char* typed;
  std::vector<std::string> rows;  // consecutive screen rows, trailing blanks dropped
  int firstRow = -1;              // where they start; -1: anywhere
  unsigned machines = kDesigned | kHardware;
};

void PrintTo(const SessionCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<std::string> screenRows(const std::string& out) {
  std::vector<std::string> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line) && rows.size() < 25;) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

bool rowsAt(const std::vector<std::string>& screen, const std::vector<std::string>& rows,
            size_t first) {
  if (first + rows.size() > screen.size()) return false;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (screen[first + r] != rows[r]) return false;
  }
  return true;
}

class ScreenSession : public ::testing::TestWithParam<SessionCase> {
 protected:
  void expectRows(const std::vector<std::string>& machine, const char* frames) {
    std::vector<std::string> arguments = {"--headless", "--frames",       frames,
                                          "--type",     GetParam().typed, "--print-screen"};
    arguments.insert(arguments.end(), machine.begin(), machine.end());
    const ProgramRun run = runTamo(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> screen = screenRows(run.out);
    bool found = false;
    if (GetParam().firstRow >= 0) {
      found = rowsAt(screen, GetParam().rows, size_t(GetParam().firstRow));
    } else {
      for (size_t first = 0; first < screen.size() && !found; ++first) {
        found = rowsAt(screen, GetParam().rows, first);
      }
    }
    EXPECT_TRUE(found) << (machine.empty() ? "designed machine" : machine.back()) << "\n"
                       << run.out;
  }
};

TEST_P(ScreenSession, ShowsTheRowsAC64Shows) {
  if (GetParam().machines & kDesigned) expectRows({"--cpu", "table"}, "900");
  if (GetParam().machines & kDesignedExact) expectRows({"--cpu", "exact"}, "900");
  if (GetParam().machines & kHardware) expectRows({"--machine", "c64"}, "1800");
}

// 38 characters of prompt and "? " fill a row: the answer is read from the row below.
constexpr const char* kLongPrompt = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB";

INSTANTIATE_TEST_SUITE_P(
    Sessions, ScreenSession,
    ::testing::Values(
        SessionCase{
            "ACommandAndAnError",
            "PRINT 1\\nFOO\\n",
            {"READY.", "PRINT 1", " 1", "", "READY.", "FOO", "", "?SYNTAX  ERROR", "READY."}},
        SessionCase{"ListAndRun",
                    "10 PRINT \"HI\"\\n20 PRINT \"X\";\\nLIST\\nRUN\\n",
                    {"LIST", "", "10 PRINT \"HI\"", "20 PRINT \"X\";", "READY.", "RUN", "HI", "X",
                     "READY."}},
        SessionCase{"AnErrorInAProgramBelowItsLastRow",
                    "10 PRINT \"A\":GOTO 50\\nRUN\\n",
                    {"RUN", "A", "", "?UNDEF'D STATEMENT  ERROR IN 10", "READY."}},
        // Return on an edited LISTed line enters it and leaves the line below as it was;
        // Return there enters that one too.
        SessionCase{"EditingAListedLineKeepsTheNext",
                    "10 A=1\\n20 B=2\\nLIST\\n{UP}{UP}{UP}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}5\\n"
                    "\\n{DOWN}LIST\\n",
                    {"10 A=5", "20 B=2", "READY.", "LIST", "", "10 A=5", "20 B=2", "READY."}},
        SessionCase{"APokedCharacterSurvivesTheReturnBelowIt",
                    "{CLR}POKE 1084,1\\n",
                    {"POKE 1084,1", "                    A", "READY."},
                    0},
        // A program prints a command, puts Return into the keyboard buffer and ends: the
        // editor reads the command from the screen and runs it.
        SessionCase{
            "ReturnsStuffedIntoTheKeyBufferEnterPrintedCommands",
            "10 PRINT \"{CLR}{DOWN}{DOWN}PRINT 6*7\":PRINT \"{HOME}\";:POKE 631,13:POKE 198,1"
            "\\nRUN\\n",
            {"", "READY.", "PRINT 6*7", " 42", "", "READY."},
            0},
        SessionCase{"InstOpensASpace",
                    "10 PRINT \"ABC\"\\n{UP}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}"
                    "{RIGHT}{RIGHT}{INST}{INST}XY\\nLIST\\n",
                    {"10 PRINT XY\"ABC\"", "LIST", "", "10 PRINT XY\"ABC\"", "READY."}},
        SessionCase{
            "InputAfterAPromptThatFillsARow",
            "10 INPUT \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB\";A\\n20 PRINT A*2\\nRUN\\n21\\n",
            {"RUN", std::string(kLongPrompt) + "?", "21", " 42", "", "READY."}},
        // A routine POKEd into the cassette buffer runs, and nothing our ROMs do writes
        // there, to $02A7-$02FF or to $0334-$033B: the functions, arrays, strings, INPUT,
        // LIST and an error leave the 85s in place.
        SessionCase{"TheCassetteBufferIsTheProgramsOwn",
                    "10 FOR I=828 TO 837:READ A:POKE I,A:NEXT\\n"
                    "20 DATA 169,65,32,210,255,169,66,76,210,255\\n"
                    "30 FOR I=679 TO 767:POKE I,85:NEXT:FOR I=820 TO 827:POKE I,85:NEXT\\n"
                    "40 FOR I=838 TO 1019:POKE I,85:NEXT\\n"
                    "50 DIM B(3,4):B(2,3)=SIN(1)+EXP(2)+LOG(3)+ATN(4)+2^.5:A$=STR$(B(2,3))+\"X\"\\n"
                    "60 INPUT C$\\nRUN\\nHELLO\\nSYS 828\\nLIST 20\\nFOO\\n"
                    "S=0:FOR I=679 TO 767:S=S+PEEK(I):NEXT:FOR I=820 TO 1019:S=S+PEEK(I):NEXT\\n"
                    "PRINT S-85*279-1507\\n",
                    {"PRINT S-85*279-1507", " 0", "", "READY."}},
        SessionCase{"TheSysRoutineInTheCassetteBufferPrints",
                    "10 FOR I=828 TO 837:READ A:POKE I,A:NEXT\\n"
                    "20 DATA 169,65,32,210,255,169,66,76,210,255\\nRUN\\nSYS 828\\n",
                    {"SYS 828", "AB", "READY."}},
        // BRK goes through $0316 to the warm start: a cleared screen, READY. below a blank
        // row, the program kept (keys typed while it starts may be dropped, as on the C64).
        SessionCase{"BrkMakesTheWarmStart",
                    "10 PRINT 7\\nPOKE 900,0:SYS 900\\n     LIST\\n",
                    {"", "READY."},
                    0,
                    kDesignedExact | kHardware},
        SessionCase{"TheWarmStartKeepsTheProgram",
                    "10 PRINT 7\\nPOKE 900,0:SYS 900\\n     LIST\\n",
                    {"", "10 PRINT 7", "READY."},
                    -1,
                    kDesignedExact | kHardware},
        // RUN/STOP held with RESTORE (the hardware model's typing lets RUN/STOP go first;
        // its matrix test holds both): the warm start, the program kept.
        SessionCase{"RunStopWithRestoreMakesTheWarmStart",
                    "10 PRINT \"X\";:GOTO 10\\nRUN\\n{STOP}{RESTORE}     LIST\\n",
                    {"", "READY.", "     LIST", "", "10 PRINT \"X\";:GOTO 10", "READY."},
                    0,
                    kDesigned | kDesignedExact},
        SessionCase{"RestoreAloneLetsTheProgramRun",
                    "10 PRINT \"X\";:GOTO 10\\nRUN\\n{RESTORE}",
                    {std::string(40, 'X'), std::string(40, 'X')}},
        // A program's own IRQ routine through $0314 that ends with JMP $EA31, as C64
        // programs do: it runs 60 times a second, and the keyboard still types.
        SessionCase{"AnIrqRoutineEndingInEa31",
                    "10 FOR I=0 TO 18:READ A:POKE 49152+I,A:NEXT:SYS 49152\\n"
                    "20 DATA 120,169,13,141,20,3,169,192,141,21,3,88,96,238,0,193,76,49,234\\n"
                    "RUN\\nPRINT PEEK(49408)>0;PEEK(789)\\n",
                    {"PRINT PEEK(49408)>0;PEEK(789)", "-1  192", "", "READY."},
                    -1,
                    kHardware},
        SessionCase{"TheMemoryBoundsAreTheC64s",
                    "PRINT PEEK(641)PEEK(642)PEEK(643)PEEK(644)\\n",
                    {" 0  8  0  160", "", "READY."}}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tamo::e2e
