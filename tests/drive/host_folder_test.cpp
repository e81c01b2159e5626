/*
 * Checks that a host folder can act as a disk: names given as raw PETSCII bytes map to host file
 * names and back, and programs are saved, listed and loaded with a disk drive's status lines. The
 * mapping tests call hostFileName and petsciiNameOf directly, others drive a HostFolder, and those
 * needing patterns, "@0:" or "$" go through a Drive attached to the folder. Tests that touch the
 * file system make a fresh TempFolder, so they share no state and can run in any order.
 */
#include "drive/host_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "drive/directory_listing.h"
#include "drive/drive.h"
#include "tests/support/d64_fixture.h"
#include "tests/support/temp_folder.h"

namespace tamo::drive {
namespace {

using test::petscii;
using test::programBytes;
using test::TempFolder;

namespace fs = std::filesystem;

// Names a program may give that try to leave the folder or upset the file system.
const std::vector<std::vector<uint8_t>> kHostileNames = {
    petscii("../ESCAPE"), petscii("/ETC/PASSWD"), petscii(".."),      petscii("."), petscii("A/B"),
    petscii("\\WIN"),     petscii(".HIDDEN"),     {'A', 0, 'B'},      {0x0D, 0x0A}, {0x1B, '['},
    petscii("C:\\X"),     petscii("%2F"),         {0xFF, 0x80, 0x9F}, petscii("*"), petscii(" "),
};

// Accepts only printable ASCII on a single path level. Refusing a leading dot rules out hidden
// files as well as "." and "..": ".prg" fails, while "%2E..prg" passes.
bool safeHostName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u >= 0x7F) return false;
  }
  return true;
}

TEST(HostFolder, NameMappingStaysInsideTheFolderAndRoundTrips) {
  for (const auto& name : kHostileNames) {
    const std::string host = hostFileName(name);
    EXPECT_TRUE(safeHostName(host)) << host;
    EXPECT_EQ(fs::path(host).filename().string(), host);
    EXPECT_EQ(petsciiNameOf(host), name) << host;
  }
  // The byte is doubled because its place matters: a dot is escaped at the start of a name but
  // kept after that, so one pass covers both positions.
  for (int c = 0; c < 256; ++c) {
    const std::vector<uint8_t> name = {static_cast<uint8_t>(c), static_cast<uint8_t>(c)};
    const std::string host = hostFileName(name);
    EXPECT_TRUE(safeHostName(host)) << c;
    EXPECT_EQ(petsciiNameOf(host), name) << c;
  }
}

// Unshifted PETSCII letters become lower case and shifted ones upper case: 0x49 gives 'i', 0xC8
// gives 'H'. A byte unfit for a host name becomes '%' and two upper-case hex digits, so '/' turns
// into %2F.
TEST(HostFolder, MappingSpellsLettersAsAUserReadsThem) {
  EXPECT_EQ(hostFileName(petscii("HELLO 2")), "hello 2.prg");
  EXPECT_EQ(hostFileName(std::vector<uint8_t>{0xC8, 0x49}), "Hi.prg");
  EXPECT_EQ(hostFileName(petscii("A/B")), "a%2Fb.prg");
  EXPECT_EQ(hostFileName(petscii("..")), "%2E..prg");
  EXPECT_EQ(petsciiNameOf("game.PRG"), petscii("GAME"));
  // Refused in turn: a foreign suffix, an empty name, lower-case hex, a cut-off escape, an escape
  // for a letter that needs none, a non-ASCII letter, and 17 characters where a disk name holds
  // 16. If "%41.prg" were accepted, it and "a.prg" would both claim the name 'A'.
  for (const char* notOurs :
       {"game.txt", ".prg", "a%2f.prg", "a%4.prg", "%41.prg", "ä.prg", "seventeen chars x.prg"}) {
    EXPECT_FALSE(petsciiNameOf(notOurs)) << notOurs;
  }
}

