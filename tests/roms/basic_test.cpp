// Our own BASIC end to end: programs typed through the keyboard buffer as a user types
// them, run, and the screen they print; lines crunched to the C64's bytes; the program
// pointers in page zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "booted_machine.h"

namespace tamo::test {
namespace {

// Address of the first stored line, beginning with its two link bytes. CrunchTest reads the line
// from here, and the pointer test expects the word at $2B to hold this address.
constexpr int kProgramStart = 0x0801;

// Whether a row is a message that BASIC starts on a new row of its own, as the C64's does:
// below a row the program ended, a blank row comes first.
bool startsOnANewRow(const std::string& row) {
  // READY. has to fill the row, while BREAK may go on with IN and a line number. ERROR counts only
  // with two spaces before it, as the messages print it. A test program that prints such text
  // itself would have a blank row above it dropped by printedRows.
  return row == "READY." || row.find("  ERROR") != std::string::npos || row.starts_with("BREAK");
}

// The rows a program printed: everything below the RUN row up to READY., without the blank
// rows that READY., an error or BREAK leave below a row the program ended (the screen tests
// show those).
std::vector<std::string> printedRows(BootedMachine& basic) {
  std::vector<std::string> rows;
  // Looks for the echoed RUN, which has to be alone on its row and still on the screen. If it is
  // not found, first ends at kTextRows, the loop below does not run, and the result is the single
  // entry that stands for a missing READY.
  int first = 0;
  while (first < kTextRows && basic.row(first) != "RUN") ++first;
  for (int r = first + 1; r < kTextRows; ++r) {
    const std::string row = basic.row(r);
    // This comes before the READY. test so that the blank row above READY. goes too. One blank row
    // at most is dropped for each message: FilesOnTheScreen has two above its error, one from the
    // bare PRINT#1 and one from the message, and the first stays in the expected rows. A blank row
    // above ordinary output stays as well, as in ListInAProgramEndsIt.
    if (startsOnANewRow(row) && !rows.empty() && rows.back().empty()) rows.pop_back();
    if (row == "READY.") return rows;
    rows.push_back(row);
  }
  // A program that did not get back to the prompt gives this extra entry after its rows, so the
  // comparison fails and the failure text still shows what was on the screen.
  rows.push_back("(no READY.)");
  return rows;
}

struct ProgramCase {
  const char* name;
  const char* program;  // lines as typed, each ending in \n
  // Rows as printedRows returns them: READY. is left out, and so is the one blank row in front of
  // a message. Keys echoed while INPUT waits are part of the rows, such as "? 2,3".
  std::vector<std::string> printed;
  const char* answers = "";  // typed after RUN, for INPUT and GET
};

// GoogleTest finds this function through the namespace of ProgramCase and uses it to show the
// parameter. Without it, the struct would be shown as raw bytes.
void PrintTo(const ProgramCase& c, std::ostream* out) {
  *out << c.name;
}

// Holds no machine of its own: the test body boots one for each case, so no program, variable or
// open file carries over to the next.
class BasicProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(BasicProgramTest, PrintsWhatTheC64Prints) {
  const ProgramCase& c = GetParam();
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  ASSERT_TRUE(basic.type(c.program));
  // Wipes the typed lines off the screen but leaves the program in memory. RUN then stands on the
  // top row, and the output has the rest of the screen before anything scrolls away.
  ASSERT_TRUE(basic.press({kKeyClear}));
  // The answers are typed together with RUN, before the program asks for them. They have to wait
  // in order until INPUT or GET takes them.
  ASSERT_TRUE(basic.type(std::string("RUN\n") + c.answers));
  EXPECT_EQ(printedRows(basic), c.printed);
  EXPECT_EQ(basic.machine.offTableInstructions, 0u);
  // The streamed front() is evaluated only when the expectation fails, and then there is at least
  // one message, so it is not called on an empty list.
  EXPECT_TRUE(basic.toolkit.messages.empty()) << basic.toolkit.messages.front();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, BasicProgramTest,
    ::testing::Values(
        ProgramCase{"Arithmetic",
                    "10 PRINT 1+2*3;(1+2)*3;7/2;-5;3-5\n"
                    "20 PRINT 1/3;2/3;1/7\n",
                    {" 7  9  3.5 -5 -2", " .333333333  .666666667  .142857143"}},
        ProgramCase{"NumberFormats",
                    "10 PRINT 1E9;123456789;.01;.001\n"
                    "20 PRINT 1.5E-7;-1E20;100000*100000\n"
                    "30 PRINT 3.14159265;12345.678;.5;0\n",
                    {" 1E+09  123456789  .01  1E-03", " 1.5E-07 -1E+20  1E+10",
                     " 3.14159265  12345.678  .5  0"}},
        ProgramCase{"NineDigitsAtTheEdgesOfTheScale",
                    "10 PRINT 999999999;99999999;1E9-1;1E11\n"
                    "20 PRINT 1E20;1E38;1E-20;2^32\n"
                    "30 PRINT 1.23456789E20\n",
                    {" 999999999  99999999  999999999  1E+11",
                     " 1E+20  1E+38  1E-20  4.2949673E+09", " 1.23456789E+20"}},
        ProgramCase{"UsrWithoutAVectorIsAnIllegalQuantity",
                    "10 PRINT USR(1)\n",
                    {"?ILLEGAL QUANTITY  ERROR IN 10"}},
        ProgramCase{"UsrWaitPosAndStatus",
                    "10 POKE 49152,96:POKE 785,0:POKE 786,192:PRINT USR(5);\n"
                    "20 POKE 251,1:WAIT 251,1:WAIT 251,2,2:PRINT \"AB\";POS(0);ST\n",
                    {" 5 AB 5  0"}},
        ProgramCase{
            "ListInAProgramEndsIt", "10 LIST 10\n20 PRINT \"NOT HERE\"\n", {"", "10 LIST 10"}},
        ProgramCase{"FilesOnTheScreen",
                    "10 OPEN 1,3:PRINT#1,\"A\";1:CMD 1,\"B\":PRINT \"C\":PRINT#1:CLOSE 1\n"
                    "20 OPEN 2,3:CLR:PRINT#2\n",
                    {"A 1", "B", "C", "", "?FILE NOT OPEN  ERROR IN 20"}},
        ProgramCase{"FilesFromTheKeyboard",
                    "10 OPEN 1,0:INPUT#1,A$,B:PRINT A$;B\n"
                    "20 GET#1,C$:IF C$=\"\" THEN 20\n"
                    "30 PRINT C$:INPUT#1,D\n",
                    {"HI,5", "HI 5", "Q", "X", "?FILE DATA  ERROR IN 30"},
                    "HI,5\nQX\n"},
        ProgramCase{"KeyboardTakesNoOutput",
                    "10 OPEN 1,3:OPEN 2,0:PRINT#2\n",
                    {"?NOT OUTPUT FILE  ERROR IN 10"}},
        ProgramCase{"FileOpenTwice", "10 OPEN 1,3:OPEN 1,3\n", {"?FILE OPEN  ERROR IN 10"}},
        ProgramCase{
            "TooManyFiles", "10 FOR I=1 TO 11:OPEN I,3:NEXT\n", {"?TOO MANY FILES  ERROR IN 10"}},
        ProgramCase{
            "NoDeviceBeyondTheScreen", "10 OPEN 4,4\n", {"?DEVICE NOT PRESENT  ERROR IN 10"}},
        ProgramCase{"Powers", "10 PRINT 2^10;-2^2;2^-1;3^3^2;10^9\n", {" 1024 -4  .5  729  1E+09"}},
        ProgramCase{"IntegerFunctions",
                    "10 PRINT INT(3.7);INT(-3.7);ABS(-2);SGN(-4);SGN(0);SGN(9)\n",
                    {" 3 -4  2 -1  0  1"}},
        ProgramCase{"ComparisonsAndLogic",
                    "10 PRINT 1<2;2<1;1=1;1<>1;2>=2;3<=2\n"
                    "20 PRINT 5 AND 3;5 OR 3;NOT 0;NOT -1;1<2 AND 2<3\n",
                    {"-1  0 -1  0 -1  0", " 1  7 -1  0 -1"}},
        ProgramCase{"ComparisonsAcrossSignsAndSizes",
                    "10 PRINT -1<-2;-2<-1;0<-1;-1<0;-.5<-.25;1E-30<0\n"
                    "20 PRINT 1<1.0000001;-3=-3;1E20>1E19;0>-1;-2>1\n",
                    {" 0 -1  0 -1 -1  0", "-1 -1 -1 -1  0"}},
        ProgramCase{"Strings",
                    "10 A$=\"HELLO\":B$=A$+\" WORLD\":PRINT B$;LEN(B$)\n"
                    "20 PRINT LEFT$(A$,2);RIGHT$(A$,3);MID$(A$,2,3);MID$(A$,4)\n"
                    "30 PRINT ASC(\"A\");CHR$(66);STR$(12);VAL(\"3.5E2\");VAL(\"X\")\n"
                    "40 PRINT \"A\"<\"B\";\"AB\">\"A\";A$=\"HELLO\";MID$(A$,9)=\"\"\n",
                    {"HELLO WORLD 11", "HELLOELLLO", " 65 B 12 350  0", "-1 -1 -1 -1"}},
        ProgramCase{"Arrays",
                    "10 DIM A(3,2):A(3,2)=7:A(1,1)=2:PRINT A(3,2)+A(1,1);A(0,0)\n"
                    "20 B(10)=5:PRINT B(10);B(3)\n"
                    "30 C%(2)=3.7:C%(1)=-300:PRINT C%(2);C%(1)\n"
                    "40 D$(1)=\"X\":D$(2)=D$(1)+\"Y\":PRINT D$(2);LEN(D$(0))\n",
                    {" 9  0", " 5  0", " 3 -300", "XY 0"}},
        ProgramCase{
            "AutoDimensionStopsAtTen", "10 B(10)=1:B(11)=2\n", {"?BAD SUBSCRIPT  ERROR IN 10"}},
        ProgramCase{
            "ForNextEdgeCases",
            "10 FOR I=1 TO 3:PRINT I;:NEXT I:PRINT\n"
            "20 FOR I=10 TO 1 STEP -3:PRINT I;:NEXT:PRINT\n"
            "30 FOR I=5 TO 1:PRINT I;:NEXT:PRINT I\n"
            "40 FOR I=1 TO 2:FOR J=1 TO 2:PRINT I*10+J;:NEXT J,I:PRINT\n"
            "50 FOR X=0 TO 1 STEP .25:PRINT X;:NEXT:PRINT\n"
            "60 FOR I=1 TO 3:FOR I=1 TO 2:NEXT:PRINT I\n",
            {" 1  2  3", " 10  7  4  1", " 5  6", " 11  12  21  22", " 0  .25  .5  .75  1", " 3"}},
        ProgramCase{"GosubDepthAndReturn",
                    "10 N=0:GOSUB 100:PRINT N:GOSUB 200:END\n"
                    "100 N=N+1:IF N<20 THEN GOSUB 100\n"
                    "110 RETURN\n"
                    "200 FOR K=1 TO 5:RETURN\n",
                    {" 20"}},
        ProgramCase{"OnGotoAndGosub",
                    "10 FOR X=0 TO 3:ON X GOSUB 100,200:NEXT:ON 2 GOTO 300,400\n"
                    "100 PRINT \"A\";:RETURN\n"
                    "200 PRINT \"B\";:RETURN\n"
                    "300 PRINT \"C\":END\n"
                    "400 PRINT \"D\"\n",
                    {"ABD"}},
        ProgramCase{"IfThenForms",
                    "10 IF 1 THEN PRINT \"A\";:PRINT \"B\";\n"
                    "20 IF 0 THEN PRINT \"X\":PRINT \"Y\"\n"
                    "30 IF 2>1 THEN 50\n"
                    "40 PRINT \"Z\"\n"
                    "50 IF 1 GOTO 70\n"
                    "60 PRINT \"W\"\n"
                    "70 PRINT \"C\"\n",
                    {"ABC"}},
        ProgramCase{"DefFn", "10 DEF FNA(X)=X*X+1:X=7:PRINT FNA(3);FNA(FNA(1));X\n", {" 10  5  7"}},
        ProgramCase{"ReadDataRestore",
                    "10 READ A,B$,C:PRINT A;B$;C:RESTORE:READ D:PRINT D\n"
                    "20 DATA 1.5,\"HI, THERE\",-3\n"
                    "30 READ X$,E,F:PRINT X$;E\n"
                    "40 DATA 7\n"
                    "50 READ G\n",
                    {" 1.5 HI, THERE-3", " 1.5", "HI, THERE-3", "?OUT OF DATA  ERROR IN 50"}},
        ProgramCase{
            "PokePeekSys", "10 POKE 49152,96:SYS 49152:POKE 49153,77:PRINT PEEK(49153)\n", {" 77"}},
        ProgramCase{"PrintSeparators",
                    "10 PRINT \"A\",\"B\";\"C\"\n"
                    "20 PRINT TAB(5);\"D\";SPC(2);\"E\"\n"
                    "30 PRINT \"F\";:PRINT \"G\"\n",
                    {"A         BC", "     D  E", "FG"}},
        ProgramCase{"GarbageCollectionKeepsLiveStrings",
                    "10 DIM S$(50):FOR I=0 TO 50:S$(I)=STR$(I):NEXT\n"
                    "20 Y$=\"YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY\"\n"
                    "30 FOR J=1 TO 600:T$=S$(J-INT(J/51)*51)+Y$:NEXT\n"
                    "40 FOR I=0 TO 50 STEP 10:PRINT S$(I);:NEXT:PRINT LEN(T$)\n",
                    {" 0 10 20 30 40 50 43"}},
        ProgramCase{"StopAndCont", "10 PRINT \"A\":STOP:PRINT \"B\"\n", {"A", "BREAK IN 10"}},
        ProgramCase{"Errors", "10 PRINT 1/0\n", {"?DIVISION BY ZERO  ERROR IN 10"}},
        ProgramCase{"UndefinedLine", "10 GOTO 50\n", {"?UNDEF'D STATEMENT  ERROR IN 10"}},
        ProgramCase{"TypeMismatch", "10 A=\"X\"\n", {"?TYPE MISMATCH  ERROR IN 10"}},
        ProgramCase{"NextWithoutFor", "10 NEXT\n", {"?NEXT WITHOUT FOR  ERROR IN 10"}},
        ProgramCase{"ReturnWithoutGosub", "10 RETURN\n", {"?RETURN WITHOUT GOSUB  ERROR IN 10"}},
        ProgramCase{"SyntaxError", "5 PRINT 1\n10 PRINT (1\n", {" 1", "?SYNTAX  ERROR IN 10"}},
        ProgramCase{"OutOfMemory", "10 DIM A(20000)\n", {"?OUT OF MEMORY  ERROR IN 10"}},
        ProgramCase{"Overflow", "10 X=1E38*10\n", {"?OVERFLOW  ERROR IN 10"}},
        ProgramCase{"IllegalQuantity", "10 POKE 1,300\n", {"?ILLEGAL QUANTITY  ERROR IN 10"}},
        ProgramCase{
            "RedimensionedArray", "10 DIM A(5):DIM A(5)\n", {"?REDIM'D ARRAY  ERROR IN 10"}},
        ProgramCase{"StringTooLong",
                    "10 A$=\"XXXXXXXXXXXXXXXX\":FOR I=1 TO 5:A$=A$+A$:NEXT\n",
                    {"?STRING TOO LONG  ERROR IN 10"}},
        ProgramCase{"InputFromTypedKeys",
                    "10 INPUT \"NAME\";N$:INPUT A,B:PRINT N$;A+B\n",
                    {"NAME? TAMO", "? 2,3", "TAMO 5"},
                    "TAMO\n2,3\n"},
        ProgramCase{"InputRedoFromStart",
                    "10 INPUT A:PRINT A*2\n",
                    {"? X", "?REDO FROM START", "? 21", " 42"},
                    "X\n21\n"},
        ProgramCase{"GetTakesOneKey",
                    "10 GET A$:IF A$=\"\" THEN 10\n"
                    "20 PRINT ASC(A$)\n",
                    {" 81"},
                    "Q"}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return info.param.name; });

// Direct mode: errors without a line number, CONT after STOP, NEW.
TEST(BasicDirect, ErrorsInDirectModeNameNoLine) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  ASSERT_TRUE(basic.press({kKeyClear}));
  ASSERT_TRUE(basic.type("PRINT 1/0\nFOO\n"));
  // The screen was cleared first, so the typed line is row 0 and the index is the row number. FOO
  // is a variable name with no assignment after it, hence the syntax error.
  const std::vector<std::string> expected = {"PRINT 1/0", "", "?DIVISION BY ZERO  ERROR", "READY.",
                                             "FOO",       "", "?SYNTAX  ERROR",           "READY."};
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(basic.row(int(r)), expected[r]) << r;
}

TEST(BasicDirect, ContGoesOnAfterStopAndNewForgetsTheProgram) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  ASSERT_TRUE(basic.type("10 PRINT \"A\":STOP:PRINT \"B\"\n"));
  ASSERT_TRUE(basic.press({kKeyClear}));
  ASSERT_TRUE(basic.type("RUN\nCONT\nNEW\nLIST\nCONT\n"));
  const std::vector<std::string> expected = {
      "RUN",   "A", "",       "BREAK IN 10", "READY.", "CONT",
      "B",     "",  "READY.", "NEW",         "",       "READY.",
      "LIST",  "",  "READY.", "CONT",        "",       "?CAN'T CONTINUE  ERROR",
      "READY."};
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(basic.row(int(r)), expected[r]) << r;
}

