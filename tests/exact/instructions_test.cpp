// Results and flags of the exact processor where it differs from the table processor:
// decimal arithmetic with the NMOS flags, the undocumented opcodes, the status byte as pushed
// and pulled, BRK and interrupt stack frames, JMP ($xxFF) and the jam.
#include "tests/exact/exact_case.h"

namespace tamo::test {
namespace {

using InstructionTest = ExactTestWithParam<ExactCase>;

// The body runs once for each row of the three tables below, on a newly built fixture each time,
// so no row sees registers or cells left by another. The rows are filled by position: name, code,
// registers before, cells before, registers after, cells after, cycles, then the PC after. A row
// that leaves the PC out expects the address right after its code, which is $1002 for two bytes at
// $1000; jumps, returns and BRK must give it.
TEST_P(InstructionTest, GivesTheChipsResultAndFlags) {
  // Expected values can be worked out by hand. ARR in decimal mode: $FF AND $FF rotated right with
  // C clear is $7F; the low digit gains 6 and becomes 5, the high digit gains 6 and becomes D,
  // which gives $D5 with C set. SHA crossing a page: $20F0 plus Y $20 is $2110, the stored value
  // is $FF AND $0F AND $21, or $01, and that value replaces the high byte, so the store lands at
  // $0110 and $2110 stays 0.
  runCase(GetParam());
}

// In SBC a set C means no borrow, so the subtractions that should take away just the operand start
// from this value. With C set, 10 minus 01 gives 09; with only D set, 46 minus 12 takes one more
// and gives 33. In ADC the same bit adds one.
constexpr uint8_t kDC = kD | kC;

// Decimal mode: A and C corrected; N, V and Z as the NMOS chip leaves them.
INSTANTIATE_TEST_SUITE_P(
    Decimal, InstructionTest,
    ::testing::Values(
        ExactCase{"ADC 09 plus 01 gives 10",
                  {0x69, 0x01},
                  {.a = 0x09, .p = kD},
                  {},
                  {.a = 0x10, .p = kD},
                  {},
                  2},
        // N and V come from $A5, the sum before the high digit's correction.
        ExactCase{"ADC 58 plus 46 plus carry gives 05 and carry",
                  {0x69, 0x46},
                  {.a = 0x58, .p = kDC},
                  {},
                  {.a = 0x05, .p = kDC | kN | kV},
                  {},
                  2},
        // Z comes from the binary sum $9A, N from the high digit before its correction.
        ExactCase{"ADC 99 plus 01 gives 00 with N and not Z",
                  {0x69, 0x01},
                  {.a = 0x99, .p = kD},
                  {},
                  {.a = 0x00, .p = kD | kN | kC},
                  {},
                  2},
        ExactCase{"ADC 79 plus 10 sets V",
                  {0x69, 0x10},
                  {.a = 0x79, .p = kD},
                  {},
                  {.a = 0x89, .p = kD | kN | kV},
                  {},
                  2},
        ExactCase{"SBC 10 minus 01 gives 09",
                  {0xE9, 0x01},
                  {.a = 0x10, .p = kDC},
                  {},
                  {.a = 0x09, .p = kDC},
                  {},
                  2},
        ExactCase{"SBC 00 minus 01 gives 99 and borrows",
                  {0xE9, 0x01},
                  {.a = 0x00, .p = kDC},
                  {},
                  {.a = 0x99, .p = kD | kN},
                  {},
                  2},
        ExactCase{"SBC 46 minus 12 minus borrow gives 33",
                  {0xE9, 0x12},
                  {.a = 0x46, .p = kD},
                  {},
                  {.a = 0x33, .p = kDC},
                  {},
                  2},
        // Digits above 9 are corrected as the chip's adder does, not rejected.
        ExactCase{"ADC 0F plus 01 gives 16",
                  {0x69, 0x01},
                  {.a = 0x0F, .p = kD},
                  {},
                  {.a = 0x16, .p = kD},
                  {},
                  2},
        ExactCase{"SBC 80 minus 01 gives 79 with V of the binary subtraction",
                  {0xE9, 0x01},
                  {.a = 0x80, .p = kDC},
                  {},
                  {.a = 0x79, .p = kDC | kV},
                  {},
                  2},
        ExactCase{"SBC EB immediate is SBC",
                  {0xEB, 0x01},
                  {.a = 0x10, .p = kC},
                  {},
                  {.a = 0x0F, .p = kC},
                  {},
                  2},
        ExactCase{"ADC binary with D clear", {0x69, 0x01}, {.a = 0x09}, {}, {.a = 0x0A}, {}, 2}),
    exactCaseName);

// The undocumented opcodes; operands in page zero at $40 unless the case says otherwise.
INSTANTIATE_TEST_SUITE_P(
    Undocumented, InstructionTest,
    ::testing::Values(
        ExactCase{"SLO shifts the cell and ORs it into A",
                  {0x07, 0x40},
                  {.a = 0x01},
                  {{0x40, 0x81}},
                  {.a = 0x03, .p = kC},
                  {{0x40, 0x02}},
                  5},
        ExactCase{"RLA rotates the cell and ANDs it into A",
                  {0x27, 0x40},
                  {.a = 0xFF, .p = kC},
                  {{0x40, 0x80}},
                  {.a = 0x01, .p = kC},
                  {{0x40, 0x01}},
                  5},
        ExactCase{"SRE shifts the cell right and EORs it into A",
                  {0x47, 0x40},
                  {.a = 0x01},
                  {{0x40, 0x03}},
                  {.a = 0x00, .p = kZ | kC},
                  {{0x40, 0x01}},
                  5},
        ExactCase{"RRA rotates the cell right and adds it with its carry",
                  {0x67, 0x40},
                  {.a = 0x10, .p = kC},
                  {{0x40, 0x02}},
                  {.a = 0x91, .p = kN},
                  {{0x40, 0x81}},
                  5},
        ExactCase{"RRA carry out of the rotate enters the add",
                  {0x67, 0x40},
                  {.a = 0xFF},
                  {{0x40, 0x01}},
                  {.a = 0x00, .p = kZ | kC},
                  {{0x40, 0x00}},
                  5},
        ExactCase{"RRA adds in decimal mode",
                  {0x67, 0x40},
                  {.a = 0x09, .p = kD},
                  {{0x40, 0x02}},
                  {.a = 0x10, .p = kD},
                  {{0x40, 0x01}},
                  5},
        ExactCase{"SAX stores A AND X and leaves the flags",
                  {0x87, 0x40},
                  {.a = 0xF0, .x = 0x3C, .p = kN | kZ},
                  {},
                  {},
                  {{0x40, 0x30}},
                  3},
        ExactCase{"LAX loads A and X",
                  {0xA7, 0x40},
                  {},
                  {{0x40, 0x80}},
                  {.a = 0x80, .x = 0x80, .p = kN},
                  {},
                  3},
        ExactCase{"LAX zp Y",
                  {0xB7, 0x3F},
                  {.y = 1},
                  {{0x40, 0x00}},
                  {.a = 0x00, .x = 0x00, .p = kZ},
                  {},
                  4},
        ExactCase{"DCP decrements and compares",
                  {0xC7, 0x40},
                  {.a = 0x40},
                  {{0x40, 0x41}},
                  {.p = kZ | kC},
                  {{0x40, 0x40}},
                  5},
        ExactCase{
            "DCP below A", {0xC7, 0x40}, {.a = 0x40}, {{0x40, 0x00}}, {.p = 0}, {{0x40, 0xFF}}, 5},
        ExactCase{"ISC increments and subtracts",
                  {0xE7, 0x40},
                  {.a = 0x20, .p = kC},
                  {{0x40, 0x0F}},
                  {.a = 0x10, .p = kC},
                  {{0x40, 0x10}},
                  5},
        ExactCase{
            "ANC copies N into C", {0x0B, 0x80}, {.a = 0xFF}, {}, {.a = 0x80, .p = kN | kC}, {}, 2},
        ExactCase{"ANC 2B clears C with N",
                  {0x2B, 0x7F},
                  {.a = 0xFF, .p = kC},
                  {},
                  {.a = 0x7F, .p = 0},
                  {},
                  2},
        ExactCase{"ALR ANDs then shifts right",
                  {0x4B, 0x03},
                  {.a = 0xFF},
                  {},
                  {.a = 0x01, .p = kC},
                  {},
                  2},
        ExactCase{"ARR rotates the carry in, C from bit 6",
                  {0x6B, 0xFF},
                  {.a = 0xFF, .p = kC},
                  {},
                  {.a = 0xFF, .p = kN | kC},
                  {},
                  2},
        ExactCase{"ARR V from bit 6 EOR bit 5",
                  {0x6B, 0xFF},
                  {.a = 0x40},
                  {},
                  {.a = 0x20, .p = kV},
                  {},
                  2},
        ExactCase{"ARR in decimal mode corrects both digits",
                  {0x6B, 0xFF},
                  {.a = 0xFF, .p = kD},
                  {},
                  {.a = 0xD5, .p = kDC},
                  {},
                  2},
        ExactCase{"SBX subtracts from A AND X",
                  {0xCB, 0x10},
                  {.a = 0xF0, .x = 0x3F},
                  {},
                  {.x = 0x20, .p = kC},
                  {},
                  2},
        ExactCase{"SBX borrow clears C and ignores D",
                  {0xCB, 0x10},
                  {.a = 0x0F, .x = 0xFF, .p = kD | kC},
                  {},
                  {.x = 0xFF, .p = kD | kN},
                  {},
                  2},
        ExactCase{"LAS ANDs the cell with SP into A X SP",
                  {0xBB, 0x00, 0x20},
                  {.sp = 0x3F},
                  {{0x2000, 0xF0}},
                  {.a = 0x30, .x = 0x30, .sp = 0x30, .p = 0},
                  {},
                  4},
        // The unstable ones: A is ORed with $EE first.
        ExactCase{"ANE", {0x8B, 0x0F}, {.a = 0x00, .x = 0xFF}, {}, {.a = 0x0E, .p = 0}, {}, 2},
        ExactCase{"LXA", {0xAB, 0x0F}, {.a = 0x00}, {}, {.a = 0x0E, .x = 0x0E, .p = 0}, {}, 2},
        // The stored value is the register AND (high byte of the base + 1).
        ExactCase{
            "SHA abs Y", {0x9F, 0x00, 0x20}, {.a = 0xFF, .x = 0xFF}, {}, {}, {{0x2000, 0x21}}, 5},
        ExactCase{"SHA abs Y crossing puts the value in the high byte",
                  {0x9F, 0xF0, 0x20},
                  {.a = 0xFF, .x = 0x0F, .y = 0x20},
                  {},
                  {},
                  {{0x0110, 0x01}, {0x2110, 0x00}},
                  5},
        ExactCase{"SHA indirect Y",
                  {0x93, 0x10},
                  {.a = 0xFF, .x = 0xFF},
                  {{0x10, 0x00}, {0x11, 0x20}},
                  {},
                  {{0x2000, 0x21}},
                  6},
        ExactCase{"SHX abs Y", {0x9E, 0x00, 0x20}, {.x = 0xFF}, {}, {}, {{0x2000, 0x21}}, 5},
        ExactCase{"SHY abs X", {0x9C, 0x00, 0x20}, {.y = 0xFF}, {}, {}, {{0x2000, 0x21}}, 5},
        ExactCase{"TAS sets SP to A AND X and stores it like SHA",
                  {0x9B, 0x00, 0x20},
                  {.a = 0xF3, .x = 0x3F},
                  {},
                  {.sp = 0x33},
                  {{0x2000, 0x21}},
                  5},
        ExactCase{"NOP zp reads and changes nothing",
                  {0x04, 0x40},
                  {.a = 0x12, .p = kN},
                  {{0x40, 0x00}},
                  {},
                  {{0x40, 0x00}},
                  3},
        ExactCase{"NOP abs X", {0x3C, 0x00, 0x20}, {.x = 1, .p = kZ}, {}, {}, {}, 4},
        ExactCase{"NOP immediate 89", {0x89, 0xFF}, {}, {}, {}, {}, 2}),
    exactCaseName);

// The status byte: bits 4 and 5 are set in what PHP pushes and ignored in what PLP and RTI
// pull; JSR, RTS and JMP ($xxFF).
INSTANTIATE_TEST_SUITE_P(
    StackAndJumps, InstructionTest,
    ::testing::Values(
        ExactCase{"PHP with no flag pushes 30", {0x08}, {}, {}, {.sp = 0xFE}, {{0x01FF, 0x30}}, 3},
        ExactCase{"PHP with every flag pushes FF",
                  {0x08},
                  {.p = kAllFlags & ~kB},
                  {},
                  {.sp = 0xFE},
                  {{0x01FF, 0xFF}},
                  3},
        ExactCase{"PLP of FF sets every flag but B",
                  {0x28},
                  {.sp = 0xFE},
                  {{0x01FF, 0xFF}},
                  {.sp = 0xFF, .p = kAllFlags & ~kB},
                  {},
                  4},
        ExactCase{"PLP of 10 leaves B as it was",
                  {0x28},
                  {.sp = 0xFE},
                  {{0x01FF, 0x10}},
                  {.sp = 0xFF, .p = 0},
                  {},
                  4},
        ExactCase{"RTI restores I from the stack",
                  {0x40},
                  {.sp = 0xFC},
                  {{0x01FD, 0x34}, {0x01FE, 0x00}, {0x01FF, 0x20}},
                  {.sp = 0xFF, .p = kI},
                  {},
                  6,
                  0x2000},
        ExactCase{"JSR pushes the address of its last byte",
                  {0x20, 0x00, 0x20},
                  {},
                  {},
                  {.sp = 0xFD},
                  {{0x01FF, 0x10}, {0x01FE, 0x02}},
                  6,
                  0x2000},
        ExactCase{"RTS adds one to the pulled address",
                  {0x60},
                  {.sp = 0xFD},
                  {{0x01FE, 0x02}, {0x01FF, 0x10}},
                  {.sp = 0xFF},
                  {},
                  6,
                  0x1003},
        ExactCase{"JMP indirect at a page end takes the high byte from the same page",
                  {0x6C, 0xFF, 0x20},
                  {},
                  {{0x20FF, 0x34}, {0x2000, 0x12}, {0x2100, 0x56}},
                  {},
                  {},
                  5,
                  0x1234},
        ExactCase{"BRK pushes PC plus 2 and the status with bit 4, sets I",
                  {0x00, 0xEA},
                  {.p = kC},
                  {{0xFFFE, 0x00}, {0xFFFF, 0x30}},
                  {.sp = 0xFC, .p = kC | kI},
                  {{0x01FF, 0x10}, {0x01FE, 0x02}, {0x01FD, 0x31}},
                  7,
                  0x3000},
        ExactCase{"BRK leaves the record's B flag alone",
                  {0x00, 0xEA},
                  {.p = kB | kI},
                  {},
                  {.sp = 0xFC},
                  {{0x01FD, 0x34}},
                  7,
                  0x0000}),
    exactCaseName);

// Calls the two entry methods directly instead of waiting for a machine to raise the interrupt.
// Both must leave the same stack frame and differ only in the vector they read, so one body serves
// for both.
TEST_F(ExactTest, InterruptsPushTheStatusWithBitFourClear) {
  struct Entry {
    const char* name;
    // A pointer to member is tied to the exact class type, so its template arguments must match
    // those of the fixture's cpu.
    int (Exact6510<BareMemory, Machine>::*enter)();
    // Address of the vector's low byte; the high byte is in the cell after it.
    uint16_t vector;
  };
  // Both rounds use the same machine, so whatever an entry changes has to be set again at the top
  // of the loop.
  for (const Entry& entry : {Entry{"IRQ", &Exact6510<BareMemory, Machine>::irq, 0xFFFE},
                             Entry{"NMI", &Exact6510<BareMemory, Machine>::nmi, 0xFFFA}}) {
    SCOPED_TRACE(entry.name);
    // The vector is stored low byte first: $47 and then $FE make the handler address $FE47.
    m.mem[entry.vector] = 0x47;
    m.mem[entry.vector + 1] = 0xFE;
    // The two bytes of this address differ, so a frame with high and low swapped would fail the
    // checks below.
    m.PC = 0xE5CD;
    setRegisters({.sp = 0xFF, .p = kN | kC | kB});

    // The parentheses are needed because a call binds tighter than the member pointer operator.
    // The return value is the cycle count of the entry, 7 as for BRK.
    EXPECT_EQ((cpu.*entry.enter)(), 7);

    // The high byte goes first, to the higher address, so that RTI can pull status, low byte and
    // high byte in that order. The pushed address is the PC itself, with nothing added, unlike
    // BRK, which pushes PC plus 2.
    EXPECT_EQ(m.mem[0x01FF], 0xE5);
    EXPECT_EQ(m.mem[0x01FE], 0xCD);
    // $80 for N, $20 for bit 5 and $01 for C add up to $A1. Pushing the B flag as it stands would
    // give $B1, and a handler that tests bit 4 would take the interrupt for a BRK.
    EXPECT_EQ(m.mem[0x01FD], 0xA1);  // N, bit 5 and C; bit 4 clear although B is set
    EXPECT_EQ(m.sp, 0xFC);
    EXPECT_EQ(m.Iflag, 1);
    EXPECT_EQ(m.PC, 0xFE47);
  }
}

// Reset reads its own vector at $FFFC, low byte first, and takes 7 cycles like an interrupt entry.
TEST_F(ExactTest, ResetTakesTheVectorSetsIAndLowersTheStack) {
  m.mem[0xFFFC] = 0x00;
  m.mem[0xFFFD] = 0x04;
  EXPECT_EQ(cpu.reset(), 7);
  EXPECT_EQ(m.PC, 0x0400);
  // The fixture's constructor left SP at $FF, so this is three lower, the same distance as an
  // interrupt entry moves it.
  EXPECT_EQ(m.sp, 0xFC);
  EXPECT_EQ(m.Iflag, 1);
}

// CLI, SEI and PLP change I after the chip has looked for an interrupt: the instruction
// after them still sees the old mask; RTI's new mask counts at once.
TEST_F(ExactTest, InterruptMaskChangesCountFromTheNextInstruction) {
  struct MaskCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t flags;
    bool maskedAfterIt;
  };
  const MaskCase cases[] = {
      {"CLI", {0x58, 0xEA}, kI, true},
      {"SEI", {0x78, 0xEA}, 0, false},
      {"PLP clearing I", {0x28, 0xEA}, kI, true},
      {"RTI clearing I", {0x40}, kI, false},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    placeCode(m, kExactCodeAt, c.code);
    // With SP at $FC the first pull reads $01FD. PLP takes only this byte; RTI goes on to $01FE
    // and $01FF for the address and, unlike RTS, does not add one to it. CLI and SEI never look at
    // these cells.
    m.mem[0x01FD] = 0x00;  // status with I clear for PLP and RTI
    m.mem[0x01FE] = 0x01;
    m.mem[0x01FF] = 0x10;  // RTI returns to $1001
    m.PC = kExactCodeAt;
    // Needed in every round, because PLP leaves SP at $FD and RTI leaves it at $FF; the next pull
    // would otherwise start at the wrong cell.
    setRegisters({.sp = 0xFC, .p = c.flags});

    cpu.step();
    EXPECT_EQ(cpu.irqMasked(), c.maskedAfterIt);
    cpu.step();
    // Comparing with the flag itself lets one line serve all rows: after the NOP, CLI must read as
    // open and SEI as masked. For RTI nothing changes, since its mask already counted.
    EXPECT_EQ(cpu.irqMasked(), m.Iflag == 1) << "one instruction later the flag counts";
  }
}

// The parameter is just the opcode byte: a jam has no result or cycle count to compare, so a full
// ExactCase would stay mostly empty.
class JamTest : public ExactTestWithParam<uint8_t> {};

// runCase cannot be used here, because it requires that no report is pending. Stepping the
// processor directly leaves the message in the machine's pendingReport, so that is where the test
// looks for it.
TEST_P(JamTest, StopsTheMachineOnItsOpcodeWithAMessage) {
  const uint8_t opcode = GetParam();
  // The byte after the opcode is a harmless NOP. The address must stay the same as the PC set
  // below and the one written out in the expected message.
  placeCode(m, 0x1234, {opcode, 0xEA});

  m.PC = 0x1234;
  EXPECT_TRUE(cpu.step().jammed);

  EXPECT_EQ(m.runState, RunState::kHalted);
  // The PC must not move past the opcode: $1235 here would mean that the fetch had advanced it,
  // and the message would name the wrong place.
  EXPECT_EQ(m.PC, 0x1234);
  // The message has 32 characters, 33 with the closing zero, so 40 is enough; a longer text would
  // be cut short by snprintf and the comparison would fail.
  char expected[40];
  std::snprintf(expected, sizeof expected, "Processor jammed by $%02X at $1234", opcode);
  // Must be an ASSERT, which leaves the test on failure: the next line dereferences the optional,
  // and doing that on an empty one is undefined.
  ASSERT_TRUE(m.pendingReport.has_value());
  EXPECT_EQ(*m.pendingReport, expected);
}

// All end in digit 2, with high digits 0 to 7, 9, B, D and F. The other four of that column do not
// jam: $A2 is LDX immediate, and $82, $C2 and $E2 are NOPs that skip an operand. No name function
// is given, so the tests are numbered from 0 to 11 in this order.
INSTANTIATE_TEST_SUITE_P(TheTwelve, JamTest,
                         ::testing::Values(0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92,
                                           0xB2, 0xD2, 0xF2));

}  // namespace
}  // namespace tamo::test