TEST(HostFolder, HostileNamesAreSavedAsFilesDirectlyInTheFolder) {
  TempFolder outer;
  // The medium sits one level below the temporary folder, so a name that climbs out with "../"
  // lands in outer, where the recursive walk below still finds it.
  const fs::path folder = outer.path() / "disk";
  fs::create_directory(folder);
  HostFolder medium(folder);
  size_t written = 0;
  for (const auto& name : kHostileNames) {
    // Replacing is off, so two names that mapped to one host file would lower the count: the
    // second would be refused as existing.
    if (medium.writeFile(name, programBytes(0x0801, 8), false).ok()) ++written;
  }
  EXPECT_EQ(written, kHostileNames.size() - 1);  // "*" is refused as a wildcard
  size_t inside = 0;
  for (const auto& entry : fs::recursive_directory_iterator(outer.path())) {
    if (entry.is_directory()) continue;
    EXPECT_EQ(entry.path().parent_path(), folder) << entry.path();
    ++inside;
  }
  EXPECT_EQ(inside, written);
  Catalog catalog;
  ASSERT_TRUE(medium.catalog(catalog).ok());
  EXPECT_EQ(catalog.files.size(), written);
}

TEST(HostFolder, SaveLoadReplaceAndRefuse) {
  TempFolder folder;
  HostFolder medium(folder.path());
  const auto first = programBytes(0x0801, 600);
  ASSERT_TRUE(medium.writeFile(petscii("PROG"), first, false).ok());
  EXPECT_EQ(test::readFile(folder.path() / "prog.prg"), first);
  EXPECT_EQ(medium.writeFile(petscii("PROG"), programBytes(0x0801, 5), false).line(),
            "63,FILE EXISTS,00,00");
  EXPECT_EQ(test::readFile(folder.path() / "prog.prg"), first);

  Catalog catalog;
  ASSERT_TRUE(medium.catalog(catalog).ok());
  ASSERT_EQ(catalog.files.size(), 1u);
  EXPECT_EQ(catalog.files[0].name, petscii("PROG"));
  // A disk block carries 254 data bytes, so 600 bytes fill two blocks (508) and part of a third;
  // the count rounds up.
  EXPECT_EQ(catalog.files[0].blocks, 3);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(medium.readFile(catalog.files[0], bytes).ok());
  EXPECT_EQ(bytes, first);

  const auto second = programBytes(0xC000, 20);
  ASSERT_TRUE(medium.writeFile(petscii("PROG"), second, true).ok());
  EXPECT_EQ(test::readFile(folder.path() / "prog.prg"), second);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// The listing's header names the folder, however the path to it was written.
TEST(HostFolder, DiskNameIsTheFoldersOwnName) {
  TempFolder folder;
  fs::create_directories(folder.path() / "my games" / "sub");
  // filename() alone would give an empty string for the path with the trailing slash, "." for the
  // third and ".." for the last, so the name has to come from the resolved path.
  for (const fs::path& given :
       {folder.path() / "my games", folder.path() / "my games/", folder.path() / "my games" / ".",
        folder.path() / "my games" / "sub" / ".."}) {
    Catalog catalog;
    ASSERT_TRUE(HostFolder(given).catalog(catalog).ok());
    EXPECT_EQ(unpaddedName(catalog.diskName), petscii("MY GAMES")) << given;
  }
}

TEST(HostFolder, ReadOnlyFolderIsWriteProtected) {
  TempFolder folder;
  HostFolder medium(folder.path());
  fs::permissions(folder.path(),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const DriveStatus refused = medium.writeFile(petscii("PROG"), programBytes(0x0801, 5), false);
  EXPECT_EQ(refused.line(), "26,WRITE PROTECT ON,00,00");
  EXPECT_EQ(refused.hostError, folder.path().string() + " is read-only");
  fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

// 70000 bytes exceed the 65536 that a 16-bit address reaches, so HUGE is found but ends in a read
// error, 20. README* would match readme.txt if it counted as a program; without the .prg suffix it
// is no entry, hence 62, file not found.
TEST(HostFolder, FilesTooLargeOrNotPrgAreLeftAlone) {
  TempFolder folder;
  folder.write("huge.prg", std::vector<uint8_t>(70000, 1));
  folder.write("readme.txt", {1, 2, 3});
  folder.write("ok.prg", {0x01, 0x08, 0x60});
  Drive drive;
  std::string error;
  ASSERT_TRUE(drive.attach(folder.path(), error)) << error;
  EXPECT_EQ(drive.load(petscii("HUGE")).status.code, 20);
  EXPECT_EQ(drive.load(petscii("README*")).status.code, 62);
  EXPECT_EQ(drive.load(petscii("OK")).bytes, (std::vector<uint8_t>{0x01, 0x08, 0x60}));
}

// The lines of a loaded listing: each line's number and text.
std::vector<std::pair<unsigned, std::string>> listingLines(const std::vector<uint8_t>& listing) {
  std::vector<std::pair<unsigned, std::string>> lines;
  size_t at = 2;
  // A line is a two-byte link, a two-byte number with the low byte first, and text closed by a
  // zero byte; a zero link ends the program. Links are tested for zero but not followed, so the
  // walk relies on the text terminators.
  while (at + 4 <= listing.size() && (listing[at] != 0 || listing[at + 1] != 0)) {
    const unsigned number = listing[at + 2] | listing[at + 3] << 8;
    at += 4;
    std::string text;
    while (at < listing.size() && listing[at] != 0) text += static_cast<char>(listing[at++]);
    lines.emplace_back(number, text);
    ++at;
  }
  return lines;
}

// More programs than a listing holds: every one loads and is known to a plain SAVE, and the
// listing fits in memory and says how many it left out.
TEST(HostFolder, EveryProgramOfAFullFolderCountsAndTheListingSaysWhatItCut) {
  TempFolder folder;
  constexpr int kPrograms = 4200;
  for (int i = 0; i < kPrograms; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%04d.prg", i);
    folder.write(name, {0x01, 0x08, static_cast<uint8_t>(i)});
  }
  Drive drive;
  std::string error;
  ASSERT_TRUE(drive.attach(folder.path(), error)) << error;
  EXPECT_EQ(drive.load(petscii("P4199")).bytes, (std::vector<uint8_t>{0x01, 0x08, 4199 & 0xFF}));
  EXPECT_EQ(drive.save(petscii("P4150"), programBytes(0x0801, 9)).line(), "63,FILE EXISTS,00,00");
  EXPECT_EQ(test::readFile(folder.path() / "p4150.prg"),
            (std::vector<uint8_t>{0x01, 0x08, 4150 & 0xFF}));

  const LoadReply listing = drive.load(petscii("$"));
  ASSERT_TRUE(listing.status.ok());
  // The two bytes taken off are the load address, which is not stored in memory. $A000 is where
  // the BASIC ROM begins.
  EXPECT_LE(kListingAddress + listing.bytes.size() - 2, 0xA000u);
  const auto lines = listingLines(listing.bytes);
  ASSERT_GE(lines.size(), 3u);
  const std::string more = lines[lines.size() - 2].second;
  // Three lines are not files: the header, the notice and the closing line. With 1203 lines, 1200
  // files were shown and the notice must say 3000. The size check above keeps these unsigned
  // subtractions from wrapping.
  const size_t shown = lines.size() - 3;
  EXPECT_EQ(more, std::to_string(kPrograms - shown) + " MORE FILES NOT LISTED");
  EXPECT_GT(shown, 1000u);
}

// Whatever holds a program's name on the host, a plain SAVE never replaces it, and "@0:"
// replaces only a regular file, through a link to one too.
TEST(HostFolder, OnlyARegularFileIsEverReplaced) {
  TempFolder folder;
  const fs::path target = folder.path() / "target";
  folder.write("target", {'k', 'e', 'p', 't'});
  // Opening a FIFO for writing blocks until a reader appears, so the file type must be checked
  // before the open, or this test would hang.
  ASSERT_EQ(::mkfifo((folder.path() / "fifo.prg").c_str(), 0600), 0);
  // exists() follows links and reports false for a dangling one, so a check built on it alone
  // would take the name for free.
  fs::create_symlink(folder.path() / "nowhere", folder.path() / "dangling.prg");
  fs::create_symlink(target, folder.path() / "link.prg");
  HostFolder medium(folder.path());
  const auto program = programBytes(0x0801, 7);
  for (const char* name : {"FIFO", "DANGLING", "LINK"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(medium.writeFile(petscii(name), program, false).line(), "63,FILE EXISTS,00,00");
  }
  for (const char* name : {"FIFO", "DANGLING"}) {
    SCOPED_TRACE(name);
    const DriveStatus refused = medium.writeFile(petscii(name), program, true);
    EXPECT_EQ(refused.line(), "63,FILE EXISTS,00,00");
    EXPECT_NE(refused.hostError.find("is not a regular file"), std::string::npos);
  }
  EXPECT_EQ(test::readFile(target), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
  ASSERT_TRUE(medium.writeFile(petscii("LINK"), program, true).ok());
  EXPECT_EQ(test::readFile(target), program);
  // The new program goes into the link's target; renaming a finished file over link.prg would have
  // turned the link into a regular file.
  EXPECT_TRUE(fs::is_symlink(folder.path() / "link.prg"));
  EXPECT_TRUE(fs::is_fifo(folder.path() / "fifo.prg"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "dangling.prg"));
  EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
}

// Two spellings of one name: one listed, and the one LOAD reads is the one "@0:" replaces.
TEST(HostFolder, OneFileStandsForANameWhateverTheCaseOfPrg) {
  for (const char* other : {"hello.PRG", "hello.Prg"}) {
    SCOPED_TRACE(other);
    TempFolder folder;
    folder.write(other, {0x01, 0x08, 1});
    // The last byte tells which file answered: 1 the other spelling, 2 this one, 3 the program
    // saved below. The two stay separate only on a case-sensitive host file system.
    folder.write("hello.prg", {0x01, 0x08, 2});
    Drive drive;
    std::string error;
    ASSERT_TRUE(drive.attach(folder.path(), error)) << error;
    Catalog catalog;
    HostFolder(folder.path()).catalog(catalog);
    EXPECT_EQ(catalog.files.size(), 1u);
    EXPECT_EQ(drive.load(petscii("HELLO")).bytes, (std::vector<uint8_t>{0x01, 0x08, 2}));
    ASSERT_TRUE(drive.save(petscii("@0:HELLO"), std::vector<uint8_t>{0x01, 0x08, 3}).ok());
    EXPECT_EQ(drive.load(petscii("HELLO")).bytes, (std::vector<uint8_t>{0x01, 0x08, 3}));
    EXPECT_EQ(test::readFile(folder.path() / other), (std::vector<uint8_t>{0x01, 0x08, 1}));
  }
}

// A shifted blank ends a name, as it ends a name on a disk: the program saved so loads again.
TEST(HostFolder, AShiftedBlankEndsTheName) {
  TempFolder folder;
  Drive drive;
  std::string error;
  ASSERT_TRUE(drive.attach(folder.path(), error)) << error;
  // The 'C' after the padding byte plays no part. Saving and loading must cut the name alike for
  // both to reach ab.prg.
  const std::vector<uint8_t> name = {'A', 'B', kNamePadding, 'C'};
  ASSERT_TRUE(drive.save(name, std::vector<uint8_t>{0x01, 0x08, 7}).ok());
  EXPECT_TRUE(fs::exists(folder.path() / "ab.prg"));
  EXPECT_EQ(drive.load(name).bytes, (std::vector<uint8_t>{0x01, 0x08, 7}));
  EXPECT_EQ(drive.load(petscii("AB")).bytes, (std::vector<uint8_t>{0x01, 0x08, 7}));
}

// Numbers are padded to two digits but not cut to two: 7 prints as 07, while 255 and 120 keep
// three.
TEST(DriveStatusLine, ShowsTrackAndSectorWhole) {
  EXPECT_EQ(status::illegalTrackOrSector(255, 7).line(), "66,ILLEGAL TRACK OR SECTOR,255,07");
  EXPECT_EQ(status::directoryError(18, 120).line(), "71,DIR ERROR,18,120");
  EXPECT_EQ(status::ok().line(), "00,OK,00,00");
}

}  // namespace
}  // namespace tamo::drive
