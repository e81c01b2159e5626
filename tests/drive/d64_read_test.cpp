/*
 * Builds disk images in memory, some damaged on purpose, and checks how they are parsed,
 * catalogued, read and listed. The bytes go through D64Image::fromBytes, catalog() fills a Catalog
 * from the image, and that Catalog feeds both directoryListing() and, one entry at a time,
 * readFile(). So a test needs a good catalog before it can look at a file. The tests share no
 * state, and disk errors come back as a DriveStatus, compared by code or by its whole line.
 */
#include <gtest/gtest.h>

#include "drive/d64_image.h"
#include "drive/directory_listing.h"
#include "tests/support/d64_fixture.h"

namespace tamo::drive {
namespace {

using test::D64Fixture;
using test::petscii;
using test::standardFixture;

D64Image imageOf(const D64Fixture& disk) {
  std::string error;
  auto image = D64Image::fromBytes(disk.bytes, error);
  EXPECT_TRUE(image) << error;
  return *image;
}

// The size alone decides: these images are all zeros and still accepted. 35 tracks have 683
// sectors, so 683 * 256 = 174848, and one error byte a sector makes 175531; 40 tracks have 768
// sectors and 42 have 802.
TEST(D64Read, AcceptsTheSixImageSizesAndRefusesAnyOther) {
  const std::pair<size_t, int> accepted[] = {{174848, 35}, {175531, 35}, {196608, 40},
                                             {197376, 40}, {205312, 42}, {206114, 42}};
  for (const auto& [size, tracks] : accepted) {
    std::string error;
    const auto image = D64Image::fromBytes(std::vector<uint8_t>(size), error);
    ASSERT_TRUE(image) << size;
    EXPECT_EQ(image->tracks(), tracks) << size;
  }
  // Near misses by one byte make sure the sizes are matched exactly and not as a range. The
  // message has to hold the refused size.
  for (size_t size :
       {0, 256, 174847, 174849, 175530, 196607, 197377, 205311, 206113, 206115, 1000000}) {
    std::string error;
    EXPECT_FALSE(D64Image::fromBytes(std::vector<uint8_t>(size), error)) << size;
    EXPECT_NE(error.find(std::to_string(size)), std::string::npos) << error;
  }
}

TEST(D64Read, CatalogGivesHeaderFilesAndFreeBlocks) {
  const D64Image image = imageOf(standardFixture());
  Catalog catalog;
  ASSERT_TRUE(image.catalog(catalog).ok());
  EXPECT_EQ(unpaddedName(catalog.diskName), petscii("TEST DISK"));
  EXPECT_EQ(catalog.diskId, (std::vector<uint8_t>{'A', 'B', 0xA0, '2', 'A'}));
  ASSERT_EQ(catalog.files.size(), 2u);
  EXPECT_EQ(catalog.files[0].name, petscii("HELLO"));
  EXPECT_EQ(catalog.files[0].typeByte, 0x82);
  EXPECT_EQ(catalog.files[0].blocks, 2);
  EXPECT_TRUE(catalog.files[0].loadable());
  EXPECT_EQ(catalog.files[1].name, petscii("NOTES"));
  EXPECT_FALSE(catalog.files[1].loadable());
  // 683 sectors less the 19 of track 18 leave 664; HELLO takes two and NOTES one.
  EXPECT_EQ(catalog.blocksFree, 664u - 3u);
}

TEST(D64Read, FileIsItsSectorChainInOrder) {
  std::vector<uint8_t> hello;
  const D64Image image = imageOf(standardFixture(&hello));
  Catalog catalog;
  ASSERT_TRUE(image.catalog(catalog).ok());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(image.readFile(catalog.files[0], bytes).ok());
  EXPECT_EQ(bytes, hello);
}

// A file on the last tracks of a 40- or 42-track image, with and without error bytes (the
// error byte of its last sector says whether it reads). Track 43 is off every image.
TEST(D64Read, LongerImagesFollowLinksBeyondTrack35) {
  struct Case {
    size_t size;
    int lastTrack;
  };
  for (const Case c : {Case{196608, 40}, Case{197376, 40}, Case{205312, 42}, Case{206114, 42}}) {
    SCOPED_TRACE(c.size);
    D64Fixture disk(c.size);
    disk.bam("BIG", "40");
    disk.entry(1, 0, 0x82, "FAR", 38, 3, 2);
    // 300 bytes need two sectors, 254 in 38/3 and 46 in the second, so the read has to follow a
    // link to the last track.
    disk.chain({{38, 3}, {c.lastTrack, 16}}, std::vector<uint8_t>(300, 0x5A));
    const bool errorBytes = c.size % 256 != 0;
    const size_t errorByte = c.size / 257 * 256 + D64Fixture::offset(c.lastTrack, 16) / 256;
    if (errorBytes) disk.bytes[errorByte] = 5;
    const D64Image image = imageOf(disk);
    EXPECT_EQ(image.tracks(), c.lastTrack);
    Catalog catalog;
    ASSERT_TRUE(image.catalog(catalog).ok());
    std::vector<uint8_t> bytes;
    const DriveStatus read = image.readFile(catalog.files[0], bytes);
    if (errorBytes) {
      EXPECT_EQ(read.line(), "23,READ ERROR," + std::to_string(c.lastTrack) + ",16");
    } else {
      ASSERT_TRUE(read.ok()) << read.line();
      EXPECT_EQ(bytes, std::vector<uint8_t>(300, 0x5A));
    }
    // Only the track byte of the link changes and the sector byte stays 16, so the error names
    // sector 16 of a track that does not exist. The catalog entry read before still fits, as the
    // directory was not touched.
    disk.sector(38, 3)[0] = static_cast<uint8_t>(c.lastTrack + 1);
    EXPECT_EQ(imageOf(disk).readFile(catalog.files[0], bytes).line(),
              "66,ILLEGAL TRACK OR SECTOR," + std::to_string(c.lastTrack + 1) + ",16");
  }
}

// Damage that a hostile image may hold; each gives the drive's error, never a hang.
struct Damage {
  const char* what;
  void (*apply)(D64Fixture&);
  // True when the damage stops catalog() itself; otherwise the catalog must succeed and the code
  // comes from reading its first file.
  bool catalogFails;
  uint8_t code;
};

// Bytes 0 and 1 of a sector link to the next track and sector. In 18/1, byte 3 is the start track
// of the first file, HELLO, which runs from 17/0 to 17/10.
const Damage kDamages[] = {
    {"file link to track 36 of 35", [](D64Fixture& d) { d.sector(17, 0)[0] = 36; }, false, 66},
    {"file link to sector 21 of track 1",
     [](D64Fixture& d) {
       d.sector(17, 0)[0] = 1;
       d.sector(17, 0)[1] = 21;
     },
     false, 66},
    {"file starting on track 0", [](D64Fixture& d) { d.sector(18, 1)[3] = 0; }, false, 66},
    {"file chain looping on itself",
     [](D64Fixture& d) {
       // HELLO's second sector now points back to its first. Each link is legal by itself, so the
       // read ends only if the loop is noticed.
       d.sector(17, 10)[0] = 17;
       d.sector(17, 10)[1] = 0;
     },
     false, 66},
    {"directory linked to itself",
     [](D64Fixture& d) {
       d.sector(18, 1)[0] = 18;
       d.sector(18, 1)[1] = 1;
     },
     true, 71},
    {"directory linked outside the disk",
     [](D64Fixture& d) {
       d.sector(18, 1)[0] = 99;
       d.sector(18, 1)[1] = 0;
     },
     true, 66},
    {"BAM pointing to a sector beyond track 18", [](D64Fixture& d) { d.sector(18, 0)[1] = 19; },
     true, 66},
};

TEST(D64Read, DamagedImagesGiveDriveErrors) {
  for (const Damage& damage : kDamages) {
    D64Fixture disk = standardFixture();
    damage.apply(disk);
    const D64Image image = imageOf(disk);
    Catalog catalog;
    const DriveStatus listed = image.catalog(catalog);
    if (damage.catalogFails) {
      EXPECT_EQ(listed.code, damage.code) << damage.what << ": " << listed.line();
      continue;
    }
    ASSERT_TRUE(listed.ok()) << damage.what;
    std::vector<uint8_t> bytes;
    const DriveStatus read = image.readFile(catalog.files[0], bytes);
    EXPECT_EQ(read.code, damage.code) << damage.what << ": " << read.line();
  }
}

TEST(D64Read, ErrorByteMarksASectorUnreadable) {
  D64Fixture disk = standardFixture();
  disk.bytes.resize(175531, 1);
  // Track 17 follows 16 tracks of 21 sectors, so 17/10 is sector 16 * 21 + 10 = 346 counted from
  // 0. The other error bytes hold 1, which means no error.
  disk.bytes[174848 + D64Fixture::offset(17, 10) / 256] = 5;  // data block checksum error
  const D64Image image = imageOf(disk);
  Catalog catalog;
  ASSERT_TRUE(image.catalog(catalog).ok());
  std::vector<uint8_t> bytes;
  const DriveStatus status = image.readFile(catalog.files[0], bytes);
  EXPECT_EQ(status.line(), "23,READ ERROR,17,10");
}

TEST(D64Listing, IsTheBasicProgramTheDriveSends) {
  const D64Image image = imageOf(standardFixture());
  Catalog catalog;
  ASSERT_TRUE(image.catalog(catalog).ok());
  const std::vector<uint8_t> listing = directoryListing(catalog, {});

  std::vector<uint8_t> expected = {0x01, 0x04};
  auto line = [&](uint16_t number, const std::string& text) {
    // The link is a dummy but must not be zero, which would end the program. The line number
    // follows low byte first: 661 goes out as $95 $02.
    expected.insert(expected.end(), {0x01, 0x01, static_cast<uint8_t>(number & 0xFF),
                                     static_cast<uint8_t>(number >> 8)});
    expected.insert(expected.end(), text.begin(), text.end());
    expected.push_back(0);
  };
  // The name is padded to 16 characters with $A0, while the $A0 inside the disk ID comes out as a
  // plain space.
  line(0, "\x12\"TEST DISK\xA0\xA0\xA0\xA0\xA0\xA0\xA0\" AB 2A");
  line(2, "   \"HELLO\"            PRG ");
  line(1, "   \"NOTES\"            SEQ ");
  line(661, "BLOCKS FREE.             ");
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(listing, expected);
}

TEST(D64Listing, PatternKeepsMatchingFilesAndMarksShowOpenAndLocked) {
  D64Fixture disk = standardFixture();
  // Bit 7 of the type byte says the file was closed and bit 6 that it is locked: $02 is a PRG
  // without bit 7, $C1 a closed and locked SEQ.
  disk.sector(18, 1)[2] = 0x02;       // HELLO left open
  disk.sector(18, 1)[32 + 2] = 0xC1;  // NOTES locked
  const D64Image image = imageOf(disk);
  Catalog catalog;
  ASSERT_TRUE(image.catalog(catalog).ok());
  const std::vector<uint8_t> all = directoryListing(catalog, {});
  const std::string text(all.begin(), all.end());
  EXPECT_NE(text.find("\"HELLO\"           *PRG "), std::string::npos);
  EXPECT_NE(text.find("\"NOTES\"            SEQ<"), std::string::npos);
  const std::vector<uint8_t> some = directoryListing(catalog, petscii("N*"));
  const std::string filtered(some.begin(), some.end());
  EXPECT_EQ(filtered.find("HELLO"), std::string::npos);
  EXPECT_NE(filtered.find("NOTES"), std::string::npos);
}

}  // namespace
}  // namespace tamo::drive
