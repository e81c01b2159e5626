// Cycle counts of the exact processor: every addressing mode, the extra cycle of a page
// crossing where the chip takes it (indexed reads) and where it does not (stores and
// read-modify-writes), and branches not taken, taken, and taken onto another page.
#include "tests/exact/exact_case.h"

namespace tamo::test {
namespace {

using CycleTest = ExactTestWithParam<ExactCase>;

// Each case is one call of cpu.step(). Besides the cycle count and the PC, runCase fails a case
// that leaves a toolkit message or a pending report, so an opcode that merely halts the machine
// does not pass.
TEST_P(CycleTest, TakesTheChipsCycles) {
  runCase(GetParam());
}

// Pointers in page zero: $10 -> $2000, $12 -> $20FF; the stack holds $1233 for RTS and
// a status and $1234 for RTI; the IRQ/BRK vector points to $3000.
const std::vector<Cell> kPointers = {{0x10, 0x00}, {0x11, 0x20}, {0x12, 0xFF}, {0x13, 0x20}};
// RTS starts with SP at $FD and a pull raises SP before it reads, so the bytes come from $01FE and
// $01FF: $33 and $12 make $1233, and RTS goes on at $1234. The cell at $01FD is not pulled by it.
// The RTI case brings its own three cells and ends at $1233, because RTI adds nothing.
const std::vector<Cell> kReturn = {{0x01FD, 0x00}, {0x01FE, 0x33}, {0x01FF, 0x12}};
const std::vector<Cell> kVector = {{0xFFFE, 0x00}, {0xFFFF, 0x30}};

// For instructions that run on to the next one: pcAfter keeps its default, so a three-byte case at
// $1000 must end with PC at $1003. With onlyCyclesAndPc set, runCase returns before it compares
// registers and cells, which is why the loads here state no result. The default cells supply the
// pointers that the indirect modes need.
ExactCase cycles(std::string name, std::vector<uint8_t> code, int count, Registers in = {},
                 std::vector<Cell> cells = kPointers) {
  return {.name = std::move(name),
          .code = std::move(code),
          .in = in,
          .memoryIn = std::move(cells),
          .cycles = count,
          .onlyCyclesAndPc = true};
}

// For instructions that set PC themselves, so the target is stated. The cells default to none
// here, and a case that reads a pointer, a vector or the stack passes its own. `at` moves the
// code, which lets a branch start close to the end of a page.
ExactCase jump(std::string name, std::vector<uint8_t> code, int count, int32_t pcAfter,
               Registers in = {}, std::vector<Cell> cells = {}, int32_t at = kExactCodeAt) {
  return {.name = std::move(name),
          .code = std::move(code),
          .in = in,
          .memoryIn = std::move(cells),
          .cycles = count,
          .pcAfter = pcAfter,
          .at = at,
          .onlyCyclesAndPc = true};
}

// An index of 1 is enough for both outcomes: $2000 + 1 stays in page $20, while $20FF + 1 = $2100
// crosses. It also turns the operand $0F of the zp X indirect cases into the pointer at $10.
constexpr Registers kX1 = {.x = 1};
constexpr Registers kY1 = {.y = 1};
// With Z set BEQ branches and BNE does not, so one register set serves both the taken and the
// untaken cases.
constexpr Registers kZero = {.p = kZ};

// LDA $20FF,X with X = 1 reads $2100 and takes 4 + 1 = 5 cycles; STA takes 5 with or without the
// crossing. Through the pointer at $12, LDA indirect Y reaches $20FF + 1 = $2100 and takes 6
// instead of 5.
INSTANTIATE_TEST_SUITE_P(
    Modes, CycleTest,
    ::testing::Values(
        cycles("LDA immediate", {0xA9, 0x01}, 2), cycles("LDA zp", {0xA5, 0x10}, 3),
        cycles("LDA zp X", {0xB5, 0x10}, 4, kX1), cycles("LDX zp Y", {0xB6, 0x10}, 4, kY1),
        cycles("LDA abs", {0xAD, 0x00, 0x20}, 4),
        cycles("LDA abs X same page", {0xBD, 0x00, 0x20}, 4, kX1),
        cycles("LDA abs X page crossed", {0xBD, 0xFF, 0x20}, 5, kX1),
        cycles("LDA abs Y page crossed", {0xB9, 0x80, 0x20}, 5, {.y = 0x80}),
        cycles("LDA zp X indirect", {0xA1, 0x0F}, 6, kX1),
        cycles("LDA indirect Y same page", {0xB1, 0x10}, 5, kY1),
        cycles("LDA indirect Y page crossed", {0xB1, 0x12}, 6, kY1),
        cycles("STA zp", {0x85, 0x40}, 3), cycles("STA abs", {0x8D, 0x00, 0x20}, 4),
        cycles("STA abs X same page", {0x9D, 0x00, 0x20}, 5, kX1),
        cycles("STA abs X page crossed", {0x9D, 0xFF, 0x20}, 5, kX1),
        cycles("STA indirect Y", {0x91, 0x10}, 6, kY1),
        cycles("STA indirect Y page crossed", {0x91, 0x12}, 6, kY1),
        cycles("STA zp X indirect", {0x81, 0x0F}, 6, kX1), cycles("ASL A", {0x0A}, 2),
        cycles("ASL zp", {0x06, 0x40}, 5), cycles("ASL zp X", {0x16, 0x40}, 6, kX1),
        cycles("ASL abs", {0x0E, 0x00, 0x20}, 6),
        cycles("ASL abs X same page", {0x1E, 0x00, 0x20}, 7, kX1),
        cycles("INC abs X page crossed", {0xFE, 0xFF, 0x20}, 7, kX1), cycles("PHA", {0x48}, 3),
        cycles("PHP", {0x08}, 3), cycles("PLA", {0x68}, 4, {.sp = 0xFE}),
        cycles("PLP", {0x28}, 4, {.sp = 0xFE}), cycles("NOP", {0xEA}, 2), cycles("TAX", {0xAA}, 2),
        cycles("SED", {0xF8}, 2), cycles("CMP abs Y page crossed", {0xD9, 0xFF, 0x20}, 5, kY1),
        cycles("BIT zp", {0x24, 0x40}, 3), cycles("BIT abs", {0x2C, 0x00, 0x20}, 4),
        // Undocumented: the same rules by access pattern.
        cycles("SLO abs X no extra", {0x1F, 0xFF, 0x20}, 7, kX1),
        cycles("SLO abs Y", {0x1B, 0x00, 0x20}, 7, kY1),
        cycles("SLO zp X indirect", {0x03, 0x0F}, 8, kX1),
        cycles("SLO indirect Y", {0x13, 0x10}, 8, kY1), cycles("DCP zp", {0xC7, 0x40}, 5),
        cycles("ISC zp X", {0xF7, 0x40}, 6, kX1), cycles("RRA abs", {0x6F, 0x00, 0x20}, 6),
        cycles("LAX abs Y page crossed", {0xBF, 0xFF, 0x20}, 5, kY1),
        cycles("LAX indirect Y page crossed", {0xB3, 0x12}, 6, kY1),
        cycles("LAX zp X indirect", {0xA3, 0x0F}, 6, kX1), cycles("SAX zp", {0x87, 0x40}, 3),
        cycles("SAX zp Y", {0x97, 0x40}, 4, kY1), cycles("SAX abs", {0x8F, 0x00, 0x20}, 4),
        cycles("SAX zp X indirect", {0x83, 0x0F}, 6, kX1),
        cycles("LAS abs Y page crossed", {0xBB, 0xFF, 0x20}, 5, kY1),
        cycles("SHA indirect Y", {0x93, 0x10}, 6, kY1),
        cycles("SHA abs Y", {0x9F, 0x00, 0x20}, 5, kY1),
        cycles("SHX abs Y", {0x9E, 0x00, 0x20}, 5, kY1),
        cycles("SHY abs X", {0x9C, 0x00, 0x20}, 5, kX1),
        cycles("TAS abs Y", {0x9B, 0x00, 0x20}, 5, kY1), cycles("ANC immediate", {0x0B, 0x00}, 2),
        cycles("SBX immediate", {0xCB, 0x00}, 2), cycles("NOP implied 1A", {0x1A}, 2),
        cycles("NOP immediate 80", {0x80, 0x00}, 2), cycles("NOP zp 04", {0x04, 0x40}, 3),
        cycles("NOP zp X 14", {0x14, 0x40}, 4, kX1), cycles("NOP abs 0C", {0x0C, 0x00, 0x20}, 4),
        cycles("NOP abs X same page 1C", {0x1C, 0x00, 0x20}, 4, kX1),
        cycles("NOP abs X page crossed FC", {0xFC, 0xFF, 0x20}, 5, kX1)),
    exactCaseName);

// A branch counts its signed offset from the address after its two bytes, and that address also
// decides whether the page changes. From $10F0, $10F2 + $20 = $1112 is on another page and costs 4
// cycles; from $1080, $1082 + $7D = $10FF is still on the same page and costs 3. The offset $FC
// from $1000 gives $1002 - 4 = $0FFE, again 4 cycles.
INSTANTIATE_TEST_SUITE_P(
    ControlFlow, CycleTest,
    ::testing::Values(
        jump("JMP abs", {0x4C, 0x00, 0x20}, 3, 0x2000),
        jump("JMP indirect", {0x6C, 0x10, 0x00}, 5, 0x2000, {}, kPointers),
        jump("JSR", {0x20, 0x00, 0x20}, 6, 0x2000),
        jump("RTS", {0x60}, 6, 0x1234, {.sp = 0xFD}, kReturn),
        jump("RTI", {0x40}, 6, 0x1233, {.sp = 0xFC},
             {{0x01FD, 0x20}, {0x01FE, 0x33}, {0x01FF, 0x12}}),
        jump("BRK", {0x00, 0x00}, 7, 0x3000, {}, kVector),
        jump("BNE not taken", {0xD0, 0x10}, 2, kExactCodeAt + 2, kZero),
        jump("BEQ taken same page", {0xF0, 0x10}, 3, kExactCodeAt + 0x12, kZero),
        jump("BEQ taken forward onto the next page", {0xF0, 0x20}, 4, 0x1112, kZero, {}, 0x10F0),
        jump("BNE taken back onto the page before", {0xD0, 0xFC}, 4, 0x0FFE),
        jump("BCC taken to the last byte of its page", {0x90, 0x7D}, 3, 0x10FF, {}, {}, 0x1080),
        jump("BCS taken back within its page", {0xB0, 0xFE}, 3, 0x1000, {.p = kC})),
    exactCaseName);

}  // namespace
}  // namespace tamo::test
