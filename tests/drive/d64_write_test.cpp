/*
 * Saves programs into D64 images held in memory and checks the directory entry, the sector chain
 * and the free count, or, after a refusal, that the image bytes are the same as before. Tests
 * start from a freshly formatted disk or from a hand-built image. writeFile() is the call under
 * test, its last argument allowing an existing file to be replaced; catalogOf() and readBack()
 * then look at the result through the image's own reading code.
 */
#include <gtest/gtest.h>

#include "drive/d64_image.h"
#include "tests/support/d64_fixture.h"

namespace tamo::drive {
namespace {

using test::D64Fixture;
using test::petscii;
using test::programBytes;
using test::standardFixture;

D64Image blankDisk() {
  return D64Image::formatted(petscii("WORK"), petscii("W1"));
}

Catalog catalogOf(const D64Image& image) {
  Catalog catalog;
  EXPECT_TRUE(image.catalog(catalog).ok());
  return catalog;
}

// Goes through the directory, so a wrong entry shows up as well as a wrong chain. A name that is
// not there fails the test and gives empty bytes, which lets the caller go on.
std::vector<uint8_t> readBack(const D64Image& image, const std::string& name) {
  for (const FileEntry& file : catalogOf(image).files) {
    if (file.name == petscii(name)) {
      std::vector<uint8_t> bytes;
      EXPECT_TRUE(image.readFile(file, bytes).ok());
      return bytes;
    }
  }
  ADD_FAILURE() << name << " not in the directory";
  return {};
}

TEST(D64Write, SavedFilesReadBackWithTheirBlocksTakenFromTheFreeCount) {
  for (size_t size : {2, 3, 255, 256, 257, 508, 509, 5000, 40000}) {
    D64Image image = blankDisk();
    const uint32_t freeBefore = catalogOf(image).blocksFree;
    const auto program = programBytes(0x0801, size);
    ASSERT_TRUE(image.writeFile(petscii("PROG"), program, false).ok()) << size;
    const Catalog after = catalogOf(image);
    // A sector carries 254 bytes beside its link, and a started one counts in full: 508 bytes fill
    // two blocks exactly, 509 need a third.
    const uint16_t blocks = static_cast<uint16_t>(std::max<size_t>(1, (size + 253) / 254));
    ASSERT_EQ(after.files.size(), 1u);
    EXPECT_EQ(after.files[0].blocks, blocks) << size;
    EXPECT_EQ(after.files[0].typeByte, 0x82);
    EXPECT_EQ(after.blocksFree, freeBefore - blocks) << size;
    EXPECT_EQ(readBack(image, "PROG"), program) << size;
  }
}

TEST(D64Write, FirstBlockGoesNextToTheDirectoryTrack) {
  D64Image image = blankDisk();
  ASSERT_TRUE(image.writeFile(petscii("A"), programBytes(0x0801, 600), false).ok());
  const auto entry = image.sector(18, 1);
  EXPECT_EQ(entry[3], 17);
  const auto first = image.sector(entry[3], entry[4]);
  EXPECT_EQ(first[0], 17);  // the next block on the same track, ten sectors on
  // The step wraps at the 21 sectors of track 17: from sector 15 it would go to (15 + 10) % 21 =
  // 4.
  EXPECT_EQ(first[1], (entry[4] + 10) % 21);
}

TEST(D64Write, WritingIntoAHandMadeImageKeepsItsFiles) {
  std::vector<uint8_t> hello;
  std::string error;
  auto image = D64Image::fromBytes(standardFixture(&hello).bytes, error);
  ASSERT_TRUE(image);
  const auto program = programBytes(0xC000, 1000);
  ASSERT_TRUE(image->writeFile(petscii("NEW"), program, false).ok());
  EXPECT_EQ(readBack(*image, "HELLO"), hello);
  EXPECT_EQ(readBack(*image, "NEW"), program);
  EXPECT_EQ(catalogOf(*image).blocksFree, 661u - 4u);
}

TEST(D64Write, PlainSaveOfAnExistingNameFailsAndChangesNothing) {
  D64Image image = blankDisk();
  ASSERT_TRUE(image.writeFile(petscii("SAME"), programBytes(0x0801, 10), false).ok());
  // The whole image is compared later, so a block or an entry taken before the name was found to
  // exist would show.
  const std::vector<uint8_t> before = image.bytes();
  const DriveStatus status = image.writeFile(petscii("SAME"), programBytes(0x0801, 99), false);
  EXPECT_EQ(status.line(), "63,FILE EXISTS,00,00");
  EXPECT_EQ(image.bytes(), before);
}

TEST(D64Write, ReplacingFreesTheOldBlocksAndKeepsTheEntry) {
  D64Image image = blankDisk();
  ASSERT_TRUE(image.writeFile(petscii("SAME"), programBytes(0x0801, 3000), false).ok());
  ASSERT_TRUE(image.writeFile(petscii("OTHER"), programBytes(0x0801, 10), false).ok());
  const auto small = programBytes(0x1000, 100);
  ASSERT_TRUE(image.writeFile(petscii("SAME"), small, true).ok());
  const Catalog catalog = catalogOf(image);
  ASSERT_EQ(catalog.files.size(), 2u);
  EXPECT_EQ(catalog.files[0].name, petscii("SAME"));
  EXPECT_EQ(catalog.files[0].blocks, 1);
  // The first SAME took 12 blocks. Just two are in use now, one for each file, so the replace gave
  // all the old ones back.
  EXPECT_EQ(catalog.blocksFree, 664u - 2u);
  EXPECT_EQ(readBack(image, "SAME"), small);
}

TEST(D64Write, DirectoryGrowsOnTrack18WhenASectorFills) {
  D64Image image = blankDisk();
  for (int i = 0; i < 9; ++i) {
    const std::string name = "FILE" + std::to_string(i);
    ASSERT_TRUE(image.writeFile(petscii(name), programBytes(0x0801, 4), false).ok()) << name;
  }
  // Eight entries of 32 bytes fill 18/1, so the ninth file needs a new sector, linked from here.
  EXPECT_EQ(image.sector(18, 1)[0], 18);
  EXPECT_EQ(image.sector(18, 1)[1], 4);  // the 1541's directory interleave
  EXPECT_EQ(image.sector(18, 4)[0], 0);
  const Catalog catalog = catalogOf(image);
  ASSERT_EQ(catalog.files.size(), 9u);
  EXPECT_EQ(catalog.files[8].name, petscii("FILE8"));
  EXPECT_EQ(catalog.blocksFree, 664u - 9u);  // track 18 is not counted
}

TEST(D64Write, FullDiskOrFullDirectoryFailsAndChangesNothing) {
  D64Image image = blankDisk();
  ASSERT_TRUE(image.writeFile(petscii("BIG"), programBytes(0x0801, 600 * 254), false).ok());
  std::vector<uint8_t> before = image.bytes();
  // BIG left 664 - 600 = 64 blocks, one fewer than this file needs.
  DriveStatus status = image.writeFile(petscii("MORE"), programBytes(0x0801, 65 * 254), false);
  EXPECT_EQ(status.line(), "72,DISK FULL,00,00");
  EXPECT_EQ(image.bytes(), before);
  // A replace may use the blocks it frees, and no more.
  status = image.writeFile(petscii("BIG"), programBytes(0x0801, 665 * 254), true);
  EXPECT_EQ(status.line(), "72,DISK FULL,00,00");
  EXPECT_EQ(image.bytes(), before);
  // Fits only if BIG's own 600 blocks count as free during the replace, since 64 are left beside
  // them.
  ASSERT_TRUE(image.writeFile(petscii("BIG"), programBytes(0x0801, 664 * 254), true).ok());
  EXPECT_EQ(readBack(image, "BIG"), programBytes(0x0801, 664 * 254));
  ASSERT_TRUE(image.writeFile(petscii("BIG"), programBytes(0x0801, 600 * 254), true).ok());
  EXPECT_TRUE(image.writeFile(petscii("FITS"), programBytes(0x0801, 64 * 254), false).ok());
  EXPECT_EQ(catalogOf(image).blocksFree, 0u);

  D64Image many = blankDisk();
  int saved = 0;
  // Each file takes one block, so 520 are still free after 144 files: the directory runs out
  // first, not the data area. The limit of 200 just bounds the loop.
  for (; saved < 200; ++saved) {
    const std::string name = "F" + std::to_string(saved);
    if (!many.writeFile(petscii(name), programBytes(0x0801, 2), false).ok()) break;
  }
  EXPECT_EQ(saved, 144);  // 18 directory sectors of 8 entries
  before = many.bytes();
  EXPECT_EQ(many.writeFile(petscii("ONE MORE"), programBytes(0x0801, 2), false).code, 72);
  EXPECT_EQ(many.bytes(), before);
}

TEST(D64Write, LyingBamRefusesToWriteRatherThanOverwriteAFile) {
  D64Fixture disk = standardFixture();
  // A track's BAM entry is four bytes at 4 * track: the number of free sectors, then three bytes
  // of bits in which 1 means free.
  uint8_t* track17 = disk.sector(18, 0) + 4 * 17;
  track17[1] |= 0x01;  // 17/0 holds HELLO but is marked free
  // The count goes up with the bit, so the BAM entry agrees with itself and only HELLO's chain
  // shows that 17/0 is in use.
  ++track17[0];
  D64Fixture countOff = standardFixture();
  ++countOff.sector(18, 0)[4 * 5];  // track 5's count no longer matches its bits
  for (const D64Fixture* fixture : {&disk, &countOff}) {
    std::string error;
    auto image = D64Image::fromBytes(fixture->bytes, error);
    ASSERT_TRUE(image);
    const std::vector<uint8_t> before = image->bytes();
    EXPECT_EQ(image->writeFile(petscii("X"), programBytes(0x0801, 10), false).line(),
              "71,DIR ERROR,00,00");
    EXPECT_EQ(image->bytes(), before);
  }
}

// Chains that share a sector or run through the directory track: a replace would overwrite
// the other file or free directory sectors, so no write is made at all.
TEST(D64Write, CrossedChainsRefuseEveryWrite) {
  struct Crossing {
    const char* what;
    void (*apply)(D64Fixture&);
    const char* line;
  };
  const Crossing crossings[] = {
      {"HELLO runs into NOTES",
       [](D64Fixture& d) {
         // NOTES starts at 19/0, so both files now claim that sector, and the error names it.
         d.sector(17, 0)[0] = 19;
         d.sector(17, 0)[1] = 0;
       },
       "71,DIR ERROR,19,00"},
      {"NOTES starts inside HELLO", [](D64Fixture& d) { d.sector(18, 1)[32 + 3] = 17; },
       "71,DIR ERROR,17,00"},
      {"HELLO runs through the directory track",
       [](D64Fixture& d) {
         d.sector(17, 0)[0] = 18;
         d.sector(17, 0)[1] = 7;
         // HELLO now runs 17/0, 18/7, 17/10. Marking 18/7 used keeps the BAM in step with the
         // chain, so the refusal comes from the file crossing track 18 and not from a sector
         // wrongly marked free.
         d.markUsed(18, 7);
         d.sector(18, 7)[0] = 17;
         d.sector(18, 7)[1] = 10;
       },
       "71,DIR ERROR,18,07"},
  };
  for (const Crossing& crossing : crossings) {
    SCOPED_TRACE(crossing.what);
    D64Fixture disk = standardFixture();
    crossing.apply(disk);
    std::string error;
    auto image = D64Image::fromBytes(disk.bytes, error);
    ASSERT_TRUE(image);
    // One replace of a crossed file and one plain save under a new name, as both must be refused.
    // The @ is cut off below because writeFile() takes the replace flag as its own argument.
    for (const auto& [name, replace] : {std::pair{"@HELLO", true}, std::pair{"NEW", false}}) {
      const std::string plain = replace ? std::string(name + 1) : std::string(name);
      EXPECT_EQ(image->writeFile(petscii(plain), programBytes(0x0801, 600), replace).line(),
                crossing.line);
      EXPECT_EQ(image->bytes(), disk.bytes);
    }
  }
}

TEST(D64Write, NamesThatCannotBeSaved) {
  D64Image image = blankDisk();
  const std::vector<uint8_t> before = image.bytes();
  // A missing name gives code 34, while a pattern character in the name gives 33.
  EXPECT_EQ(image.writeFile({}, programBytes(0x0801, 4), false).code, 34);
  EXPECT_EQ(image.writeFile(petscii("A*"), programBytes(0x0801, 4), false).code, 33);
  EXPECT_EQ(image.writeFile(petscii("A?"), programBytes(0x0801, 4), false).code, 33);
  EXPECT_EQ(image.bytes(), before);
}

}  // namespace
}  // namespace tamo::drive
