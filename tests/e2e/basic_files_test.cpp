// BASIC's SAVE, LOAD and VERIFY on drive 8 as a user meets them on the command line: the
// program file written is the C64's, it comes back in a later run, and a disk image serves
// LOAD "*", LOAD "$" and SAVE.

#include <gtest/gtest.h>

#include "drive/d64_image.h"
#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

std::vector<uint8_t> petscii(const std::string& text) {
  return {text.begin(), text.end()};
}

// The screen as printed, rows without their trailing blanks.
std::string screenOf(const ProgramRun& run) {
  std::string screen;
  std::string row;
  for (char c : run.out) {
    if (c != '\n') {
      row += c;
      continue;
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    screen += row + "\n";
    row.clear();
  }
  return screen;
}

ProgramRun typeWithDrive(const std::string& medium, const std::string& typed,
                         const std::string& frames = "400") {
  return runTamo({"--headless", "--drive8", medium, "--frames", frames, "--type", "{CLR}" + typed,
                  "--print-screen"});
}

// 10 PRINT "HI";42 / 20 GOTO 10 as the C64 stores them from $0801.
const std::vector<uint8_t> kTwoLines = {0x01, 0x08, 0x0F, 0x08, 0x0A, 0x00, 0x99, 0x20, 0x22,
                                        0x48, 0x49, 0x22, 0x3B, 0x34, 0x32, 0x00, 0x18, 0x08,
                                        0x14, 0x00, 0x89, 0x20, 0x31, 0x30, 0x00, 0x00, 0x00};

TEST(BasicFiles, SavedProgramIsTheC64FileAndComesBackInALaterRun) {
  TempFolder folder;
  const ProgramRun save = typeWithDrive(folder.path().string(),
                                        "10 PRINT \"HI\";42\n20 GOTO 10\nSAVE\"TWO LINES\",8\n");
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_NE(screenOf(save).find("SAVE\"TWO LINES\",8\n\nSAVING TWO LINES\nREADY."),
            std::string::npos)
      << save.out;
  EXPECT_EQ(readFile(folder.path() / "two lines.prg"), kTwoLines);

  const ProgramRun load =
      typeWithDrive(folder.path().string(), "LOAD\"TWO*\",8\nLIST\nPRINT PEEK(45)+256*PEEK(46)\n");
  ASSERT_EQ(load.status, 0) << load.err;
  EXPECT_NE(screenOf(load).find("LOAD\"TWO*\",8\n\nSEARCHING FOR TWO*\nLOADING\nREADY.\n"
                                "LIST\n\n10 PRINT \"HI\";42\n20 GOTO 10\nREADY.\n"
                                "PRINT PEEK(45)+256*PEEK(46)\n 2074\n"),
            std::string::npos)
      << load.out;

  const ProgramRun verify =
      typeWithDrive(folder.path().string(),
                    "LOAD\"TWO LINES\",8\n{CLR}VERIFY\"TWO LINES\"\n20 END\nVERIFY\"TWO LINES\"\n");
  ASSERT_EQ(verify.status, 0) << verify.err;
  EXPECT_NE(
      screenOf(verify).find("VERIFY\"TWO LINES\"\n\nSEARCHING FOR TWO LINES\nVERIFYING\nOK\n"
                            "\nREADY.\n20 END\nVERIFY\"TWO LINES\"\n\nSEARCHING FOR TWO LINES\n"
                            "VERIFYING\n?VERIFY  ERROR\nREADY.\n"),
      std::string::npos)
      << verify.out;
}

TEST(BasicFiles, ErrorsOfTheKernalAreBasicErrors) {
  TempFolder folder;
  const ProgramRun run =
      typeWithDrive(folder.path().string(), "LOAD\"NONE\",8\nSAVE\"\",8\n10 LOAD\"NONE\"\nRUN\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(screenOf(run).find("SEARCHING FOR NONE\n?FILE NOT FOUND  ERROR\nREADY.\n"
                               "SAVE\"\",8\n\n?MISSING FILE NAME  ERROR\nREADY.\n"
                               "10 LOAD\"NONE\"\nRUN\n\n?FILE NOT FOUND  ERROR IN 10\nREADY."),
            std::string::npos)
      << run.out;
}

// A running program that loads another starts it with the variables it has, as on the C64;
// ",1" loads machine code to the file's own address.
TEST(BasicFiles, LoadInAProgramChainsAndMachineCodeLoadsToItsAddress) {
  TempFolder folder;
  // 10 PRINT A*2 as the next program.
  writeFile(folder.path() / "next.prg",
            {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x99, 0x20, 0x41, 0xAC, 0x32, 0x00, 0x00, 0x00});
  // LDA #'M', JMP $FFD2 at $C000.
  writeFile(folder.path() / "code.prg", {0x00, 0xC0, 0xA9, 0x4D, 0x4C, 0xD2, 0xFF});
  const ProgramRun run = typeWithDrive(
      folder.path().string(),
      "LOAD\"CODE\",8,1\nSYS 49152\nNEW\n10 A=21:PRINT \"FIRST\":LOAD\"NEXT\",8\nRUN\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(screenOf(run).find("LOADING\nREADY.\nSYS 49152\nM\nREADY."), std::string::npos)
      << run.out;
  EXPECT_NE(screenOf(run).find("RUN\nFIRST\n 42\n\nREADY."), std::string::npos) << run.out;
}

TEST(BasicFiles, DiskImageServesLoadStarTheDirectoryAndSave) {
  TempFolder folder;
  auto disk = drive::D64Image::formatted(petscii("BASIC DISK"), petscii("07"));
  // 10 PRINT 7 as the disk's first program.
  const std::vector<uint8_t> seven = {0x01, 0x08, 0x09, 0x08, 0x0A, 0x00,
                                      0x99, 0x37, 0x00, 0x00, 0x00};
  ASSERT_TRUE(disk.writeFile(petscii("SEVEN"), seven, false).ok());
  const auto image = folder.path() / "basic.d64";
  writeFile(image, disk.bytes());
  const ProgramRun run = typeWithDrive(
      image.string(), "LOAD\"*\",8\nRUN\n20 PRINT 8\nSAVE\"EIGHT\",8\nLOAD\"$\",8\nLIST\n", "600");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string screen = screenOf(run);
  EXPECT_NE(screen.find("RUN\n 7\n\nREADY."), std::string::npos) << run.out;
  EXPECT_NE(screen.find("\n1    \"SEVEN\"            PRG\n1    \"EIGHT\"            PRG\n"
                        "662 BLOCKS FREE.\nREADY."),
            std::string::npos)
      << run.out;

  std::string error;
  auto written = drive::D64Image::fromBytes(readFile(image), error);
  ASSERT_TRUE(written) << error;
  drive::Catalog catalog;
  ASSERT_TRUE(written->catalog(catalog).ok());
  ASSERT_EQ(catalog.files.size(), 2u);
  EXPECT_EQ(catalog.files[1].name, petscii("EIGHT"));
}

}  // namespace
}  // namespace tamo::e2e
