// Start-up: reading the ROM folder, the load stage and the start stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "common/rom_images.h"
#include "tests/support/cpu_case.h"
#include "tests/support/temp_folder.h"

namespace tamo::test {
namespace {

// Checks the way from ROM files on disk to a machine ready to run. Folder tests write files of
// chosen sizes, call readRomFolder and expect either three exact images or an error that names the
// faulty file or folder. Load tests skip the disk and pass made-up images to load(), then read
// back memory, registers, flags and the caption. start() comes after load() and sets the reset
// address and the default settings. The images are byte patterns with different seeds, so one that
// lands in the wrong place shows up.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // i * 7 alone repeats every 256 bytes; adding i >> 8 makes neighbouring pages differ, so a page
  // copied to the wrong place is noticed. With seed 1, byte 0 is 1 and byte 256 is 2.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
  return bytes;
}

// True when `number` appears in `text` as a whole number, not as part of a longer one.
bool mentionsNumber(const std::string& text, size_t number) {
  // A plain search for 0, the size of an empty file, would be satisfied by the last digit of 10 or
  // the middle of 4096.
  const std::regex whole("(^|[^0-9])" + std::to_string(number) + "($|[^0-9])");
  return std::regex_search(text, whole);
}

// Negative, so that neither can be mistaken for a file size; 0 remains a real size, that of an
// empty file.
constexpr int kMissing = -1;
constexpr int kFolder = -2;

// Each case spoils one entry and gives the other two their right sizes, so the error can only be
// about faultyFile.
struct FolderCase {
  const char* name;
  int kernal, basic, chargen;  // file sizes, or kMissing, or kFolder
  const char* faultyFile;
  size_t expectedSize;
  int actualSize;  // to be named in the error; kMissing when there is none
};

std::ostream& operator<<(std::ostream& out, const FolderCase& c) {
  return out << c.name;
}

class RomFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(RomFolderTest, RefusesAndNamesTheFileItsSizeAndTheSizeExpected) {
  const FolderCase& c = GetParam();
  TempFolder folder;
  const auto make = [&](const char* name, int size) {
    if (size == kFolder) {
      std::filesystem::create_directory(folder.path() / name);
    } else if (size != kMissing) {
      folder.write(name, std::vector<uint8_t>(static_cast<size_t>(size), 0xEA));
    }
  };
  make("kernal", c.kernal);
  make("basic", c.basic);
  make("chargen", c.chargen);

  const RomLoadResult result = readRomFolder(folder.path());

