/*
 * Runs small 6502 callers that reach LOAD and SAVE through their RAM vectors and checks that calls
 * for device 8 are served by the attached Drive. A test sets the KERNAL cells through load() or
 * save(), which hand over to call() to step the machine until the routine returns or arrives at
 * the ROM's own entry. Results are then read where a real caller finds them: carry, A, X, Y, the
 * status cell, memory and the recorded screen text.
 */
#include "common/kernal_files.h"

#include <gtest/gtest.h>

#include "drive/drive.h"
#include "tests/support/d64_fixture.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/temp_folder.h"

namespace tamo::drive {
namespace {

using test::petscii;
using test::placeCode;
using test::programBytes;

constexpr int32_t kCaller = 0xC000;  // JSR kLoadCall / kSaveCall; then a stop
constexpr int32_t kReturned = 0xC003;
constexpr int32_t kLoadCall = 0xC010;  // JMP ($0330)
constexpr int32_t kSaveCall = 0xC020;  // JMP ($0332)
constexpr int32_t kName = 0xC100;
constexpr int32_t kPrinted = 0xC300;  // CHROUT's stand-in records here
constexpr int32_t kPrintedCount = 0xC2F1;

// A machine with blank ROMs but the stock vectors, a CHROUT that records what it prints, and
// the KERNAL cells a caller of LOAD/SAVE sets.
class KernalFilesTest : public test::MachineTest {
 protected:
  KernalFilesTest() {
    // Two addresses, low byte first: $F4A5 for LOAD and, in the next vector, $F5ED for SAVE.
    placeCode(m, kernal::kLoadVector, {0xA5, 0xF4, 0xED, 0xF5});
    placeCode(m, kLoadCall, {0x6C, 0x30, 0x03});
    placeCode(m, kSaveCall, {0x6C, 0x32, 0x03});
    // CHROUT leads to a routine at $C200 that appends A to the record and hands X back unchanged.
    // The count is one byte and keeps growing over several calls until a test zeroes it.
    placeCode(m, 0xFFD2, {0x4C, 0x00, 0xC2});
    // STX $C2F0; LDX $C2F1; STA $C300,X; INC $C2F1; LDX $C2F0; RTS
    placeCode(m, 0xC200,
              {0x8E, 0xF0, 0xC2, 0xAE, 0xF1, 0xC2, 0x9D, 0x00, 0xC3, 0xEE, 0xF1, 0xC2, 0xAE, 0xF0,
               0xC2, 0x60});
    m.mem[kernal::kDevice] = 8;
    m.mem[kernal::kMessageMode] = 0x80;
    m.drive8 = &drive;
  }

  void name(const std::string& text) {
    placeCode(m, kName, petscii(text));
    m.mem[kernal::kNameLength] = static_cast<uint8_t>(text.size());
    m.mem[kernal::kNamePointer] = kName & 0xFF;
    m.mem[kernal::kNamePointer + 1] = kName >> 8;
  }

  void attachDisk() {
    folder.write("disk.d64", test::standardFixture(&hello).bytes);
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(drive.attach(folder.path() / "disk.d64", error)) << error;
  }

  // Calls LOAD as $FFD5 would: X/Y in $C3/$C4, A the verify flag.
  void load(const std::string& fileName, uint8_t secondary, uint16_t to, uint8_t verify = 0) {
    name(fileName);
    m.mem[kernal::kSecondaryAddress] = secondary;
    m.mem[kernal::kLoadStart] = to & 0xFF;
    m.mem[kernal::kLoadStart + 1] = to >> 8;
    m.Xreg = to & 0xFF;
    m.Yreg = to >> 8;
    call(kLoadCall, verify);
  }

  void save(const std::string& fileName, uint16_t from, uint16_t end) {
    name(fileName);
    m.mem[kernal::kSaveStart] = from & 0xFF;
    m.mem[kernal::kSaveStart + 1] = from >> 8;
    // The end is exclusive: $3000 to $3010 saves 16 bytes.
    m.mem[kernal::kEndAddress] = end & 0xFF;
    m.mem[kernal::kEndAddress + 1] = end >> 8;
    call(kSaveCall, 0);
  }