// RUN/STOP between statements: "BREAK IN" the line, and CONT goes on from there; a loop of
// GOTOs alone meets the test too.
struct BreakCase {
  const char* name;
  const char* program;
  const char* answer;  // of PRINT I>100 at the break
};

class BasicBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BasicBreak, RunStopBreaksALoopAndContGoesOn) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  ASSERT_TRUE(basic.type(GetParam().program));
  ASSERT_TRUE(basic.press({kKeyClear}));
  // The loop does not return to the prompt by itself, so RUN is only queued here and a fixed
  // number of frames is run. At 7,800 cycles a frame, 60 frames are 468,000 cycles, about half a
  // second of emulated time. That has to cover reading RUN and, in CountingLoop, more than 100
  // turns.
  basic.machine.typeText("RUN\n");
  basic.machine.runFrames(60);
  // Makes sure that the program is still looping. Had it ended with an error, the machine would be
  // waiting at the prompt and the STOP key below would prove nothing.
  ASSERT_FALSE(basic.waitingForKey()) << "the loop runs";
  ASSERT_TRUE(basic.type("{STOP}"));
  // A direct statement between the break and CONT reads a variable of the stopped program. It must
  // leave the variables and the place to go on from as they were.
  ASSERT_TRUE(basic.type("PRINT I>100\n"));
  basic.machine.typeText("CONT\n");
  basic.machine.runFrames(60);
  ASSERT_FALSE(basic.waitingForKey()) << "the loop runs again";
  ASSERT_TRUE(basic.type("{STOP}"));
  // The loop prints nothing, so a blank row follows RUN and CONT directly and the break message
  // comes next. The second BREAK IN 10 is the proof that CONT really resumed the loop.
  const std::vector<std::string> expected = {
      "RUN", "",       "BREAK IN 10", "READY.", "PRINT I>100", GetParam().answer,
      "",    "READY.", "CONT",        "",       "BREAK IN 10", "READY."};
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(basic.row(int(r)), expected[r]) << r;
}

