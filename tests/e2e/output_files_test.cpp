// What the program writes and where, as a user meets it: names kept as given, picture formats
// by suffix, the exported ROM set whole or not at all, and options refused before running.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/e2e/run_program.h"

namespace tamo::e2e {
namespace {

namespace fs = std::filesystem;

// Returns bare file names, not paths. Directory iteration has no fixed order, so the sort is what
// lets callers compare the result with a literal list.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class OutputOption : public testing::TestWithParam<const char*> {};

// Not UTF-8: a lone continuation byte and a cut-off sequence.
TEST_P(OutputOption, WritesUnderExactlyTheBytesOfTheName) {
  TempFolder out;
  // The .png ending lets one name serve all three options, since the picture options refuse other
  // suffixes. A hex escape runs on while hex digits follow; the dash and the dot end these.
  const std::string name = "out-\xff\xfe-\xc3.png";
  const ProgramRun run =
      runTamo({"--headless", "--frames", "5", GetParam(), (out.path() / name).string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Comparing the whole listing catches a renamed file as well as a stray extra one.
  EXPECT_EQ(entries(out.path()), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Options, OutputOption,
                         testing::Values("--dump-memory", "--screenshot", "--frame"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // A test name takes letters, digits and underscores only: skipping two
                           // characters drops the leading dashes, and the erase below drops the
                           // rest, so --dump-memory becomes dumpmemory.
                           std::string name = info.param + 2;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

struct PictureCase {
  const char* name;
  const char* file;
  std::vector<uint8_t> magic;  // the first bytes of the format
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << c.name;
}

class PictureFormat : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureFormat, FollowsTheSuffix) {
  TempFolder out;
  for (const char* option : {"--screenshot", "--frame"}) {
    SCOPED_TRACE(option);
    // The option without its dashes starts the name, as in frame.png or screenshot.png, so the
    // second run cannot pass on the file left by the first.
    const fs::path file = out.path() / (std::string(option + 2) + GetParam().file);
    const ProgramRun run = runTamo({"--headless", "--frames", "5", option, file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> bytes = readFile(file);
    // Has to stop the test when the file is too short: std::equal below takes no end for the
    // second range and would read past it.
    ASSERT_GE(bytes.size(), GetParam().magic.size());
    EXPECT_TRUE(std::equal(GetParam().magic.begin(), GetParam().magic.end(), bytes.begin()));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureFormat,
                         testing::Values(PictureCase{"Png", ".png", {0x89, 'P', 'N', 'G'}},
                                         PictureCase{"PngCapitals", ".PNG", {0x89, 'P', 'N', 'G'}},
                                         PictureCase{"Jpg", ".jpg", {0xFF, 0xD8, 0xFF}},
                                         PictureCase{"Jpeg", ".jpeg", {0xFF, 0xD8, 0xFF}},
                                         PictureCase{"Bmp", ".bmp", {'B', 'M'}}),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                           return info.param.name;
                         });

struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;
  // Without the "tamo: " prefix and the newline, which the test adds.
  const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusedBeforeRunning : public testing::TestWithParam<RefusedCase> {};

// Nothing runs: no output file, nothing printed, and no window is tried (there is no display).
TEST_P(RefusedBeforeRunning, WithStatusTwo) {
  TempFolder out;
  // Run inside the folder, so any file the options name would land there.
  const ProgramRun run =
      runTamo(GetParam().arguments, {"-C", out.path().string(), "-u", "DISPLAY", "-u",
                                     "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(run.status, 2);
  // Compared whole, so a second complaint would fail too: TypeInTheWindow passes both --type and
  // --print-screen and expects a line about --type alone.
  EXPECT_EQ(run.err, "tamo: " + std::string(GetParam().message) + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(fs::is_empty(out.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedBeforeRunning,
    testing::Values(
        RefusedCase{"GifScreenshot",
                    {"--headless", "--screenshot", "shot.gif"},
                    "--screenshot needs a file name ending in .png, .jpg, .jpeg or .bmp, got "
                    "'shot.gif'"},
        RefusedCase{"FrameWithoutSuffix",
                    {"--headless", "--frame", "frame"},
                    "--frame needs a file name ending in .png, .jpg, .jpeg or .bmp, got 'frame'"},
        RefusedCase{"EmptyDumpName",
                    {"--headless", "--dump-memory", ""},
                    "--dump-memory needs a "
                    "file name, got ''"},
        RefusedCase{
            "FramesInTheWindow", {"--frames", "10"}, "--frames needs --headless (see tamo --help)"},
        RefusedCase{"TypeInTheWindow",
                    {"--debugger", "--type", "X", "--print-screen"},
                    "--type needs --headless (see tamo --help)"},
        RefusedCase{"ScreenshotInTheWindow",
                    {"--screenshot", "shot.png"},
                    "--screenshot needs --headless (see tamo --help)"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// QT_QPA_PLATFORM is unset along with the display variables, because a platform chosen there, such
// as offscreen, lets Qt start without a display.
TEST(NoDisplay, TheWindowIsNotTriedAndHeadlessIsSuggested) {
  const ProgramRun unset =
      runTamo({}, {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"});
  EXPECT_EQ(unset.status, 2);
  EXPECT_EQ(unset.err,
            "tamo: there is no display to open the window on (DISPLAY is not set); run with "
            "--headless to go without a window\n");
}

// Here DISPLAY is set, so the message for an unset one does not apply and the connection itself
// has to fail. The checks look for parts of the text, which leaves room for other lines on
// standard error.
TEST(NoDisplay, ADisplayThatCannotBeReachedEndsWithAMessage) {
  const ProgramRun run = runTamo({}, {"-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                      "DISPLAY=:1234567", "XAUTHORITY=/dev/null"});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("tamo: the window cannot be opened"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("run with --headless"), std::string::npos) << run.err;
}

TEST(ExportRoms, MakesTheFolderAndWritesTheSet) {
  TempFolder parent;
  // Not created here, so the export has to make the folder itself.
  const fs::path folder = parent.path() / "myroms";
  const ProgramRun run = runTamo({"--export-roms", folder.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"basic", "chargen", "kernal"}));
  // Reading the set back through --roms shows that the exported names and sizes are the ones the
  // program accepts.
  const ProgramRun boot =
      runTamo({"--headless", "--roms", folder.string(), "--frames", "2", "--dump-state"});
  EXPECT_EQ(boot.status, 0) << boot.err;
}

TEST(ExportRoms, AFailingSecondImageLeavesNoFileOfTheSet) {
  TempFolder folder;
  // A folder where the image should go makes that write fail whatever the user's rights, so the
  // test also holds for root.
  fs::create_directory(folder.path() / "basic");
  const ProgramRun run = runTamo({"--export-roms", folder.path().string()});
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err, "tamo: cannot write " + (folder.path() / "basic").string() +
                         ": a folder of that name is in the way\n");
  // The entry left is the blocking folder itself; any image written before the failure has to be
  // gone again.
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"basic"});
}

TEST(ExportRoms, AMissingParentIsNamed) {
  TempFolder parent;
  // Two levels are missing. Export makes only the last one, so the error names "a", and nothing is
  // created on the way.
  const fs::path folder = parent.path() / "a" / "b";
  const ProgramRun run = runTamo({"--export-roms", folder.string()});
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.err.find((parent.path() / "a").string() + " does not exist"), std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::is_empty(parent.path()));
}

// Output to a device goes through it and leaves the device in place; a picture can go to
// standard output; a target that is neither a file nor a stream is refused with status 4.
TEST(OutputTarget, DevicesAndStreamsAreWrittenThroughOthersRefused) {
  TempFolder out;
  const fs::path device = out.path() / "null";
  // Making a device node needs privileges. Where mknod fails, this part is passed over and the
  // rest of the test still runs.
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    const ProgramRun run = runTamo({"--headless", "--frames", "2", "--dump-memory", device.string(),
                                    "--frame", device.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Writing a new file and renaming it over the target would leave a regular file here.
    EXPECT_TRUE(fs::is_character_file(device));
  }
  const ProgramRun shot = runTamo({"--headless", "--frames", "2", "--screenshot", "/dev/stdout"});
  EXPECT_EQ(shot.status, 0) << shot.err;
  EXPECT_TRUE(shot.out.starts_with("\x89PNG")) << shot.out.substr(0, 8);

  // The .png suffix satisfies the name check, so the refusal comes from the kind of target.
  const fs::path socketPath = out.path() / "sock.png";
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = socketPath.string();
  // Strictly less, so that the zeroed address keeps a terminating NUL after the copied name.
  ASSERT_LT(name.size(), sizeof address.sun_path);
  std::copy(name.begin(), name.end(), address.sun_path);
  // Binding is what creates the socket's entry in the folder. Closing the descriptor later does
  // not remove it, so the last check sees whether the program left it alone.
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const ProgramRun refused = runTamo({"--headless", "--frames", "2", "--frame", name});
  ::close(socket);
  EXPECT_EQ(refused.status, 4);
  EXPECT_EQ(refused.err, "cannot write " + name +
                             ": it is a socket, not a regular file, and is left as it is\n");
  EXPECT_TRUE(fs::is_socket(socketPath));
}

TEST(RomFolderRead, AnOversizedSparseImageIsRefusedBySize) {
  LoopingRomFolder roms;
  // Without O_CREAT the open succeeds only if the folder already holds a kernal image.
  const int fd = ::open(roms.file("kernal").c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  // Extends the empty file to 3 * 2^30 = 3221225472 bytes without writing data. The shift is done
  // in off_t because the result does not fit a 32-bit int.
  ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
  ::close(fd);
  const ProgramRun run = runTamo({"--headless", "--roms", roms.path()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tamo: ROM file " + roms.file("kernal").string() +
                         " has 3221225472 bytes, expected 8192\n");
}

}  // namespace
}  // namespace tamo::e2e
