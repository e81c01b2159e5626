// Drive 8 as a user meets it on the command line, with the built-in ROM set: the monitor's
// S and L across runs, BASIC's SAVE, LOAD and VERIFY, --drive8 with a folder and a disk image,
// and --autostart.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "drive/d64_image.h"
#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

// Copies the characters byte for byte without converting them. That is enough because upper-case
// letters, digits and blanks have the same codes in ASCII and PETSCII; a lower-case name would
// need a real conversion.
std::vector<uint8_t> petscii(const std::string& text) {
  return {text.begin(), text.end()};
}

// Machine code that prints "HI" through CHROUT and returns: LDA #'H', JSR $FFD2, LDA #'I',
// JSR $FFD2, RTS.
std::vector<uint8_t> printHi(uint16_t at) {
  // The load address comes first, low byte before high, as in a program file: 0xC000 gives 00 C0.
  // The eleven bytes of code after it never refer to their own address, so they run wherever they
  // are loaded.
  return {static_cast<uint8_t>(at & 0xFF),
          static_cast<uint8_t>(at >> 8),
          0xA9,
          'H',
          0x20,
          0xD2,
          0xFF,
          0xA9,
          'I',
          0x20,
          0xD2,
          0xFF,
          0x60};
}

// "10 SYS2061" and the code of printHi after it, at $080D.
std::vector<uint8_t> basicSysHi() {
  // The SYS target depends on the length of this line. Loaded at $0801, the link, line number,
  // token, four digits and closing zero fill $0801-$080A, and the two zeros that end the program
  // fill $080B-$080C. The code therefore starts at $080D, which is 2061; a longer line would need
  // another number.
  std::vector<uint8_t> file = {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x9E,
                               '2',  '0',  '6',  '1',  0,    0x00, 0x00};
  const auto code = printHi(0x080D);
  // Skips the two address bytes of printHi, since the file already begins with its own.
  file.insert(file.end(), code.begin() + 2, code.end());
  return file;
}

// The printed screen with the blanks at the ends of its rows dropped.
std::string screenOf(const ProgramRun& run) {
  std::string screen;
  // Blanks are held back until the next character shows whether they end a row. "AB  " and a
  // newline gives "AB", while blanks before a letter are put back. Empty rows stay as bare
  // newlines, so expected texts must contain them.
  size_t blanks = 0;
  for (char c : run.out) {
    if (c == ' ') {
      ++blanks;
      continue;
    }
    if (c != '\n') screen.append(blanks, ' ');
    blanks = 0;
    screen += c;
  }
  return screen;
}

// A newline in the text ties the match to the start or end of a row. A text with blanks before a
// newline can never match, because screenOf drops them.
bool shows(const ProgramRun& run, const std::string& text) {
  return screenOf(run).find(text) != std::string::npos;
}

// The built-in set starts in BASIC; this reaches its monitor.
const std::string kToMonitor = "SYS 57344\n";

TEST(DriveEndToEnd, MonitorSavesToAFolderAndLoadsInALaterRun) {
  TempFolder folder;
  const ProgramRun save =
      runTamo({"--headless", "--drive8", folder.path().string(), "--frames", "250", "--type",
               kToMonitor + ": C000 A9 48 20 D2 FF 60\nS \"GREET\" C000 C005\n", "--print-screen"});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_TRUE(shows(save, "SAVING GREET")) << save.out;
  // The monitor's end address is inclusive: C000 to C005 is six bytes, after the two of the load
  // address. The host file gets the name in lower case.
  EXPECT_EQ(readFile(folder.path() / "greet.prg"),
            (std::vector<uint8_t>{0x00, 0xC0, 0xA9, 0x48, 0x20, 0xD2, 0xFF, 0x60}));

  // This is a new process that never types the code in, so the H below can only come from the
  // saved file.
  const ProgramRun load =
      runTamo({"--headless", "--drive8", folder.path().string(), "--frames", "250", "--type",
               kToMonitor + "L \"GR*\"\nG C000\n", "--print-screen"});
  ASSERT_EQ(load.status, 0) << load.err;
  EXPECT_TRUE(shows(load, "SEARCHING FOR GR*")) << load.out;
  EXPECT_TRUE(shows(load, "LOADING")) << load.out;
  EXPECT_TRUE(shows(load, "> G C000\nH")) << load.out;
}