INSTANTIATE_TEST_SUITE_P(Loops, BasicBreak,
                         ::testing::Values(BreakCase{"CountingLoop", "10 I=I+1:GOTO 10\n", "-1"},
                                           BreakCase{"GotoAlone", "10 GOTO 10\n", " 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BasicDirect, RunWithALineStartsThere) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  ASSERT_TRUE(basic.type("10 PRINT \"A\"\n20 PRINT \"B\"\n"));
  ASSERT_TRUE(basic.press({kKeyClear}));
  ASSERT_TRUE(basic.type("RUN 20\nRUN 15\n"));
  const std::vector<std::string> expected = {
      "RUN 20", "B", "", "READY.", "RUN 15", "", "?UNDEF'D STATEMENT  ERROR", "READY."};
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(basic.row(int(r)), expected[r]) << r;
}

// Shift+Return (141) leaves a line unread: the cursor moves on to the next row.
TEST(BasicDirect, ShiftReturnMovesOnWithoutReadingTheLine) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  ASSERT_TRUE(basic.press({kKeyClear}));
  // Sent as key codes, since 141 goes between two pieces of text. PRINT 1 stays on its row without
  // an answer below it; with a plain Return, a row with 1 would come between the two statements.
  ASSERT_TRUE(basic.press(keysOf("PRINT 1") + std::vector<uint16_t>{141} + keysOf("PRINT 2\n")));
  const std::vector<std::string> expected = {"PRINT 1", "PRINT 2", " 2", "", "READY.", ""};
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(basic.row(int(r)), expected[r]) << r;
}

