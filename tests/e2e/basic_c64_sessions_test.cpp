// Our BASIC typed into headless runs, row by row against the screens the C64's BASIC
// shows for the same lines: RND's sequence, integers, the printed digits, rounding in
// comparisons, literals, powers, the sine's reduction, and where nesting and reserved names
// end in errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

struct Session {
  const char* name;
  const char* typed;  // \n is Return
  std::vector<std::string> rows;
};

void PrintTo(const Session& session, std::ostream* out) {
  *out << session.name;
}

// The rows of the printed screen without trailing blanks; empty rows are left out, so
// blank lines around messages do not matter.
std::vector<std::string> screenRows(const std::string& out) {
  std::vector<std::string> rows;
  std::istringstream lines(out);
  for (std::string row; std::getline(lines, row);) {
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

bool containsInOrder(const std::vector<std::string>& screen,
                     const std::vector<std::string>& expected) {
  for (size_t first = 0; first + expected.size() <= screen.size(); ++first) {
    if (std::equal(expected.begin(), expected.end(), screen.begin() + first)) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

const Session kSessions[] = {
    {"RndSeedsAndContinues",
     "PRINT RND(-1);RND(1)\n",
     {"PRINT RND(-1);RND(1)", " 2.99196472E-08  .328780872"}},
    {"RndAfterPowerOn",
     "PRINT RND(1);RND(1)\n",
     {"PRINT RND(1);RND(1)", " .185564016  .0468986348"}},
    {"IntegersFloor",
     "A%=-3.7:PRINT A%;-1.5 OR 0;NOT -.5\nA%=-32768:PRINT A%\nG%=-32768.9\n",
     {"A%=-3.7:PRINT A%;-1.5 OR 0;NOT -.5", "-4 -2  0", "READY.", "A%=-32768:PRINT A%", "-32768",
      "READY.", "G%=-32768.9", "?ILLEGAL QUANTITY  ERROR"}},
    {"PrintsFromTheFullValue",
     "PRINT 99999999.9;.999999999;4294967295\n",
     {"PRINT 99999999.9;.999999999;4294967295", " 99999999.9  .999999999  4.2949673E+09"}},
    {"ComparesTheRoundedValue",
     "PRINT .1*3=.3:A=.1*3:PRINT A-.3\n",
     {"PRINT .1*3=.3:A=.1*3:PRINT A-.3", "-1", " 0"}},
    {"ReadsLargeLiterals",
     "PRINT 1.1E38:PRINT 1.70141183E38:PRINT 1.70141184E38\n",
     {" 1.1E+38", " 1.70141183E+38", "?OVERFLOW  ERROR"}},
    {"ReadsWholeNumbersWhateverFollows",
     "PRINT 9999;10000;12 34;7.;1E2;0007\n",
     {"PRINT 9999;10000;12 34;7.;1E2;0007", " 9999  10000  1234  7  100  7"}},
    {"KeepsDigitsPastThe32ndBit",
     "PRINT 4294967295-4294967290\n",
     {"PRINT 4294967295-4294967290", " 5"}},
    {"TinyNumbersAndUnderflow",
     "PRINT 2^-127;10^-40;1E-40\n",
     {"PRINT 2^-127;10^-40;1E-40", " 5.87747176E-39  0  0"}},
    {"SineReducesAsTheC64s", "PRINT SIN(1E6)\n", {"PRINT SIN(1E6)", "-.34985613"}},
    {"RecursiveGosubIsTwentyFourDeep",
     "10 D=D+1:GOSUB 10\nRUN\nPRINT D\n",
     {"RUN", "?OUT OF MEMORY  ERROR IN 10", "READY.", "PRINT D", " 25"}},
    {"NineForLoopsNestAndAnOldLoopMakesRoom",
     "1 FOR A=1TO2:FOR B=1TO2:FOR C=1TO2:FOR D=1TO2:FOR E=1TO2\n"
     "2 FOR F=1TO2:FOR G=1TO2:FOR H=1TO2:FOR J=1TO2:N=N+1:IF N<5 THEN 2\n"
     "3 PRINT N:FOR K=1TO2\nRUN\n",
     {"RUN", " 5", "?OUT OF MEMORY  ERROR IN 3"}},
    {"DeepParenthesesRunOutOfMemory",
     "PRINT 1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1)))))))))))))))))\n",
     {"?OUT OF MEMORY  ERROR"}},
    // The deepest expressions and subroutines end in ?OUT OF MEMORY above BASIC's own cells
    // at the stack page's bottom ($0100-$0127): the 85s at their top stay, and so does a
    // string allocated before.
    {"DeepNestingStaysAboveBasicsCells",
     "10 FOR I=281 TO 295:POKE I,85:NEXT:A$=\"AB\"+\"CD\"\n"
     "20 DIM X(9,9):X(1,1)=1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1))))))))))))))\n"
     "30 D=D+1:GOSUB 30\n"
     "40 X=FRE(0):S=0:FOR I=281 TO 295:S=S+PEEK(I):NEXT:PRINT S-85*15;D;A$\n"
     "RUN\nGOSUB 30\nPRINT 1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1)))))))))))))))\n"
     "GOTO 40\n",
     {"RUN", "?OUT OF MEMORY  ERROR IN 20", "READY.", "GOSUB 30", "?OUT OF MEMORY  ERROR IN 30",
      "READY.", "PRINT 1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1", "+(1+(1+(1)))))))))))))))",
      "?OUT OF MEMORY  ERROR", "READY.", "GOTO 40", " 0  24 ABCD"}},
    {"FourStringTemporariesAreTooComplex",
     "PRINT \"A\"+(\"B\"+(\"C\"+(\"D\"+\"E\")))\n",
     {"PRINT \"A\"+(\"B\"+(\"C\"+(\"D\"+\"E\")))", "?FORMULA TOO COMPLEX  ERROR"}},
    // Strings of variables wait for the operator as the C64 keeps them, not as temporaries,
    // also while the garbage collection moves them in a small string space; a literal waits
    // as a temporary.
    {"PendingStringVariablesAreNoTemporaries",
     "10 POKE 55,0:POKE 56,10:CLR\n"
     "20 A$=\"A\"+\"\":B$=\"B\"+\"\":C$=\"C\"+\"\":D$=\"D\"+\"\":E$=\"E\"+\"\"\n"
     "30 FOR I=1 TO 200:X$=A$+(B$+(C$+(D$+E$))):NEXT:PRINT X$;A$;E$\n"
     "35 PRINT X$<A$+(B$+(C$+(D$+E$+\"F\")))\n"
     "40 PRINT \"A\"+(\"B\"+(\"C\"+(D$+E$)))\nRUN\n",
     {"RUN", "ABCDEAE", "-1", "?FORMULA TOO COMPLEX  ERROR IN 40"}},
    {"StatusAndTimeAreReadOnly",
     "ST=1\nTI=5\nFOR TI=1 TO 2\nPRINT ST\n",
     {"ST=1", "?SYNTAX  ERROR", "READY.", "TI=5", "?SYNTAX  ERROR", "READY.", "FOR TI=1 TO 2",
      "?SYNTAX  ERROR", "READY.", "PRINT ST", " 0"}},
    {"NextFindsTheLoopItNames",
     "10 FOR I=1 TO 2:FOR J=1 TO 2:PRINT I;J:NEXT J,I\n"
     "20 FOR AB=1 TO 2:FOR A=5 TO 6:NEXT AB:PRINT AB;A\n"
     "30 FOR K=1 TO 2:FOR K1=1 TO 2:NEXT K:PRINT K;K1:NEXT K1\nRUN\n",
     {"RUN", " 1  1", " 1  2", " 2  1", " 2  2", " 3  5", " 3  1",
      "?NEXT WITHOUT FOR  ERROR IN 30"}},
    {"GotoFindsLinesEitherWay",
     "10 GOTO 40\n20 PRINT \"BACK\":END\n30 PRINT \"NO\"\n40 GOSUB 60:GOTO 20\n"
     "60 PRINT \"SUB\":RETURN\nRUN\n",
     {"RUN", "SUB", "BACK"}},
};

class BasicSession : public testing::TestWithParam<Session> {};

TEST_P(BasicSession, ShowsTheC64sRows) {
  const Session& session = GetParam();
  std::string typed;  // as --type takes it: \n for Return
  for (const char* c = session.typed; *c; ++c)
    typed += *c == '\n' ? std::string("\\n") : std::string(1, *c);
  const ProgramRun run = runTamo({"--headless", "--frames", std::to_string(typed.size() + 400),
                                  "--type", typed, "--print-screen"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> screen = screenRows(run.out);
  EXPECT_TRUE(containsInOrder(screen, session.rows)) << "expected in order:\n"
                                                     << joined(session.rows) << "screen:\n"
                                                     << joined(screen);
}

INSTANTIATE_TEST_SUITE_P(C64Screens, BasicSession, testing::ValuesIn(kSessions),
                         [](const testing::TestParamInfo<Session>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tamo::e2e
