/*
 * Checks the drive as a user meets it: attaching an image, a link or a single program from the
 * host, then loading and saving by name, and planning the lines that start a program. Each test
 * works in its own temporary folder and reads the host files back to see what a save really did. A
 * save has to reach the host file when it succeeds and leave that file alone when it is refused.
 * The autostart test attaches through planAutostart, which also fills in what to type at BASIC's
 * prompt and at the monitor's.
 */
#include "drive/drive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "drive/autostart.h"
#include "drive/d64_image.h"
#include "tests/support/d64_fixture.h"
#include "tests/support/temp_folder.h"

namespace tamo::drive {
namespace {

using test::petscii;
using test::programBytes;
using test::standardFixture;
using test::TempFolder;

namespace fs = std::filesystem;

TEST(Drive, AttachRefusesWrongSizesNamingFileAndSize) {
  TempFolder folder;
  folder.write("short.d64", std::vector<uint8_t>(1000));
  folder.write("long.d64", std::vector<uint8_t>(300000));
  Drive drive;
  // The message has to give the full path and the actual size, so the user can tell which file was
  // refused and why.
  for (const auto& [name, size] : {std::pair{"short.d64", "1000"}, {"long.d64", "300000"}}) {
    std::string error;
    EXPECT_FALSE(drive.attach(folder.path() / name, error));
    EXPECT_NE(error.find((folder.path() / name).string()), std::string::npos) << error;
    EXPECT_NE(error.find(size), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(drive.attach(folder.path() / "missing.d64", error));
  EXPECT_NE(error.find("missing.d64"), std::string::npos);
  // None of the failed attaches may leave a medium in the drive.
  EXPECT_FALSE(drive.present());
}

TEST(Drive, LoadsByNameAndPatternAndRefusesOtherTypes) {
  TempFolder folder;
  std::vector<uint8_t> hello;
  folder.write("disk.d64", standardFixture(&hello).bytes);
  Drive drive;
  std::string error;
  ASSERT_TRUE(drive.attach(folder.path() / "disk.d64", error)) << error;
  // The drive prefix and the wildcards lead to the same file here: HELLO is the first directory
  // entry, so "*" finds it as well.
  EXPECT_EQ(drive.load(petscii("HELLO")).bytes, hello);
  EXPECT_EQ(drive.load(petscii("0:HE*")).bytes, hello);
  EXPECT_EQ(drive.load(petscii("*")).bytes, hello);
  EXPECT_EQ(drive.load(petscii("?ELLO")).bytes, hello);
  // A name that exists with another type gives 64, and a name that matches nothing gives 62, so
  // the two cases stay distinct.
  EXPECT_EQ(drive.load(petscii("NOTES")).status.line(), "64,FILE TYPE MISMATCH,00,00");
  EXPECT_EQ(drive.load(petscii("NOPE")).status.line(), "62,FILE NOT FOUND,00,00");
  EXPECT_EQ(drive.load({}).status.code, 34);
  const LoadReply listing = drive.load(petscii("$"));
  ASSERT_TRUE(listing.status.ok());
  // "$" answers with the listing as a program, which starts with its load address $0401.
  EXPECT_EQ(listing.bytes[0], 0x01);
  EXPECT_EQ(listing.bytes[1], 0x04);
  EXPECT_EQ(drive.firstProgram(), petscii("HELLO"));
}

TEST(Drive, SaveReplacesTheImageFileOnlyWhenItSucceeds) {
  TempFolder folder;
  const fs::path file = folder.path() / "disk.d64";
  folder.write("disk.d64", standardFixture().bytes);
  Drive drive;
  std::string error;
  ASSERT_TRUE(drive.attach(file, error)) << error;

  const auto program = programBytes(0xC000, 700);
  ASSERT_TRUE(drive.save(petscii("SAVED"), program).ok());
  // An independent reading of the file on the host finds the program.
  std::string readError;
  auto reread = D64Image::fromBytes(test::readFile(file), readError);
  ASSERT_TRUE(reread);
  Catalog catalog;
  ASSERT_TRUE(reread->catalog(catalog).ok());
  // The new entry goes after HELLO and NOTES, so it is files[2] below.
  ASSERT_EQ(catalog.files.size(), 3u);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(reread->readFile(catalog.files[2], bytes).ok());
  EXPECT_EQ(bytes, program);
  // 700 bytes take three blocks: (700 + 253) / 254 = 3.
  EXPECT_EQ(catalog.blocksFree, 661u - 3u);

  const std::vector<uint8_t> before = test::readFile(file);
  EXPECT_EQ(drive.save(petscii("SAVED"), program).code, 63);
  // 700 blocks exceed the 658 that are left, so this fails for want of space and not because of
  // the name.
  EXPECT_EQ(drive.save(petscii("TOO BIG"), programBytes(0x0801, 700 * 254)).code, 72);
  EXPECT_EQ(test::readFile(file), before);
  // The "@" prefix asks for replacement; the same name without it was refused with 63 above.
  EXPECT_TRUE(drive.save(petscii("@0:SAVED"), programBytes(0xC000, 10)).ok());
  EXPECT_EQ(drive.load(petscii("SAVED")).bytes, programBytes(0xC000, 10));
}

// A link the user attached stands for the image it names: a SAVE changes that image, the link
// stays a link, and messages name what the user attached.
TEST(Drive, SaveThroughALinkChangesTheImageItNames) {
  TempFolder folder;
  fs::create_directory(folder.path() / "disks");
  const fs::path real = folder.path() / "disks" / "games.d64";
  test::writeFile(real, standardFixture().bytes);
  const fs::path link = folder.path() / "current.d64";
  // The target is resolved from the link's own folder, not from the working directory of the test.
  fs::create_symlink("disks/games.d64", link);  // relative to the link's folder
  Drive drive;
  std::string error;
  ASSERT_TRUE(drive.attach(link, error)) << error;
  EXPECT_EQ(drive.description(), link.string());

  const auto program = programBytes(0xC000, 300);
  ASSERT_TRUE(drive.save(petscii("SAVED"), program).ok());
  EXPECT_TRUE(fs::is_symlink(link));
  Drive reread;
  ASSERT_TRUE(reread.attach(real, error)) << error;
  EXPECT_EQ(reread.load(petscii("SAVED")).bytes, program);
  // Only the link and the disks folder may be there, so the save left no temporary file beside the
  // link.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);

  // The real image's own protection is what counts.
  fs::permissions(real, fs::perms::owner_read);
  // The folder itself stays writable, so the refusal has to come from the permissions of the image
  // and not from a failed write.
  const DriveStatus refused = drive.save(petscii("@0:SAVED"), programBytes(0x0801, 10));
  EXPECT_EQ(refused.line(), "26,WRITE PROTECT ON,00,00");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(reread.load(petscii("SAVED")).bytes, program);
}

TEST(Drive, ReadOnlyImageIsWriteProtectedAndUnchanged) {
  TempFolder folder;
  const fs::path file = folder.path() / "disk.d64";
  folder.write("disk.d64", standardFixture().bytes);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Drive drive;
  std::string error;
  ASSERT_TRUE(drive.attach(file, error)) << error;
  // The refusal has two parts: the drive's own message for the program, and hostError, which tells
  // the user which host file is read-only.
  const DriveStatus refused = drive.save(petscii("X"), programBytes(0x0801, 10));
  EXPECT_EQ(refused.line(), "26,WRITE PROTECT ON,00,00");
  EXPECT_EQ(refused.hostError, file.string() + " is read-only");
  EXPECT_EQ(test::readFile(file), standardFixture().bytes);
  // The refused file must not show up in the drive's own copy either.
  EXPECT_EQ(drive.load(petscii("X")).status.code, 62);
  // A single entry means no temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(Drive, EmptyDriveAndSingleProgram) {
  Drive drive;
  EXPECT_FALSE(drive.present());
  EXPECT_FALSE(drive.load(petscii("X")).status.ok());
  TempFolder folder;
  folder.write("my game.prg", programBytes(0xC000, 40));
  std::string error;
  ASSERT_TRUE(drive.attachProgram(folder.path() / "my game.prg", error)) << error;
  // The host name loses its extension and becomes upper-case PETSCII.
  EXPECT_EQ(drive.firstProgram(), petscii("MY GAME"));
  EXPECT_EQ(drive.load(petscii("*")).bytes, programBytes(0xC000, 40));
  // A single attached program is not a disk to write on, so a save answers as if it were
  // write-protected.
  EXPECT_EQ(drive.save(petscii("X"), programBytes(0x0801, 4)).code, 26);
  // One byte is too short even for the two-byte load address.
  folder.write("tiny.prg", {0x01});
  EXPECT_FALSE(drive.attachProgram(folder.path() / "tiny.prg", error));
  EXPECT_NE(error.find("tiny.prg"), std::string::npos);
  drive.detach();
  EXPECT_FALSE(drive.present());
}

// What a user types to start a program: at BASIC's prompt, or at the monitor's.
TEST(Autostart, PlansTheLinesAUserTypes) {
  TempFolder folder;
  // "10 SYS2061", a BASIC program without SYS, machine code at $C000.
  folder.write("sys.prg",
               {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x9E, '2', '0', '6', '1', 0, 0, 0, 0x60});
  // 0x99 is the token for PRINT and 0x9E in the file above is the one for SYS. The plan depends on
  // this difference.
  folder.write("list.prg", {0x01, 0x08, 0x09, 0x08, 0x0A, 0x00, 0x99, '1', 0, 0, 0});
  folder.write("code.prg", programBytes(0xC000, 10));
  struct Case {
    const char* file;
    const char* atBasic;
    const char* atMonitor;
  };
  // Files loading at $0801 are started with RUN, others with ",8,1" and SYS. In sys.prg the line
  // takes $0801 to $080A and the two end bytes $080B and $080C, so the code begins at $080D, which
  // is 2061. The monitor's G takes that address in hex. list.prg has no machine code address to go
  // to, so its monitor text is empty.
  const Case cases[] = {
      {"sys.prg", "LOAD\"*\",8\nRUN\n", "L \"*\"\nG 080D\n"},
      {"list.prg", "LOAD\"*\",8\nRUN\n", ""},
      {"code.prg", "LOAD\"*\",8,1\nSYS49152\n", "L \"*\"\nG C000\n"},
  };
  for (const Case& c : cases) {
    Drive drive;
    AutostartPlan plan;
    std::string error;
    ASSERT_TRUE(planAutostart(drive, folder.path() / c.file, plan, error)) << error;
    EXPECT_EQ(plan.atBasic, c.atBasic) << c.file;
    EXPECT_EQ(plan.atMonitor, c.atMonitor) << c.file;
    EXPECT_EQ(drive.description(), (folder.path() / c.file).string());
  }
  Drive drive;
  AutostartPlan plan;
  std::string error;
  // Planned again to look at the refusal, which explains the empty monitor text and names the
  // program without its extension.
  ASSERT_TRUE(planAutostart(drive, folder.path() / "list.prg", plan, error));
  EXPECT_EQ(plan.monitorRefusal,
            "LIST is a BASIC program: it starts from BASIC's READY. prompt, not from the monitor "
            "(the monitor's X goes back to BASIC)");

  // A disk whose first file is not a program starts the first program by its name.
  auto disk = D64Image::formatted(petscii("MIXED"), petscii("01"));
  ASSERT_TRUE(disk.writeFile(petscii("NOTES"), programBytes(0x1000, 5), false).ok());
  ASSERT_TRUE(disk.writeFile(petscii("GAME"), programBytes(0xC000, 5), false).ok());
  // The edit is made on a copy of the raw bytes. Tracks 1 to 17 hold 17 * 21 = 357 sectors, so
  // track 18 starts at 357 * 256, and another 256 bytes lead to its sector 1.
  std::vector<uint8_t> bytes = disk.bytes();
  // NOTES becomes a SEQ file: the type byte of the directory's first entry (18/1, offset 2).
  bytes[357 * kSectorSize + 256 + 2] = 0x81;
  folder.write("mixed.d64", bytes);
  // The same drive still holds list.prg, and the new plan has to put the disk in its place.
  ASSERT_TRUE(planAutostart(drive, folder.path() / "mixed.d64", plan, error)) << error;
  EXPECT_EQ(plan.atBasic, "LOAD\"GAME\",8,1\nSYS49152\n");
}

}  // namespace
}  // namespace tamo::drive