TEST(BasicDirect, ListShowsRangesAndReplacedLines) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  ASSERT_TRUE(basic.type("30 PRINT 3\n10 PRINT 1\n20 PRINT 9\n20 PRINT 2\n40 END\n30\n"));
  ASSERT_TRUE(basic.press({kKeyClear}));
  ASSERT_TRUE(basic.type("LIST\nLIST 20\nLIST -20\nLIST 20-\n"));
  const std::vector<std::string> expected = {
      "LIST",   "",           "10 PRINT 1", "20 PRINT 2", "40 END", "READY.",     "LIST 20",
      "",       "20 PRINT 2", "READY.",     "LIST -20",   "",       "10 PRINT 1", "20 PRINT 2",
      "READY.", "LIST 20-",   "",           "20 PRINT 2", "40 END", "READY."};
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(basic.row(int(r)), expected[r]) << r;
}

// Stored as the C64 stores it: link, line number, tokens with the C64's values, 0.
struct CrunchCase {
  // Typed without its Return, which the test adds.
  const char* typed;
  std::vector<uint8_t> text;  // after the line number, up to and with the closing 0
};

class CrunchTest : public ::testing::TestWithParam<CrunchCase> {};

TEST_P(CrunchTest, TypedLineIsStoredWithTheC64Tokens) {
  const CrunchCase& c = GetParam();
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  ASSERT_TRUE(basic.type(std::string(c.typed) + "\n"));
  const auto& mem = basic.machine.mem;
  // The 4 covers two link bytes and two bytes of line number. For PRINT "HI" the text is 7 bytes
  // with its closing 0, so the next line would begin at $0801 + 4 + 7 = $080C, and the link, low
  // byte first, must say so.
  const int next = kProgramStart + 4 + static_cast<int>(c.text.size());
  EXPECT_EQ(mem[kProgramStart] | mem[kProgramStart + 1] << 8, next);
  // Copies exactly as many bytes as the case expects. A line stored longer or shorter is caught by
  // the link above and the end marks below.
  std::vector<uint8_t> stored(&mem[kProgramStart + 4], &mem[next]);
  EXPECT_EQ(stored, c.text);
  // Two zero bytes in place of a link end the program.
  EXPECT_EQ(mem[next], 0);
  EXPECT_EQ(mem[next + 1], 0);
  const int vartab = mem[0x2D] | mem[0x2E] << 8;
  // Variables begin right behind the end mark: $080C + 2 = $080E for PRINT "HI".
  EXPECT_EQ(vartab, next + 2);
}