  EXPECT_FALSE(result.images.has_value());
  // Digits in the random path could pass for a size and letters for a file name. Only the folder's
  // path is cut out, wherever it occurs, so the name of a file inside it stays in the text.
  std::string error = result.error;
  // The folder's own name is random; only the rest of the text is examined.
  for (size_t at; (at = error.find(folder.path().string())) != std::string::npos;) {
    error.erase(at, folder.path().string().size());
  }
  EXPECT_NE(error.find(c.faultyFile), std::string::npos) << result.error;
  EXPECT_TRUE(mentionsNumber(error, c.expectedSize)) << result.error;
  if (c.actualSize != kMissing) {
    EXPECT_TRUE(mentionsNumber(error, static_cast<size_t>(c.actualSize))) << result.error;
  }
}

// One byte short and one byte long show that the size must match exactly, not merely suffice. A
// folder in place of a file is refused too, with no actual size to name.
INSTANTIATE_TEST_SUITE_P(
    Faults, RomFolderTest,
    ::testing::Values(FolderCase{"KernalMissing", kMissing, 8192, 4096, "kernal", 8192, kMissing},
                      FolderCase{"BasicMissing", 8192, kMissing, 4096, "basic", 8192, kMissing},
                      FolderCase{"ChargenMissing", 8192, 8192, kMissing, "chargen", 4096, kMissing},
                      FolderCase{"KernalEmpty", 0, 8192, 4096, "kernal", 8192, 0},
                      FolderCase{"KernalOneShort", 8191, 8192, 4096, "kernal", 8192, 8191},
                      FolderCase{"BasicOneLong", 8192, 8193, 4096, "basic", 8192, 8193},
                      FolderCase{"ChargenOneShort", 8192, 8192, 4095, "chargen", 4096, 4095},
                      FolderCase{"ChargenOfKernalSize", 8192, 8192, 8192, "chargen", 4096, 8192},
                      FolderCase{"BasicIsAFolder", 8192, kFolder, 4096, "basic", 8192, kMissing}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(RomFolder, MissingFolderIsRefusedByName) {
  TempFolder parent;
  // A name inside a fresh temporary folder is certain not to exist.
  const auto absent = parent.path() / "no-such-roms";
  const RomLoadResult result = readRomFolder(absent);
  EXPECT_FALSE(result.images.has_value());
  EXPECT_NE(result.error.find("no-such-roms"), std::string::npos) << result.error;
}

TEST(RomFolder, ReadsTheThreeImagesByteForByte) {
  TempFolder folder;
  // The kernal and basic images have the same size, so only their different seeds would reveal the
  // two being swapped.
  const auto kernal = pattern(kKernalSize, 1), basic = pattern(kBasicSize, 2),
             chargen = pattern(kChargenSize, 3);
  folder.write("kernal", kernal);
  folder.write("basic", basic);
  folder.write("chargen", chargen);

  const RomLoadResult result = readRomFolder(folder.path());

  ASSERT_TRUE(result.images.has_value()) << result.error;
  EXPECT_EQ(result.images->kernal, kernal);
  EXPECT_EQ(result.images->basic, basic);
  EXPECT_EQ(result.images->chargen, chargen);
}

class LoadTest : public OwnedMachineTest {
 protected:
  RomImages distinctRoms() const {
    return RomImages{pattern(kKernalSize, 0x11), pattern(kBasicSize, 0x22),
                     pattern(kChargenSize, 0x33)};
  }
};

TEST_F(LoadTest, PutsTheImagesAtTheirRegionsAndPreparesTheCells) {
  const RomImages roms = distinctRoms();
  // Both cells get values that load() must replace, so the checks below cannot pass on what memory
  // happened to hold.
  m.mem[0x1900] = 0x77;  // cleared by the load
  m.mem[0x0318] = 0x00;

  m.load(roms);

  for (size_t i = 0; i < kKernalSize; ++i) ASSERT_EQ(m.mem[0xE000 + i], roms.kernal[i]) << i;
  for (size_t i = 0; i < kBasicSize; ++i) ASSERT_EQ(m.mem[0xA000 + i], roms.basic[i]) << i;
  for (size_t i = 0; i < kChargenSize; ++i) {
    // This cell lies inside the character image but is also the raster line, which load() sets to
    // 0, so it is checked separately.
    if (0xD000 + i == cell::kRasterLine) continue;
    ASSERT_EQ(m.mem[0xD000 + i], roms.chargen[i]) << i;
  }
  // The character copy is taken before $D012 is cleared.
  for (size_t i = 0; i < kChargenSize; ++i) ASSERT_EQ(m.mem[0x0800 + i], roms.chargen[i]) << i;
  EXPECT_TRUE(std::equal(m.characterImage.begin(), m.characterImage.end(), roms.chargen.begin()))
      << "the glyphs drawn are the loaded image";
  // The character copy fills $0800 to $17FF, so $1800 is the first cell behind it.
  EXPECT_EQ(m.mem[0x1800], 0);
  EXPECT_EQ(m.mem[0x1900], 0);
  EXPECT_EQ(m.mem[cell::kRasterLine], 0);
  // An address stored low byte first: $FE47.
  EXPECT_EQ(m.mem[0x0318], 0x47);
  EXPECT_EQ(m.mem[0x0319], 0xFE);
  EXPECT_EQ(std::vector<uint8_t>(m.mem.begin() + 0xC000, m.mem.begin() + 0xC006),
            (std::vector<uint8_t>{0xA9, 0x70, 0x69, 0x90, 0x00, 0x00}));
  EXPECT_EQ(m.sp, 0xFF);
  EXPECT_EQ(m.LogicalFlag, 1);
  EXPECT_EQ(flagsOf(m), 0);
  EXPECT_EQ(m.cycles, 0);
  EXPECT_EQ(m.frameskip, 0);
  EXPECT_EQ(toolkit.foreColours, std::vector<ToolkitColour>{0xFFFFFF});
}

TEST_F(LoadTest, ProcessorStoresLeaveTheLoadedImagesAsTheyAre) {
  const RomImages roms = distinctRoms();
  m.load(roms);
  // Three STA instructions, to the first cell of the kernal, basic and character images in turn.
  placeCode(m, kCodeAt, {0x8D, 0x00, 0xE0, 0x8D, 0x00, 0xA0, 0x8D, 0x00, 0xD0});
  m.PC = kCodeAt;
  // The first kernal byte is $11, so A holds $EE. That also differs from the first basic byte,
  // $22, and the first character byte, $33, so a store that got through would show in any of the
  // three.
  m.Accumulator = static_cast<uint8_t>(~roms.kernal[0]);
  m.step();
  m.step();
  m.step();
  EXPECT_EQ(m.mem[0xE000], roms.kernal[0]);
  EXPECT_EQ(m.mem[0xA000], roms.basic[0]);
  EXPECT_EQ(m.mem[0xD000], m.Accumulator) << "the character image area takes stores";
}

TEST_F(LoadTest, TestProgramAddsThenMeetsBrk) {
  m.load(distinctRoms());
  m.PC = cell::kTestProgram;
  // The passes run LDA #$70, ADC #$90 and BRK. The sum is $100, which leaves 0 in A and sets carry
  // and zero. The second BRK, at $C005, has not run yet, hence the single message.
  for (int pass = 0; pass < 3; ++pass) m.runPass();
  EXPECT_EQ(m.Accumulator, 0x00);
  EXPECT_EQ(m.Cflag, 1);
  EXPECT_EQ(m.Zflag, 1);
  EXPECT_EQ(m.PC, 0xC005);
  EXPECT_EQ(toolkit.messages, std::vector<std::string>{"BRK instruction intercepted at C004"});
}

struct CaptionCase {
  uint8_t revision;
  const char* caption;
};

// LoadTest takes no parameter, so the parameter interface is added beside it instead of using
// TestWithParam, which would bring in a second test base.
class CaptionTest : public LoadTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionTest, RevisionByteChoosesTheCaption) {
  RomImages roms = distinctRoms();
  // kRevision is an address in memory, so the start of the kernal region is taken off to get the
  // index into the image.
  roms.kernal[cell::kRevision - cell::kKernal] = GetParam().revision;
  m.load(roms);
  EXPECT_EQ(m.caption, GetParam().caption);
  EXPECT_EQ(toolkit.captions, std::vector<std::string>{GetParam().caption});
}

// $5D, one above a known revision, shows that the byte is matched exactly and not by range.
// Captions are compared whole, including the space at the end.
INSTANTIATE_TEST_SUITE_P(Revisions, CaptionTest,
                         ::testing::Values(CaptionCase{0x5C, "Tamo Emu, Rom Revision 2 "},
                                           CaptionCase{0x81, "Tamo Emu, Rom Revision 3 "},
                                           CaptionCase{0xB3, "Tamo Emu, Rom Revision SX64 "},
                                           CaptionCase{0x00, "Tamo Emu, Rom Revision Unkown "},
                                           CaptionCase{0x5D, "Tamo Emu, Rom Revision Unkown "},
                                           CaptionCase{0xFF, "Tamo Emu, Rom Revision Unkown "}),
                         [](const ::testing::TestParamInfo<CaptionCase>& info) {
                           // Test names may hold only letters, digits and underscores, which rules
                           // out the caption; $5C gives revision92.
                           return "revision" + std::to_string(info.param.revision);
                         });

TEST_F(LoadTest, StartPointsAtTheResetCodeWithTheDefaultSettings) {
  m.load(distinctRoms());
  // Both settings are moved off their defaults after load(), so the values checked below must come
  // from start().
  m.deb = kTrue;
  m.skiplevel = 0;
  m.start();
  EXPECT_EQ(m.PC, 0xFCE2);
  EXPECT_EQ(m.deb, kFalse);
  EXPECT_EQ(m.skiplevel, 3);
  // With the count at 0 the first frame end presents a picture, whatever the skip level.
  EXPECT_EQ(m.frameskip, 0);
  EXPECT_EQ(m.cycles, 0);
  EXPECT_EQ(m.sp, 0xFF);
  EXPECT_EQ(flagsOf(m), 0);
  EXPECT_EQ(m.cpustat, 0);
  EXPECT_EQ(m.mem[cell::kRasterLine], 0);
  EXPECT_EQ(m.runState, RunState::kRunning);
}

}  // namespace
}  // namespace tamo::test
