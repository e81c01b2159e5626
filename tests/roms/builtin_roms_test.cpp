// The built-in ROM images: sizes, fixed cells, the character set's layout, the opcodes
// in the code segments, and the export to a folder.
#include "roms/builtin_roms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/rom_images.h"
#include "core/machine.h"
#include "cpu/opcode_table.h"
#include "roms/rom_data.h"

namespace tamo::test {
namespace {

// A glyph is eight bytes, so a set of 2048 bytes holds 256 glyphs, one for each screen code.
constexpr size_t kGlyphBytes = 8;
constexpr size_t kSetBytes = 2048;

// Addresses from cell::kKernal up read the kernal, lower ones the BASIC image. An address below
// BASIC gives a negative offset, which becomes a huge index, so at() throws and the test fails
// instead of reading stray memory.
uint8_t romByte(uint16_t address) {
  const RomImages& roms = builtinRoms();
  if (address >= cell::kKernal) return roms.kernal[address - cell::kKernal];
  return roms.basic.at(address - cell::kBasic);
}

// Set 1, code 65 starts at 1 * 2048 + 65 * 8 = 2568. The result is a copy, so a caller may change
// it without touching the shared images.
std::vector<uint8_t> glyph(size_t set, size_t code) {
  const auto& chargen = builtinRoms().chargen;
  const auto first =
      chargen.begin() + static_cast<std::ptrdiff_t>(set * kSetBytes + code * kGlyphBytes);
  return std::vector<uint8_t>(first, first + kGlyphBytes);
}

TEST(BuiltinRoms, ImagesHaveTheSizesOfTheirRegions) {
  EXPECT_EQ(builtinRoms().kernal.size(), kKernalSize);
  EXPECT_EQ(builtinRoms().basic.size(), kBasicSize);
  EXPECT_EQ(builtinRoms().chargen.size(), kChargenSize);
}

TEST(BuiltinRoms, KernalHasItsEntryPointsAndAnUnknownRevision) {
  EXPECT_EQ(romByte(cell::kReset), 0x78);           // SEI
  EXPECT_EQ(romByte(cell::kFrameInterrupt), 0x48);  // PHA
  const uint8_t revision = romByte(cell::kRevision);
  EXPECT_NE(revision, 0x5C);
  EXPECT_NE(revision, 0x81);
  EXPECT_NE(revision, 0xB3);
}

// Every instruction in the code segments, whether a test runs it or not, belongs to the
// machine's original 115-entry table, and none is BRK or the program end.
TEST(BuiltinRoms, CodeSegmentsUseOnlyOpcodesOfTheOriginalTable) {
  // With no ranges the loop would check nothing and still pass.
  ASSERT_FALSE(rom_data::codeRanges().empty());
  for (const auto& range : rom_data::codeRanges()) {
    // Wider than 16 bits so that a range ending at $FFFF can step to $10000 and end the loop; a
    // uint16_t would wrap to 0.
    uint32_t address = range.first;
    while (address <= range.last) {
      const uint8_t opcode = romByte(static_cast<uint16_t>(address));
      const OpcodeInfo* info = opcodeInfo(opcode);
      // This must stop the test, because the lines below read the mnemonic and the length through
      // info.
      ASSERT_NE(info, nullptr) << range.segment << " $" << std::hex << address;
      ASSERT_LE(kDispatch[opcode].position, kOriginalTableSize)
          << range.segment << " $" << std::hex << address << ": " << info->mnemonic;
      ASSERT_NE(opcode, 0x00) << range.segment << " $" << std::hex << address;
      ASSERT_NE(opcode, 0x01) << range.segment << " $" << std::hex << address;
      address += info->bytes;
    }
    // The walk advances by whole instructions, so it must land exactly one past the last byte. For
    // a range $E000-$E004, lengths 3 and 2 end at $E005 and pass; 3 and 3 end at $E006 and fail.
    EXPECT_EQ(address, range.last + 1u) << range.segment << " ends inside an instruction";
  }
}

TEST(BuiltinRoms, ChargenSecondHalfOfEachSetIsTheReverseOfTheFirst) {
  for (size_t set = 0; set < 2; ++set) {
    for (size_t code = 0; code < 128; ++code) {
      auto reversed = glyph(set, code);
      // The complement is computed as an int, so the cast cuts it back to eight bits: 0x3C becomes
      // 0xC3.
      for (auto& bits : reversed) bits = static_cast<uint8_t>(~bits);
      EXPECT_EQ(glyph(set, code + 128), reversed) << "set " << set << " code " << code;
    }
  }
}

// As on the C64, the blank, the middle line across and the middle line down come twice
// (the blank at 96 is what Shift+Space prints); every other glyph is its own.
TEST(BuiltinRoms, ChargenGlyphsOfTheFirstSetAreDistinctAndSpaceIsEmpty) {
  EXPECT_EQ(glyph(0, 32), std::vector<uint8_t>(kGlyphBytes, 0));
  // The lower code comes first in each pair, since the loops below only form pairs with a < b. The
  // comparison works both ways: a listed pair must be equal and an unlisted one must differ.
  const std::vector<std::pair<size_t, size_t>> twice = {{32, 96}, {64, 67}, {66, 93}};
  for (size_t a = 0; a < 128; ++a) {
    for (size_t b = a + 1; b < 128; ++b) {
      const bool same = std::find(twice.begin(), twice.end(), std::pair{a, b}) != twice.end();
      EXPECT_EQ(glyph(0, a) == glyph(0, b), same) << a << " " << b;
    }
  }
}

TEST(BuiltinRoms, ChargenSecondSetHasLowerCaseLettersAndCapitalsAt65) {
  for (size_t letter = 1; letter <= 26; ++letter) {
    EXPECT_NE(glyph(1, letter), glyph(0, letter)) << letter;
    // For letter 1, code 65 of the second set must equal code 1 of the first.
    EXPECT_EQ(glyph(1, 64 + letter), glyph(0, letter)) << letter;
  }
  for (size_t code : {0u, 32u, 48u, 63u}) EXPECT_EQ(glyph(1, code), glyph(0, code)) << code;
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        std::filesystem::temp_directory_path() /
        ("tamo_rom_export_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder name can recur from one run to the next, so leftovers of an interrupted run are
    // cleared before the test starts with an empty folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  // GoogleTest calls this after a failed ASSERT in the test body too, so the folder goes either
  // way.
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
};

TEST_F(ExportTest, WritesTheThreeImagesThatLoadBackUnchanged) {
  std::string error;
  ASSERT_TRUE(exportRoms(folder, error)) << error;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives names in no fixed order. Comparing the whole sorted list also
  // catches an extra file.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"basic", "chargen", "kernal"}));
  const RomLoadResult loaded = readRomFolder(folder);
  ASSERT_TRUE(loaded.images) << loaded.error;
  EXPECT_EQ(loaded.images->kernal, builtinRoms().kernal);
  EXPECT_EQ(loaded.images->basic, builtinRoms().basic);
  EXPECT_EQ(loaded.images->chargen, builtinRoms().chargen);
}

TEST_F(ExportTest, ReplacesOlderFiles) {
  // The temporary stream closes at the end of this statement, so the three bytes are on disk
  // before the export. Appending to them would give kKernalSize + 3 and fail the size check.
  std::ofstream(folder / "kernal") << "old";
  std::string error;
  ASSERT_TRUE(exportRoms(folder, error)) << error;
  EXPECT_EQ(std::filesystem::file_size(folder / "kernal"), kKernalSize);
}

TEST_F(ExportTest, MissingFolderIsMadeOneLevelDeep) {
  // SetUp has made the parent, so only the last folder of the path is absent.
  const auto missing = folder / "new";
  std::string error;
  ASSERT_TRUE(exportRoms(missing, error)) << error;
  const RomLoadResult loaded = readRomFolder(missing);
  ASSERT_TRUE(loaded.images) << loaded.error;
  EXPECT_EQ(loaded.images->kernal, builtinRoms().kernal);
}

TEST_F(ExportTest, MissingParentFolderIsReportedByName) {
  const auto missing = folder / "not-there" / "new";
  std::string error;
  EXPECT_FALSE(exportRoms(missing, error));
  // The message must contain the whole requested path, down to "new".
  EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  // A refused export must not leave the absent parent behind.
  EXPECT_FALSE(std::filesystem::exists(folder / "not-there"));
}

}  // namespace
}  // namespace tamo::test