// The cases pin down where crunching starts and stops. Text after REM stays as typed, and DATA
// keeps its text only up to the colon, after which PRINT becomes $99 again. Spaces between the
// line number and the first word are dropped, later ones kept. TAB( and SPC( are single tokens
// that include their bracket, and INPUT# includes its #, so those characters are absent from the
// bytes. A comparison such as <> is stored as two tokens, $B3 and $B1, and ? gives the same $99 as
// PRINT.
INSTANTIATE_TEST_SUITE_P(
    Lines, CrunchTest,
    ::testing::Values(
        CrunchCase{"10 PRINT \"HI\"", {0x99, ' ', '"', 'H', 'I', '"', 0}},
        CrunchCase{"10 FORI=1TO10STEP2:NEXTI",
                   {0x81, 'I', 0xB2, '1', 0xA4, '1', '0', 0xA9, '2', ':', 0x82, 'I', 0}},
        CrunchCase{"10 IFA<>BTHENGOTO10", {0x8B, 'A', 0xB3, 0xB1, 'B', 0xA7, 0x89, '1', '0', 0}},
        CrunchCase{"10 ?A$;LEFT$(A$,1)",
                   {0x99, 'A', '$', ';', 0xC8, '(', 'A', '$', ',', '1', ')', 0}},
        CrunchCase{"10 REM PRINT \"X\"",
                   {0x8F, ' ', 'P', 'R', 'I', 'N', 'T', ' ', '"', 'X', '"', 0}},
        CrunchCase{"10 DATA PRINT,1:PRINT",
                   {0x83, ' ', 'P', 'R', 'I', 'N', 'T', ',', '1', ':', 0x99, 0}},
        CrunchCase{"10 X=ATN(1)*-2^3",
                   {'X', 0xB2, 0xC1, '(', '1', ')', 0xAC, 0xAB, '2', 0xAE, '3', 0}},
        CrunchCase{"10 GO TO 10", {0xCB, ' ', 0xA4, ' ', '1', '0', 0}},
        CrunchCase{"10 PRINT\"A\":INPUT#1,A", {0x99, '"', 'A', '"', ':', 0x84, '1', ',', 'A', 0}},
        CrunchCase{"10   PRINT  TAB(1)SPC(2)", {0x99, ' ', ' ', 0xA3, '1', ')', 0xA6, '2', ')', 0}},
        CrunchCase{"10 A=SGN(1)ORNOT PEEK(2)AND FRE(0)",
                   {'A', 0xB2, 0xB4, '(',  '1', ')',  0xB0, 0xA8, ' ', 0xC2,
                    '(', '2',  ')',  0xAF, ' ', 0xB8, '(',  '0',  ')', 0}},
        CrunchCase{"10 GETA$:CLR:LIST:RUN:NEW:CONT:END",
                   {0xA1, 'A', '$', ':', 0x9C, ':', 0x9B, ':', 0x8A, ':', 0xA2, ':', 0x9A, ':',
                    0x80, 0}}));

