/*
 * Checks how host keys and pasted text reach the emulated C64, and what the reset and RESTORE keys
 * do to it. Posted key events wait in Qt's queue until the window takes its events, so a test
 * posts, pumps and then looks at the machine. In the first model the result is read from the
 * KERNAL's keyboard buffer in memory, right after the pump. In the hardware model it is read from
 * the key matrix, where changes may also need frames to run.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include "tests/ui/window_fixture.h"

namespace tamo::test {
namespace {

// Copies out only as many bytes as the count cell gives, so whatever lies behind them in the
// buffer is not compared. An untouched buffer gives an empty vector.
std::vector<uint8_t> keyboardBuffer(const Machine& m) {
  const uint8_t count = m.mem[cell::kKeyCount];
  return {m.mem.begin() + cell::kKeyBuffer, m.mem.begin() + cell::kKeyBuffer + count};
}

// One host key press and the bytes it must leave in the buffer. An empty list means that the key
// types nothing.
struct KeyCase {
  // Becomes the test's name, so it has to be unique in the table and made of letters and digits.
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  // The text the host sends along with the key, in UTF-8. It can differ from what the key code
  // suggests, as it depends on the layout, on Caps Lock and on the modifiers.
  const char* text;
  std::vector<uint8_t> buffered;
};

class KeyTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, ReachesTheKeyboardBufferInThePump) {
  const KeyCase& c = GetParam();
  postKey(c.key, c.modifiers, QString::fromUtf8(c.text));
  // The count is still 0 here, which shows that posting only queues the event and that the byte
  // below comes from the pump.
  EXPECT_EQ(m.mem[cell::kKeyCount], 0) << "handled before the pump";
  window.pumpEvents();
  EXPECT_EQ(keyboardBuffer(m), c.buffered);
}

// The bytes are PETSCII. Shift often adds 128: A is 65 and 193, Return 13 and 141, Space 32 and
// 160, cursor down 17 and up 145. Caps Lock sends the text "A" without the Shift modifier and must
// still give 65. Where a host has separate keys for what the C64 does with Shift, both ways are
// listed: Insert and Shift+Delete both give 148, Down and Shift+Up both give 17.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(
        KeyCase{"SmallLetter", Qt::Key_A, Qt::NoModifier, "a", {65}},
        KeyCase{"ShiftedLetter", Qt::Key_A, Qt::ShiftModifier, "A", {193}},
        KeyCase{"CapsLockLetter", Qt::Key_A, Qt::NoModifier, "A", {65}},
        KeyCase{"ShiftedDigit", Qt::Key_Exclam, Qt::ShiftModifier, "!", {33}},
        KeyCase{"EuroSignHasNoKey", Qt::Key_E, Qt::AltModifier | Qt::ControlModifier, "\u20AC", {}},
        KeyCase{"Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", {13}},
        KeyCase{"EscapeIsRunStop", Qt::Key_Escape, Qt::NoModifier, "\x1b", {3}},
        KeyCase{"ShiftHomeIsClear", Qt::Key_Home, Qt::ShiftModifier, "", {147}},
        KeyCase{"InsertIsInst", Qt::Key_Insert, Qt::NoModifier, "", {148}},
        KeyCase{"ShiftDeleteIsInst", Qt::Key_Delete, Qt::ShiftModifier, "", {148}},
        KeyCase{"CtrlOneIsBlack", Qt::Key_1, Qt::ControlModifier, "1", {144}},
        KeyCase{"CtrlNineIsReverseOn", Qt::Key_9, Qt::ControlModifier, "", {18}},
        KeyCase{"AltEightIsGreyThree", Qt::Key_8, Qt::AltModifier, "8", {155}},
        KeyCase{"AltAIsCommodoreA", Qt::Key_A, Qt::AltModifier, "a", {176}},
        KeyCase{"AltWIsCommodoreWNotWarp", Qt::Key_W, Qt::AltModifier, "", {179}},
        KeyCase{"AltThenShiftSwitchesTheCharacterSet",
                Qt::Key_Shift,
                Qt::AltModifier | Qt::ShiftModifier,
                "",
                {14}},
        KeyCase{"ShiftThenAltSwitchesTheCharacterSet",
                Qt::Key_Alt,
                Qt::AltModifier | Qt::ShiftModifier,
                "",
                {14}},
        KeyCase{"AltAloneTypesNothing", Qt::Key_Alt, Qt::AltModifier, "", {}},
        KeyCase{"ShiftUpIsCursorDown", Qt::Key_Up, Qt::ShiftModifier, "", {17}},
        KeyCase{"CtrlLetterTypesNothing", Qt::Key_A, Qt::ControlModifier, "\x01", {}},
        KeyCase{"BackslashIsPound", Qt::Key_Backslash, Qt::NoModifier, "\\", {92}},
        KeyCase{"F7", Qt::Key_F7, Qt::NoModifier, "", {136}},
        KeyCase{"Digit", Qt::Key_1, Qt::NoModifier, "1", {49}},
        KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, "\r", {13}},
        KeyCase{"ShiftReturn", Qt::Key_Return, Qt::ShiftModifier, "\r", {141}},
        KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, " ", {32}},
        KeyCase{"ShiftSpace", Qt::Key_Space, Qt::ShiftModifier, " ", {160}},
        KeyCase{"ShiftF1IsF2", Qt::Key_F1, Qt::ShiftModifier, "", {137}},
        KeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", {20}},
        KeyCase{"CursorDown", Qt::Key_Down, Qt::NoModifier, "", {17}},
        KeyCase{"CursorUp", Qt::Key_Up, Qt::NoModifier, "", {145}},
        KeyCase{"CursorRight", Qt::Key_Right, Qt::KeypadModifier, "", {29}},
        KeyCase{"CursorLeft", Qt::Key_Left, Qt::NoModifier, "", {157}},
        KeyCase{"Home", Qt::Key_Home, Qt::NoModifier, "", {19}},
        KeyCase{"DeleteTypingDel", Qt::Key_Delete, Qt::NoModifier, "\x7f", {20}},
        KeyCase{"FunctionKey", Qt::Key_F1, Qt::NoModifier, "", {133}},
        KeyCase{"F9TypesNothing", Qt::Key_F9, Qt::NoModifier, "", {}},
        KeyCase{"ShiftAloneTypesNothing", Qt::Key_Shift, Qt::ShiftModifier, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

using KeyHandlerTest = WindowTest;

// Both letters are queued before the single pump, so it has to take more than one key and keep
// their order.
TEST_F(KeyHandlerTest, TwoKeysInOnePumpGoInOrder) {
  postText("HI");
  window.pumpEvents();
  EXPECT_EQ(keyboardBuffer(m), (std::vector<uint8_t>{'H', 'I'}));
}

TEST_F(KeyHandlerTest, KeysReachTheMachineWhateverHasTheFocus) {
  window.showCentred();
  window.activateWindow();
  auto* programCounter = control<QLineEdit>("Text6");
  // A line edit would normally keep a typed letter for itself, which makes it the hardest place
  // for a key to get past.
  programCounter->setFocus();
  window.pumpEvents();
  ASSERT_EQ(QApplication::focusWidget(), programCounter);

  // The one key has two effects: the machine gets PETSCII X, and the line edit gets the small x as
  // typed.
  postText("x");
  window.pumpEvents();
  EXPECT_EQ(keyboardBuffer(m), std::vector<uint8_t>{'X'});
  EXPECT_EQ(programCounter->text(), "x") << "the key is not consumed";
}

// The key combinations that paste; the outcome is the same for each, so the table holds no
// expected bytes.
struct PasteCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
};

class PasteTest : public WindowTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTest, TypesTheClipboardWithNewlinesAsReturn) {
  // Ten characters, just what the C64's ten-byte buffer holds. The newline must become 13, and the
  // small letters come out as the unshifted codes of G and O.
  QGuiApplication::clipboard()->setText("10 ?\n20 go");
  postKey(GetParam().key, GetParam().modifiers, "");
  window.pumpEvents();
  EXPECT_EQ(keyboardBuffer(m),
            (std::vector<uint8_t>{'1', '0', ' ', '?', 13, '2', '0', ' ', 'G', 'O'}));
}

INSTANTIATE_TEST_SUITE_P(Keys, PasteTest,
                         ::testing::Values(PasteCase{"CtrlV", Qt::Key_V, Qt::ControlModifier},
                                           PasteCase{"ShiftInsert", Qt::Key_Insert,
                                                     Qt::ShiftModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clipboard goes through the key map as `--type` does: back-quotes type nothing and
// never reset, CR LF is one Return, characters without a C64 key are dropped.
TEST_F(KeyHandlerTest, PasteNeverResetsAndDecodesTheText) {
  // A value that a reset would replace with $FCE2, so an unchanged PC proves that the back-quotes
  // in the text did not act as the reset key.
  m.PC = 0xC123;
  // In order: ? stays, the back-quotes vanish around x, CR LF gives one 13, the accented letter is
  // dropped and {CLR} gives 147. {FOO} is no known name, so just its braces are lost and the three
  // letters are typed.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("?`x`\r\n\u00e9{CLR}{FOO}"));
  postKey(Qt::Key_V, Qt::ControlModifier, "");
  window.pumpEvents();
  EXPECT_EQ(m.PC, 0xC123) << "the paste reset the processor";
  EXPECT_EQ(keyboardBuffer(m), (std::vector<uint8_t>{'?', 'X', 13, 147, 'F', 'O', 'O'}));
}

TEST_F(KeyHandlerTest, RestoreWhileEscapeIsDownHoldsRunStop) {
  // Escape has to come first, so that it counts as down when PageUp, the RESTORE key, is handled
  // in the same pump.
  postKey(Qt::Key_Escape, Qt::NoModifier, "\x1b");
  postKey(Qt::Key_PageUp, Qt::NoModifier, "");
  window.pumpEvents();
  EXPECT_EQ(m.PC, 0) << "the NMI went through the empty vector";
  // The row is active low: $7F has only bit 7 clear, which is how the KERNAL sees RUN/STOP held.
  EXPECT_EQ(m.mem[cell::kStopKeyRow], 0x7F);
  EXPECT_NE(m.stopHeldFrames, 0);
}

TEST_F(KeyHandlerTest, ResetKeyResetsTheProcessorOnly) {
  // Every register and flag starts with a value the reset must change, so that none passes by
  // being right already. The cycle count and the raster line are set too, but these must survive.
  m.PC = 0xC123;
  m.sp = 0x80;
  m.Accumulator = 1;
  m.Xreg = 2;
  m.Yreg = 3;
  m.Nflag = m.Vflag = m.Bflag = m.Dflag = m.Iflag = m.Zflag = m.Cflag = 1;
  m.cycles = 17;
  m.mem[cell::kRasterLine] = 42;

  postKey(Qt::Key_QuoteLeft, Qt::NoModifier, "`");
  window.pumpEvents();

  EXPECT_EQ(m.PC, 0xFCE2);
  EXPECT_EQ(m.sp, 0xFF);
  // An OR is 0 only if each part is 0, so one check covers three registers, and the next one all
  // seven flags.
  EXPECT_EQ(m.Accumulator | m.Xreg | m.Yreg, 0);
  EXPECT_EQ(m.Nflag | m.Vflag | m.Bflag | m.Dflag | m.Iflag | m.Zflag | m.Cflag, 0);
  EXPECT_EQ(m.LogicalFlag, 1);
  EXPECT_EQ(m.cycles, 17);
  EXPECT_EQ(m.mem[cell::kRasterLine], 42);
  // The key also types its own character: the reset doesn't keep 96 out of the buffer.
  EXPECT_EQ(keyboardBuffer(m), std::vector<uint8_t>{96});
}

TEST_F(KeyHandlerTest, ResetKeyRestartsAHaltedMachine) {
  m.PC = 0xC000;
  m.mem[0xC000] = 0x02;  // no handler
  // Must exist before the pass runs: the opcode brings up a modal message, and the pass can't go
  // on until it is answered.
  MessageBoxAnswerer answerer;
  m.runPass();
  ASSERT_EQ(m.runState, RunState::kHalted);

  postKey(Qt::Key_QuoteLeft, Qt::NoModifier, "`");
  window.waitForEvents();
  EXPECT_EQ(m.runState, RunState::kRunning);
  EXPECT_EQ(m.PC, 0xFCE2);
}

// Handled in the pump of a frame end, the reset clears the I flag, so the same frame end
// raises the frame interrupt with $FCE2 as the return address.
TEST_F(KeyHandlerTest, ResetKeyAtAFrameEndIsFollowedByTheFrameInterrupt) {
  m.PC = 0x2000;
  m.mem[0x2000] = 0xB8;  // CLV: 2 cycles
  // With the flag set the frame interrupt would be held off; it can come only because the reset
  // clears the flag first.
  m.Iflag = 1;
  // One cycle short of the end of the last line, so the two cycles of CLV cross it: the line wraps
  // to 0 and the frame ends in this very pass.
  m.cycles = kCyclesPerLine - 1;
  m.mem[cell::kRasterLine] = kLastLine;

  postKey(Qt::Key_QuoteLeft, Qt::NoModifier, "`");
  m.runPass();

  EXPECT_EQ(m.mem[cell::kRasterLine], 0);
  EXPECT_EQ(m.PC, cell::kFrameInterrupt);
  // The reset put the stack pointer at $FF, so the return address $FCE2 lies at the top of the
  // stack, high byte at $01FF and low byte at $01FE.
  EXPECT_EQ(m.mem[0x01FF], 0xFC);
  EXPECT_EQ(m.mem[0x01FE], 0xE2);
}

// In the hardware model a host key holds its C64 key in the matrix until the host lets go:
// nothing goes into the KERNAL's buffer. A shifted host character is the C64 key that gives
// it (Shift+2 on a US layout is @, a key of its own), and the release finds its press by the
// scan code though the modifiers changed the key code meanwhile. A key pressed while another
// is down waits until the KERNAL's scan has seen that one, which then leaves the matrix.
class HardwareKeyTest : public WindowTest {
 protected:
  HardwareKeyTest() : WindowTest(idleCode(), WindowOptions{.machine = MachineKind::kC64}) {}

  // Posts to the native window, as the window system's events come in. The scan code has to be the
  // same for a key's press and release, as it pairs them. Qt's queue takes ownership of the event,
  // hence the plain new.
  void postKeyEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                    const QString& text, quint32 scanCode, bool autoRepeat = false) {
    QCoreApplication::postEvent(window.windowHandle(), new QKeyEvent(type, key, modifiers, scanCode,
                                                                     0, 0, text, autoRepeat));
  }
  const c64::KeyboardMatrix& matrix() { return window.models().hardware()->keyboard(); }
};

TEST_F(HardwareKeyTest, HostKeysAreHeldInTheMatrixUntilLetGo) {
  // Places in the C64's 8 by 8 key matrix: @ and A have keys of their own there.
  const c64::MatrixKey at{5, 6}, a{1, 2};
  // Both presses come in one pump, so the second finds the first key not yet scanned and has to
  // wait its turn.
  postKeyEvent(QEvent::KeyPress, Qt::Key_At, Qt::ShiftModifier, "@", 11);
  postKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A", 38);
  window.pumpEvents();
  EXPECT_TRUE(matrix().held(at));
  EXPECT_FALSE(matrix().held(a)) << "in the matrix before the scan could see @";
  EXPECT_FALSE(matrix().held(c64::key::kLeftShift)) << "@ comes without Shift";
  EXPECT_EQ(window.models().hardware()->ram()[cell::kKeyCount], 0xFF);  // RAM as it came up

  postKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, "A", 38, true);  // a repeat
  // This is the release of @: Shift went up first, so the host now calls the key 2, and only scan
  // code 11 still ties it to its press.
  postKeyEvent(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier, "2", 11);
  window.pumpEvents();
  EXPECT_TRUE(matrix().held(at)) << "let go before the KERNAL's scan could see it";
  // Two frames are enough for the scan to have seen @, so its pending release takes effect. Shift
  // then goes down one frame ahead of A.
  window.models().runFrames(2);
  EXPECT_FALSE(matrix().held(at));
  EXPECT_TRUE(matrix().held(c64::key::kLeftShift));  // for the shifted A, which follows it
  EXPECT_FALSE(matrix().held(a)) << "a scan under way must not see A without its Shift";
  window.models().runFrames(1);
  EXPECT_TRUE(matrix().held(a));
  EXPECT_TRUE(matrix().held(c64::key::kLeftShift));
  // A has now been down long enough to be seen, so its release below works in the pump itself,
  // with no further frame.
  window.models().runFrames(2);
  postKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", 38);
  window.pumpEvents();
  EXPECT_FALSE(matrix().held(a));  // down for two frames already
  EXPECT_FALSE(matrix().held(c64::key::kLeftShift));
}

// Shift+Return let go at once stays down for the scan; P typed a frame later must not be
// held with that Return's Shift, which would make it Shift+P. It goes down alone.
TEST_F(HardwareKeyTest, AKeyTypedRightAfterShiftReturnComesWithoutTheShift) {
  const c64::MatrixKey p{5, 1};
  // Press and release arrive in the same pump, the shortest keystroke there can be; the key must
  // still go down long enough for the scan.
  postKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, "\r", 36);
  postKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::ShiftModifier, "\r", 36);
  window.pumpEvents();
  EXPECT_TRUE(matrix().held(c64::key::kLeftShift));  // Shift first, Return a frame later
  window.models().runFrames(1);
  EXPECT_TRUE(matrix().held(c64::key::kReturn));
  window.models().runFrames(1);
  postKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, "p", 33);
  postKeyEvent(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier, "p", 33);
  // Looks once in every frame, so that an overlap of P and Shift shows up whichever frame it falls
  // in; the frame number is printed on failure.
  for (int frame = 0; frame < 4; ++frame) {
    window.pumpEvents();
    EXPECT_FALSE(matrix().held(p) && matrix().held(c64::key::kLeftShift)) << frame;
    window.models().runFrames(1);
  }
  // By now the Return has left the matrix too, though its release came before it had even gone
  // down.
  EXPECT_FALSE(matrix().held(c64::key::kReturn));
}

TEST_F(HardwareKeyTest, RestoreHoldsTheNmiLineAndPasteTypesIntoTheMatrix) {
  c64::C64& model = *window.models().hardware();
  postKeyEvent(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier, "", 112);
  window.pumpEvents();
  // RESTORE is not in the key matrix: it acts on the NMI line, so it is looked for there.
  EXPECT_TRUE(model.interruptLines().nmiPending());
  postKeyEvent(QEvent::KeyRelease, Qt::Key_PageUp, Qt::NoModifier, "", 112);
  window.pumpEvents();

  QGuiApplication::clipboard()->setText("ab\n");
  postKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "", 55);
  window.pumpEvents();
  // Three keys wait, a, b and Return. No frame has run since the paste, so none has been typed
  // yet, and the KERNAL's count below is untouched.
  EXPECT_EQ(model.keysWaiting(), 3u);
  EXPECT_EQ(window.models().hardware()->ram()[cell::kKeyCount], 0xFF);  // RAM as it came up
}

}  // namespace
}  // namespace tamo::test