  void call(int32_t routine, uint8_t a) {
    placeCode(m, kCaller,
              {0x20, static_cast<uint8_t>(routine & 0xFF), static_cast<uint8_t>(routine >> 8)});
    m.PC = kCaller;
    m.Accumulator = a;
    // A served call has to be back at kReturned within the step that jumps through the vector,
    // because the loop stops as soon as it sees the PC at a ROM entry. The limit of 10 steps keeps
    // a lost PC from running on; the tests then notice that PC is not kReturned.
    for (int i = 0;
         i < 10 && m.PC != kReturned && m.PC != kernal::kLoadEntry && m.PC != kernal::kSaveEntry;
         ++i) {
      ASSERT_TRUE(m.step());
    }
  }

  std::string printed() const {
    return std::string(m.mem.begin() + kPrinted, m.mem.begin() + kPrinted + m.mem[kPrintedCount]);
  }
  uint16_t endAddress() const {
    return static_cast<uint16_t>(m.mem[kernal::kEndAddress] | m.mem[kernal::kEndAddress + 1] << 8);
  }

  test::TempFolder folder;
  Drive drive;
  std::vector<uint8_t> hello;
};

TEST_F(KernalFilesTest, LoadToTheCallersAddressReturnsTheEndAddress) {
  attachDisk();
  load("HELLO", 0, 0x2000);
  ASSERT_EQ(m.PC, kReturned);
  EXPECT_EQ(m.Cflag, 0);
  for (size_t i = 2; i < hello.size(); ++i) ASSERT_EQ(m.mem[0x2000 + i - 2], hello[i]) << i;
  // One past the last byte loaded; the file's two address bytes are not stored, hence the 2 taken
  // off.
  const uint16_t end = static_cast<uint16_t>(0x2000 + hello.size() - 2);
  EXPECT_EQ(m.Xreg, end & 0xFF);
  EXPECT_EQ(m.Yreg, end >> 8);
  EXPECT_EQ(endAddress(), end);
  EXPECT_EQ(m.mem[kernal::kStatus], 0x40);
  EXPECT_EQ(m.sp, 0xFF);
  EXPECT_EQ(printed(), "\rSEARCHING FOR HELLO\rLOADING");
}

TEST_F(KernalFilesTest, SecondaryAddressOneLoadsToTheFilesOwnAddress) {
  attachDisk();
  m.mem[kernal::kMessageMode] = 0;  // program mode: no messages
  load("HE*", 1, 0x2000);
  ASSERT_EQ(m.PC, kReturned);
  EXPECT_EQ(m.mem[0x0801], hello[2]);
  // The caller's address must be ignored when the secondary address is 1.
  EXPECT_EQ(m.mem[0x2000], 0);
  EXPECT_EQ(endAddress(), 0x0801 + hello.size() - 2);
  EXPECT_EQ(printed(), "");
}

TEST_F(KernalFilesTest, VerifyComparesWithoutWriting) {
  attachDisk();
  load("HELLO", 0, 0x2000);
  load("HELLO", 0, 0x2000, 1);
  EXPECT_EQ(m.mem[kernal::kStatus], 0x40);
  EXPECT_EQ(m.mem[kernal::kVerifyFlag], 1);
  // Spoils the sixth byte in memory, which is hello[7] because the file starts with two address
  // bytes. A mismatch adds 0x10 to the end-of-file bit 0x40, giving 0x50, and leaves carry clear:
  // the call itself did not fail.
  m.mem[0x2005] ^= 0xFF;
  load("HELLO", 0, 0x2000, 1);
  EXPECT_EQ(m.Cflag, 0);
  EXPECT_EQ(m.mem[kernal::kStatus], 0x50);
  EXPECT_EQ(m.mem[0x2005], hello[7] ^ 0xFF);
  EXPECT_NE(printed().find("VERIFYING"), std::string::npos);
}

TEST_F(KernalFilesTest, FailuresSetCarryAndTheKernalErrorCode) {
  struct Case {
    const char* what;
    bool attach;
    const char* fileName;
    uint8_t code;
    uint8_t status;
    const char* printedText;
  };
  // The codes are the KERNAL's: 4 file not found, 5 device not present, 8 missing file name. A
  // missing name is refused before the search is announced, so nothing is printed. The cases share
  // one machine, so each starts by detaching the disk and clearing the record.
  const Case cases[] = {
      {"missing file", true, "NOPE", 4, 0x42, "\rSEARCHING FOR NOPE"},
      {"not a PRG", true, "NOTES", 4, 0x42, "\rSEARCHING FOR NOTES\r64,FILE TYPE MISMATCH,00,00"},
      {"no name", true, "", 8, 0, ""},
      {"nothing attached", false, "HELLO", 5, 0x80, "\rSEARCHING FOR HELLO"},
  };
  for (const Case& c : cases) {
    drive.detach();
    if (c.attach) attachDisk();
    m.mem[kPrintedCount] = 0;
    m.mem[0x2000] = 0x55;
    load(c.fileName, 0, 0x2000);
    ASSERT_EQ(m.PC, kReturned) << c.what;
    EXPECT_EQ(m.Cflag, 1) << c.what;
    EXPECT_EQ(m.Accumulator, c.code) << c.what;
    EXPECT_EQ(m.mem[kernal::kStatus], c.status) << c.what;
    EXPECT_EQ(m.mem[0x2000], 0x55) << c.what;
    EXPECT_EQ(printed(), c.printedText) << c.what;
  }
  // With no drive object at all, the error matches that of an empty drive.
  m.drive8 = nullptr;
  m.mem[kPrintedCount] = 0;
  save("X", 0x2000, 0x2001);
  EXPECT_EQ(m.Cflag, 1);
  EXPECT_EQ(m.Accumulator, 5);
  EXPECT_EQ(m.mem[kernal::kStatus], 0x80);
  EXPECT_EQ(printed(), "");
}

TEST_F(KernalFilesTest, OtherDevicesAndHookedVectorsRunTheirOwnCode) {
  attachDisk();
  m.mem[kernal::kDevice] = 1;
  load("HELLO", 0, 0x2000);
  EXPECT_EQ(m.PC, kernal::kLoadEntry);  // the ROM's tape code
  EXPECT_EQ(m.mem[0x2000], 0);

  m.mem[kernal::kDevice] = 8;
  // Points LOAD alone at $C050. The device is 8 again, so A = 0x77 shows that a program's own hook
  // takes precedence over the drive.
  placeCode(m, kernal::kLoadVector, {0x50, 0xC0});
  placeCode(m, 0xC050, {0xA9, 0x77, 0x60});  // LDA #$77; RTS
  load("HELLO", 0, 0x2000);
  EXPECT_EQ(m.PC, kReturned);
  EXPECT_EQ(m.Accumulator, 0x77);
  EXPECT_EQ(m.mem[0x2000], 0);
}

TEST_F(KernalFilesTest, SaveWritesTheRangeAndReportsRefusals) {
  attachDisk();
  for (int i = 0; i < 16; ++i) m.mem[0x3000 + i] = static_cast<uint8_t>(0xA0 + i);
  save("DATA", 0x3000, 0x3010);
  ASSERT_EQ(m.PC, kReturned);
  EXPECT_EQ(m.Cflag, 0);
  EXPECT_EQ(printed(), "\rSAVING DATA");
  // A saved file starts with its load address, low byte first: $3000 becomes 00 30.
  std::vector<uint8_t> expected = {0x00, 0x30};
  for (int i = 0; i < 16; ++i) expected.push_back(static_cast<uint8_t>(0xA0 + i));
  EXPECT_EQ(drive.load(petscii("DATA")).bytes, expected);

  m.mem[kPrintedCount] = 0;
  save("DATA", 0x3000, 0x3004);
  EXPECT_EQ(printed(), "\rSAVING DATA\r63,FILE EXISTS,00,00");
  EXPECT_EQ(drive.load(petscii("DATA")).bytes, expected);
  save("@0:DATA", 0x3000, 0x3004);
  // Two address bytes and the four from $3000 to $3003 replace the earlier 18.
  EXPECT_EQ(drive.load(petscii("DATA")).bytes.size(), 6u);
}

TEST_F(KernalFilesTest, DirectoryLoadsAsABasicProgram) {
  attachDisk();
  load("$", 0, 0x0801);
  ASSERT_EQ(m.Cflag, 0);
  // The program starts with the header line: link at $0801, line number at $0803, text from $0805.
  EXPECT_EQ(m.mem[0x0801], 0x01);
  EXPECT_EQ(m.mem[0x0805], 0x12);  // the header line's reverse
  EXPECT_EQ(m.mem[0x0806], '"');
}

}  // namespace
}  // namespace tamo::drive