TEST(BasicPointers, ProgramPointersSitWhereTheC64KeepsThem) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  // The line has to be run, since typing it only stores it; the variables, the array and the
  // joined string come into being during RUN. The two simple variables are made in the order A,
  // B$, which the entry checks at the end depend on.
  ASSERT_TRUE(basic.type("10 A=1:B$=\"X\"+\"Y\":DIM C(4)\nRUN\n"));
  const auto& mem = basic.machine.mem;
  // Reads a pointer stored low byte first.
  auto word = [&](int address) { return mem[address] | mem[address + 1] << 8; };
  EXPECT_EQ(word(0x2B), kProgramStart);
  const int vartab = word(0x2D);
  EXPECT_EQ(word(0x2F), vartab + 14) << "two simple variables of 7 bytes";
  // The header takes 7 bytes: two for the name, two for the length, one for the number of
  // dimensions and two for the size of the one dimension. DIM C(4) has elements 0 to 4 at 5 bytes
  // each, so the array fills 7 + 25 = 32 bytes.
  EXPECT_EQ(word(0x31), word(0x2F) + 7 + 5 * 5) << "one array of five numbers";
  EXPECT_EQ(word(0x37), 0xA000);
  // Strings built at run time are stored downward from the top of memory at $A000, so the two
  // characters of XY bring this pointer to $9FFE.
  EXPECT_EQ(word(0x33), 0xA000 - 2) << "the string XY";
  EXPECT_EQ(mem[vartab], 'A');
  EXPECT_EQ(mem[vartab + 1], 0);
  // The exponent byte is kept with 128 added: 1 is 0.5 * 2^1, which gives 128 + 1 = $81.
  EXPECT_EQ(mem[vartab + 2], 0x81) << "1 as the C64 packs it";
  // The second entry starts 7 bytes after the first: two bytes of name and five of value.
  EXPECT_EQ(mem[vartab + 7], 'B');
  EXPECT_EQ(mem[vartab + 8], 0x80) << "a string variable's second byte has bit 7 set";
}

}  // namespace
}  // namespace tamo::test
