/*
 * Checks a host folder used as a disk, where each program is a .prg file. PETSCII names from a
 * running program pass through hostFileName on the way out and petsciiNameOf on the way back. The
 * mapping has to be reversible and must not let a name lead out of the folder. The later tests
 * save, replace and list through HostFolder or Drive and then inspect the real folder.
 */
#include "drive/host_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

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

// States the rule for a finished host name: not empty, no leading dot, no separator or colon, and
// only printable ASCII. A leading dot would give a hidden file or one of the special names "." and
// "..".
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
    // The path must consist of a single component, so joining it to the folder cannot lead
    // elsewhere.
    EXPECT_EQ(fs::path(host).filename().string(), host);
    EXPECT_EQ(petsciiNameOf(host), name) << host;
  }
  for (int c = 0; c < 256; ++c) {
    // Each byte value is used twice because the first position has its own rule: two dots become
    // "%2E..prg", with only the leading one escaped.
    const std::vector<uint8_t> name = {static_cast<uint8_t>(c), static_cast<uint8_t>(c)};
    const std::string host = hostFileName(name);
    EXPECT_TRUE(safeHostName(host)) << c;
    EXPECT_EQ(petsciiNameOf(host), name) << c;
  }
}

TEST(HostFolder, MappingSpellsLettersAsAUserReadsThem) {
  EXPECT_EQ(hostFileName(petscii("HELLO 2")), "hello 2.prg");
  // Unshifted letters become lower case and shifted ones upper case: 0xC8 is a shifted H, and 0x49
  // is a plain I.
  EXPECT_EQ(hostFileName(std::vector<uint8_t>{0xC8, 0x49}), "Hi.prg");
  EXPECT_EQ(hostFileName(petscii("A/B")), "a%2Fb.prg");
  EXPECT_EQ(hostFileName(petscii("..")), "%2E..prg");
  EXPECT_EQ(petsciiNameOf("game.PRG"), petscii("GAME"));
  // Names that hostFileName would not produce are turned away, which keeps the mapping one to one.
  // "%41" would mean the letter already spelled "a", "%2f" has its hex digit in lower case, "%4"
  // is cut short, and the last name has 17 characters.
  for (const char* notOurs :
       {"game.txt", ".prg", "a%2f.prg", "a%4.prg", "%41.prg", "ä.prg", "seventeen chars x.prg"}) {
    EXPECT_FALSE(petsciiNameOf(notOurs)) << notOurs;
  }
}

TEST(HostFolder, HostileNamesAreSavedAsFilesDirectlyInTheFolder) {
  // The medium gets a subfolder, so a file that climbed one level with "../" would still lie under
  // outer and be found by the walk below.
  TempFolder outer;
  const fs::path folder = outer.path() / "disk";
  fs::create_directory(folder);
  HostFolder medium(folder);
  size_t written = 0;
  for (const auto& name : kHostileNames) {
    if (medium.writeFile(name, programBytes(0x0801, 8), false).ok()) ++written;
  }
  EXPECT_EQ(written, kHostileNames.size() - 1);  // "*" is refused as a wildcard
  size_t inside = 0;
  for (const auto& entry : fs::recursive_directory_iterator(outer.path())) {
    if (entry.is_directory()) continue;
    EXPECT_EQ(entry.path().parent_path(), folder) << entry.path();
    ++inside;
  }
  // A file written outside outer would be missing from the walk, and the two counts would differ.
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
  // The refused save must not have shortened or rewritten the existing file.
  EXPECT_EQ(test::readFile(folder.path() / "prog.prg"), first);

  Catalog catalog;
  ASSERT_TRUE(medium.catalog(catalog).ok());
  ASSERT_EQ(catalog.files.size(), 1u);
  EXPECT_EQ(catalog.files[0].name, petscii("PROG"));
  // Blocks are counted as on a disk, 254 bytes to each: 600 bytes make three.
  EXPECT_EQ(catalog.files[0].blocks, 3);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(medium.readFile(catalog.files[0], bytes).ok());
  EXPECT_EQ(bytes, first);

  const auto second = programBytes(0xC000, 20);
  ASSERT_TRUE(medium.writeFile(petscii("PROG"), second, true).ok());
  EXPECT_EQ(test::readFile(folder.path() / "prog.prg"), second);
  // After a replacement only prog.prg remains, with no second or temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// The listing's header names the folder, however the path to it was written.
TEST(HostFolder, DiskNameIsTheFoldersOwnName) {
  TempFolder folder;
  fs::create_directories(folder.path() / "my games" / "sub");
  // The last part of these paths is in turn the name, empty, "." and "..". Taking it as written
  // would give the wrong title for the last three.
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
  // Only the write bits are removed, so the folder can still be read and the refusal concerns
  // writing alone.
  fs::permissions(folder.path(),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const DriveStatus refused = medium.writeFile(petscii("PROG"), programBytes(0x0801, 5), false);
  EXPECT_EQ(refused.line(), "26,WRITE PROTECT ON,00,00");
  EXPECT_EQ(refused.hostError, folder.path().string() + " is read-only");
  fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::add);
  // Not even a temporary file may remain from the refused save.
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(HostFolder, FilesTooLargeOrNotPrgAreLeftAlone) {
  TempFolder folder;
  // 70000 bytes are more than the machine's 64K address space can take.
  folder.write("huge.prg", std::vector<uint8_t>(70000, 1));
  folder.write("readme.txt", {1, 2, 3});
  folder.write("ok.prg", {0x01, 0x08, 0x60});
  Drive drive;
  std::string error;
  ASSERT_TRUE(drive.attach(folder.path(), error)) << error;
  EXPECT_EQ(drive.load(petscii("HUGE")).status.code, 20);
  // A file without the .prg extension is not part of the disk, so a pattern that fits its name
  // still finds nothing.
  EXPECT_EQ(drive.load(petscii("README*")).status.code, 62);
  EXPECT_EQ(drive.load(petscii("OK")).bytes, (std::vector<uint8_t>{0x01, 0x08, 0x60}));
}

}  // namespace
}  // namespace tamo::drive