// The machine sees the drive's WRITE PROTECT ON; the user is told which path is read-only,
// and the machine goes on.
TEST(DriveEndToEnd, SaveOntoSomethingReadOnlySaysWhyAndGoesOn) {
  TempFolder folder;
  // Written while the folder still accepts new files.
  writeFile(folder.path() / "one.prg", printHi(0xC000));
  const auto readOnly = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                        std::filesystem::perms::others_write;
  std::filesystem::permissions(folder.path(), readOnly, std::filesystem::perm_options::remove);
  struct Case {
    std::vector<std::string> drive;
    std::string reason;
  };
  const Case cases[] = {
      {{"--drive8", folder.path().string()}, folder.path().string() + " is read-only"},
      {{"--autostart", (folder.path() / "one.prg").string()},
       (folder.path() / "one.prg").string() + " is a single program file"},
  };
  for (const Case& c : cases) {
    // Typed once the autostart has typed its own lines.
    std::vector<std::string> arguments = {"--headless",
                                          "--frames",
                                          "300",
                                          "--type-at",
                                          "100",
                                          "--type",
                                          "NEW\n10 PRINT \"H\"\nSAVE\"KEEP\",8\nRUN\n",
                                          "--print-screen"};
    arguments.insert(arguments.end(), c.drive.begin(), c.drive.end());
    const ProgramRun run = runTamo(arguments);
    // The checks in this loop are EXPECTs because a failing ASSERT would leave the test before the
    // folder's permissions are restored.
    EXPECT_EQ(run.status, 0) << run.err;
    // The reason with the host path goes to the error stream, while the machine's own screen shows
    // only the drive's status text.
    EXPECT_NE(run.err.find("Drive 8 could not save \"KEEP\": " + c.reason), std::string::npos)
        << run.err;
    EXPECT_TRUE(shows(run, "26,WRITE PROTECT ON,00,00")) << run.out;
    // The H shows that the program typed before the failed SAVE is still in memory and runs.
    EXPECT_TRUE(shows(run, "READY.\nRUN\nH\n")) << run.out;
  }
  // Deleting files needs write permission on their folder, so the owner gets it back before the
  // folder object goes out of scope.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "keep.prg"));
}

TEST(DriveEndToEnd, SaveIntoADiskImageTakesOneBlock) {
  TempFolder folder;
  const auto disk = drive::D64Image::formatted(petscii("E2E"), petscii("01"));
  writeFile(folder.path() / "work.d64", disk.bytes());
  const ProgramRun run =
      runTamo({"--headless", "--drive8", (folder.path() / "work.d64").string(), "--frames", "200",
               "--type", kToMonitor + "S \"CODE\" C000 C0FF\n"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string error;
  // Reads the image back from the host file after the run has ended, so the save must have reached
  // the disk and not just the emulator's memory.
  auto image = drive::D64Image::fromBytes(readFile(folder.path() / "work.d64"), error);
  ASSERT_TRUE(image) << error;
  drive::Catalog catalog;
  ASSERT_TRUE(image->catalog(catalog).ok());
  ASSERT_EQ(catalog.files.size(), 1u);
  EXPECT_EQ(catalog.files[0].name, petscii("CODE"));
  // C000 to C0FF is 256 bytes, plus two for the load address. A block holds 254, so the last four
  // need a second one, and the 664 free blocks of an empty disk become 662.
  EXPECT_EQ(catalog.files[0].blocks, 2);  // 258 bytes
  EXPECT_EQ(catalog.blocksFree, 662u);
}

// An image another emulator holds: this run is told, and its save leaves the image alone.
TEST(DriveEndToEnd, AnImageHeldElsewhereIsReadOnlyAndSaysSo) {
  TempFolder folder;
  const auto disk = drive::D64Image::formatted(petscii("E2E"), petscii("01"));
  const std::string image = (folder.path() / "work.d64").string();
  writeFile(image, disk.bytes());
  // The lock belongs to this open descriptor, so it must stay open until the run is over. Read
  // access is enough for flock.
  const int held = ::open(image.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const ProgramRun run = runTamo({"--headless", "--drive8", image, "--frames", "200", "--type",
                                  kToMonitor + "S \"CODE\" C000 C0FF\n"});
  ::close(held);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("tamo: " + image +
                         " is attached to another emulator that may save to it; drive 8 has it "
                         "read-only\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(readFile(image), disk.bytes());
}

TEST(DriveEndToEnd, AutostartLoadsAndStartsThroughBasic) {
  TempFolder folder;
  writeFile(folder.path() / "hi.prg", basicSysHi());
  auto disk = drive::D64Image::formatted(petscii("GAMES"), petscii("01"));
  // The only file on the disk, so LOAD"*" finds it. Its load address lies outside BASIC's program
  // area, hence the ",8,1" expected below.
  ASSERT_TRUE(disk.writeFile(petscii("HI AT C000"), printHi(0xC000), false).ok());
  writeFile(folder.path() / "games.d64", disk.bytes());

  struct Case {
    std::string file;
    std::string typed;
  };
  // BASIC runs a BASIC program and calls machine code at its load address.
  for (const Case& c : {Case{"hi.prg", "LOAD\"*\",8\n"}, Case{"games.d64", "LOAD\"*\",8,1\n"}}) {
    const ProgramRun run = runTamo({"--headless", "--autostart", (folder.path() / c.file).string(),
                                    "--frames", "250", "--print-screen"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(shows(run, c.typed)) << run.out;
    // The leading newline requires HI at the start of a row, as printed output.
    EXPECT_TRUE(shows(run, "\nHI")) << c.file << "\n" << run.out;
  }
  // Checks the whole sequence for the BASIC program: it is started by RUN, and its SYS line then
  // reaches the code.
  const ProgramRun fromSys =
      runTamo({"--headless", "--autostart", (folder.path() / "hi.prg").string(), "--frames", "250",
               "--print-screen"});
  EXPECT_TRUE(shows(fromSys, "LOADING\nREADY.\nRUN\nHI")) << fromSys.out;
}

TEST(DriveEndToEnd, BasicProgramRunsOnTheBuiltInBasic) {
  TempFolder folder;
  writeFile(folder.path() / "listing.prg",
            {0x01, 0x08, 0x09, 0x08, 0x0A, 0x00, 0x99, '1', 0, 0, 0});
  const ProgramRun run =
      runTamo({"--headless", "--autostart", (folder.path() / "listing.prg").string(), "--frames",
               "200", "--print-screen"});
  EXPECT_EQ(run.status, 0) << run.err;
  // BASIC prints a positive number with a blank in place of the sign, hence " 1".
  EXPECT_TRUE(shows(run, "RUN\n 1\n\nREADY.")) << run.out;
}

TEST(DriveEndToEnd, BadDriveOptionsAreRefused) {
  TempFolder folder;
  // 12345 bytes is no size a D64 image can have, and the one-byte file below is too short for a
  // load address.
  writeFile(folder.path() / "odd.d64", std::vector<uint8_t>(12345));
  writeFile(folder.path() / "tiny.prg", {0x01});
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string odd = (folder.path() / "odd.d64").string();
  // The last case leaves --drive8 as the final argument, so it has no value to take.
  const Case cases[] = {
      {{"--drive8", odd}, odd + " has 12345 bytes"},
      {{"--autostart", odd}, odd + " has 12345 bytes"},
      {{"--drive8", (folder.path() / "none").string()}, "none does not exist"},
      {{"--autostart", (folder.path() / "tiny.prg").string()}, "tiny.prg has 1 bytes"},
      {{"--drive8", folder.path().string(), "--autostart", odd}, "use one of them"},
      {{"--drive8"}, "--drive8 needs"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--headless"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = runTamo(arguments);
    // Status 2 stands for refused options; the expected message is printed on failure to tell the
    // cases apart.
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST(DriveEndToEnd, WithoutADriveLoadSaysDeviceNotPresent) {
  const ProgramRun monitor = runTamo(
      {"--headless", "--frames", "150", "--type", kToMonitor + "L \"X\"\n", "--print-screen"});
  ASSERT_EQ(monitor.status, 0) << monitor.err;
  // The monitor and BASIC share the KERNAL's search message, but BASIC adds "  ERROR" and returns
  // to READY. The exit status stays 0 in both, since the error is the machine's and not the
  // emulator's.
  EXPECT_TRUE(shows(monitor, "SEARCHING FOR X")) << monitor.out;
  EXPECT_TRUE(shows(monitor, "?DEVICE NOT PRESENT")) << monitor.out;
  const ProgramRun basic =
      runTamo({"--headless", "--frames", "150", "--type", "LOAD\"X\"\n", "--print-screen"});
  ASSERT_EQ(basic.status, 0) << basic.err;
  EXPECT_TRUE(shows(basic, "SEARCHING FOR X\n?DEVICE NOT PRESENT  ERROR\nREADY.")) << basic.out;
}

}  // namespace
}  // namespace tamo::e2e
