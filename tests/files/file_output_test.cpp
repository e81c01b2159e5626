// The one file writer: exclusive temporary files, nothing followed or removed that is not
// its own, sets written all or nothing, and messages that name the path and the reason.

#include "common/file_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/files/unprivileged.h"
#include "tests/support/temp_folder.h"

namespace tamo::test {
namespace {

namespace fs = std::filesystem;

// The zero bytes at index 3 and 5 would cut the content short if it were ever handled as a C
// string.
const std::vector<uint8_t> kBytes = {0xA9, 0x01, 0x8D, 0x00, 0x04, 0x00};

// The names are sorted because a directory iterator gives them in no fixed order. Hidden names are
// listed as well, so comparing the whole list also shows any temporary file left behind.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Temporary names that try `first` before a free one.
TemporaryNames takenFirst(const std::string& first) {
  // Attempts count from 0: the first try gets the name under test, the next one "free-1". The name
  // is captured by value, since the returned function outlives this call's argument.
  return [first](const std::string&, int attempt) {
    return attempt == 0 ? first : "free-" + std::to_string(attempt);
  };
}

// Writes a set of one file, so that a test can choose the temporary names the writer tries.
bool writeOne(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error,
              const TemporaryNames& names) {
  const FileContent file{path, bytes};
  return writeFileSetAtomically(std::span(&file, 1), error, names);
}

TEST(FileWriter, WritesNewAndReplacesOldLeavingOnlyTheTarget) {
  TempFolder folder;
  const fs::path target = folder.path() / "out.bin";
  std::string error;
  ASSERT_TRUE(writeBytesAtomically(target, kBytes, error)) << error;
  EXPECT_EQ(readFile(target), kBytes);
  // Going from six bytes to two shows that nothing of the longer old content stays behind the new.
  const std::vector<uint8_t> shorter = {1, 2};
  ASSERT_TRUE(writeBytesAtomically(target, shorter, error)) << error;
  EXPECT_EQ(readFile(target), shorter);
  // Empty content is a valid write and leaves a file of zero bytes.
  ASSERT_TRUE(writeBytesAtomically(folder.path() / "empty", {}, error)) << error;
  EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"empty", "out.bin"}));
}

TEST(FileWriter, AReplacedFileKeepsItsPermissions) {
  TempFolder folder;
  const fs::path target = folder.path() / "private.bin";
  folder.write("private.bin", {1});
  // Mode 0600 is narrower than what a new file gets under the usual umask, so a replacement that
  // did not take over the old mode would show.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  std::string error;
  ASSERT_TRUE(writeBytesAtomically(target, kBytes, error)) << error;
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readFile(target), kBytes);
}

TEST(FileWriter, ALinkAtTheTemporaryNameIsNotFollowed) {
  TempFolder folder;
  const fs::path victim = folder.path() / "victim";
  folder.write("victim", {'k', 'e', 'e', 'p'});
  // One link names an existing file and the other names nothing. Creating a temporary file through
  // the first would overwrite the victim, and through the second would make "nowhere" appear, so
  // both are checked afterwards.
  fs::create_symlink(victim, folder.path() / "taken");
  fs::create_symlink(folder.path() / "nowhere", folder.path() / "dangling");
  for (const char* taken : {"taken", "dangling"}) {
    SCOPED_TRACE(taken);
    std::string error;
    ASSERT_TRUE(writeOne(folder.path() / "out.bin", kBytes, error, takenFirst(taken))) << error;
    EXPECT_EQ(readFile(folder.path() / "out.bin"), kBytes);
    EXPECT_EQ(readFile(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    // The link was not the writer's own, so it must survive both the failed attempt at its name
    // and any tidying up after the write.
    EXPECT_TRUE(fs::is_symlink(folder.path() / taken));
  }
  EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
  EXPECT_EQ(entries(folder.path()),
            (std::vector<std::string>{"dangling", "out.bin", "taken", "victim"}));
}

// An output path given on a command line may hold a link someone else put there: the link is
// replaced by the new file, and the file it named stays as it was.
TEST(FileWriter, ALinkAtTheTargetIsReplacedNotFollowed) {
  TempFolder folder;
  const fs::path victim = folder.path() / "victim";
  folder.write("victim", {'k', 'e', 'e', 'p'});
  const fs::path target = folder.path() / "out.png";
  fs::create_symlink(victim, target);
  std::string error;
  ASSERT_TRUE(writeBytesAtomically(target, kBytes, error)) << error;
  // Asks about the name itself without following it, so this tells a replaced link from one that
  // was written through.
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(readFile(target), kBytes);
  EXPECT_EQ(readFile(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST(FileWriter, TheUsersFolderAtTheTemporaryNameIsLeftAlone) {
  TempFolder folder;
  const fs::path users = folder.path() / "mine";
  fs::create_directory(users);
  // The file inside makes a removal of the folder's contents visible, not just a removal of the
  // folder.
  writeFile(users / "notes", {'n'});
  std::string error;
  ASSERT_TRUE(writeOne(folder.path() / "out.bin", kBytes, error, takenFirst("mine"))) << error;
  EXPECT_EQ(readFile(users / "notes"), (std::vector<uint8_t>{'n'}));

  // With every name taken the write fails, and still removes nothing.
  const auto alwaysMine = [](const std::string&, int) { return std::string("mine"); };
  // The generator never offers another name, so this call returns only because the writer gives up
  // after some number of attempts. The message must name the requested target, not the temporary
  // name that was taken.
  EXPECT_FALSE(writeOne(folder.path() / "second.bin", kBytes, error, alwaysMine));
  EXPECT_NE(error.find(folder.path().string() + "/second.bin"), std::string::npos) << error;
  EXPECT_EQ(readFile(users / "notes"), (std::vector<uint8_t>{'n'}));
  EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"mine", "out.bin"}));
}

TEST(FileWriter, AReadOnlyFolderGivesTheReason) {
  TempFolder folder;
  const fs::path readOnly = folder.path() / "locked";
  fs::create_directory(readOnly);
  writeFile(readOnly / "out.bin", {'o', 'l', 'd'});
  // The child may run as another user, who must be able to pass through the outer folder to reach
  // the locked one. Otherwise the refusal would come from the wrong folder.
  chmod(folder.path().c_str(), 0755);
  // Without write permission on the folder no entry can be created or renamed in it, whatever the
  // mode of out.bin.
  chmod(readOnly.c_str(), 0555);
  const fs::path target = readOnly / "out.bin";
  // Root is not held back by permission bits, hence the child that gives it up. Its test
  // assertions would not reach this process, so the outcome travels as an exit status: 1 for a
  // write that succeeded, 2 for a wrong message.
  const int status = runInChild(
      [&] {
        std::string error;
        if (writeBytesAtomically(target, kBytes, error)) return 1;
        const bool named = error == "cannot write " + target.string() + ": Permission denied";
        if (!named) std::fprintf(stderr, "message: %s\n", error.c_str());
        return named ? 0 : 2;
      },
      true);
  // Write permission comes back before the checks, so that the folder's content can be deleted
  // again when the test does not run as root.
  chmod(readOnly.c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(entries(readOnly), (std::vector<std::string>{"out.bin"}));
}

// `name` becomes the last part of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
struct PathCase {
  const char* name;
  const char* target;   // under the test folder
  const char* message;  // after "cannot write <target>: "; {} stands for the test folder
};

class UnwritablePath : public testing::TestWithParam<PathCase> {};

TEST_P(UnwritablePath, IsRefusedByName) {
  TempFolder folder;
  folder.write("file", {1});
  fs::create_directory(folder.path() / "folder");
  const fs::path target = folder.path() / GetParam().target;
  std::string error;
  EXPECT_FALSE(writeBytesAtomically(target, kBytes, error));
  std::string message = GetParam().message;
  // Only the first {} is replaced. For "{}/file is not a folder" the two characters give way to
  // the test folder's path, and a message without {} is compared as it stands.
  if (const size_t at = message.find("{}"); at != std::string::npos) {
    message.replace(at, 2, folder.path().string());
  }
  EXPECT_EQ(error, "cannot write " + target.string() + ": " + message);
  // A refused write neither creates the missing folder nor leaves a temporary file.
  EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"file", "folder"}));
}

// The last two cases differ only in the slash: "folder" has a file name that a folder already
// holds, while "folder/" has an empty file name and gets a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritablePath,
    testing::Values(PathCase{"MissingFolder", "missing/out.bin",
                             "the folder {}/missing does not exist"},
                    PathCase{"FileAsFolder", "file/out.bin", "{}/file is not a folder"},
                    PathCase{"FolderAsTarget", "folder", "a folder of that name is in the way"},
                    PathCase{"TrailingSlash", "folder/", "the name is a folder, not a file"}),
    [](const testing::TestParamInfo<PathCase>& info) { return info.param.name; });

// Two runs writing the same output at once used to share one temporary name.
TEST(FileWriter, WritersOfTheSameTargetAtOnceEachLeaveAWholeFile) {
  TempFolder folder;
  const fs::path target = folder.path() / "memory.bin";
  constexpr int kWriters = 6;
  std::vector<std::vector<uint8_t>> contents;
  // Each writer has its own fill byte, 1 to 6, over 64 KiB, so a file mixed from two writers or
  // cut short equals none of the six contents.
  for (int i = 0; i < kWriters; ++i) contents.emplace_back(65536, static_cast<uint8_t>(i + 1));
  std::vector<std::thread> writers;
  std::atomic<int> failures = 0;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      for (int round = 0; round < 10; ++round) {
        std::string error;
        if (!writeBytesAtomically(target, contents[i], error)) ++failures;
      }
    });
  }
  // All threads must have ended before the target and the folder are examined. Which writer came
  // last is open, so any one of the contents is accepted.
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failures, 0);
  EXPECT_NE(std::find(contents.begin(), contents.end(), readFile(target)), contents.end());
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"memory.bin"});
}

TEST(FileWriter, NamesAreTheBytesGiven) {
  TempFolder folder;
  // Neither pair of escaped bytes is valid UTF-8: 0xFF and 0xFE never occur in it, and 0xC3 needs
  // a continuation byte where 0x28 follows. A conversion of the name on the way would change it or
  // fail.
  const std::string name = "pic-\xff\xfe-\xc3\x28.bin";
  std::string error;
  ASSERT_TRUE(writeBytesAtomically(folder.path() / name, kBytes, error)) << error;
  EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{name}));
}

// The large member stands in the middle, so a failure on it has one member before it to undo and
// one after it that must not be touched.
class FileSet : public testing::Test {
 protected:
  std::vector<FileContent> set() const {
    return {{folder.path() / "kernal", small},
            {folder.path() / "basic", large},
            {folder.path() / "chargen", small}};
  }
  TempFolder folder;
  std::vector<uint8_t> small = std::vector<uint8_t>(16, 0x11);
  std::vector<uint8_t> large = std::vector<uint8_t>(4096, 0x22);
};

TEST_F(FileSet, AllMembersAppear) {
  std::string error;
  ASSERT_TRUE(writeFileSetAtomically(set(), error)) << error;
  EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"basic", "chargen", "kernal"}));
  EXPECT_EQ(readFile(folder.path() / "basic"), large);
}

// The second member's write fails for real: the file size limit is below its size.
TEST_F(FileSet, AFailingSecondMemberLeavesNoFileOfTheSet) {
  // An older file under the third member's name shows that a failed set also leaves existing
  // targets with their old content.
  folder.write("chargen", {'o', 'l', 'd'});
  const int status = runInChild(
      [&] {
        // Going past the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write fails with an error instead, and the writer can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // 1024 lies between the members' sizes: the 16 bytes of "kernal" fit, the 4096 of "basic"
        // do not. The limit also binds root, so the child has no need to give root up.
        const rlimit limit{1024, 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        std::string error;
        if (writeFileSetAtomically(set(), error)) return 1;
        const std::string expected =
            "cannot write " + (folder.path() / "basic").string() + ": File too large";
        if (error != expected) std::fprintf(stderr, "message: %s\n", error.c_str());
        return error == expected ? 0 : 2;
      },
      false);
  EXPECT_EQ(status, 0);
  // "kernal" is missing although its own content was within the limit.
  EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"chargen"}));
  EXPECT_EQ(readFile(folder.path() / "chargen"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(FileSet, AFolderInTheWayOfOneMemberLeavesNoFileOfTheSet) {
  fs::create_directory(folder.path() / "basic");
  std::string error;
  EXPECT_FALSE(writeFileSetAtomically(set(), error));
  EXPECT_EQ(error, "cannot write " + (folder.path() / "basic").string() +
                       ": a folder of that name is in the way");
  EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"basic"}));
  // The folder in the way stays empty, so no file was moved or created inside it either.
  EXPECT_TRUE(fs::is_empty(folder.path() / "basic"));
}

// Special files stand in a folder of their own: a FIFO, a copy of /dev/null (made as root) and
// a socket bound there.
class SpecialTarget : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
    // Device 1, 3 is the null device on Linux. Making one needs privilege, so a failure is only
    // noted here and the device test skips itself.
    hasDevice = ::mknod(device().c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath().string();
    // The strict comparison keeps one byte of the zeroed array free after the path, which ends it
    // as a string.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override { ::close(socket_); }

  fs::path fifo() const { return folder.path() / "fifo"; }
  fs::path device() const { return folder.path() / "null"; }
  fs::path socketPath() const { return folder.path() / "sock"; }

  TempFolder folder;
  bool hasDevice = false;
  int socket_ = -1;
};

TEST_F(SpecialTarget, AFifoIsWrittenThroughAndStays) {
  std::vector<uint8_t> received;
  // Opening for reading blocks until a writer opens the other end, so this needs a thread of its
  // own. The loop ends when the writer closes and read returns 0.
  std::thread reader([&] {
    const int fd = ::open(fifo().c_str(), O_RDONLY);
    uint8_t buffer[64];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      received.insert(received.end(), buffer, buffer + n);
    }
    ::close(fd);
  });
  std::string error;
  bool written = false;
  // The reader opens its end in its own time; a FIFO no one reads is refused.
  for (int attempt = 0; attempt < 500 && !written; ++attempt) {
    written = writeBytesAtomically(fifo(), kBytes, error);
    if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!written) {  // free the reader
    // Opening the write end lets a reader still blocked in its open go on, and closing it gives
    // that reader the end of input. Without this the join would never return.
    const int fd = ::open(fifo().c_str(), O_WRONLY);
    ::close(fd);
  }
  reader.join();
  // Stands after the join because a failed assertion leaves the function, and destroying a thread
  // that is still joinable ends the whole program.
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(received, kBytes);
  EXPECT_TRUE(fs::is_fifo(fifo()));
  EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"fifo", "null", "sock"}));
}

// No reader is started here, so an ordinary open for writing would block and the test would hang
// instead of failing.
TEST_F(SpecialTarget, AFifoNoOneReadsIsRefusedWithoutWaiting) {
  std::string error;
  EXPECT_FALSE(writeBytesAtomically(fifo(), kBytes, error));
  EXPECT_EQ(error, "cannot write " + fifo().string() + ": no process reads from it");
  EXPECT_TRUE(fs::is_fifo(fifo()));
}

TEST_F(SpecialTarget, ADeviceAndALinkToItAreWrittenThrough) {
  if (!hasDevice) GTEST_SKIP() << "making a device needs root";
  fs::create_symlink(device(), folder.path() / "link");
  // A link to a device is written through and stays a link, unlike a link to a regular file, which
  // is replaced. Replacing the device would leave a plain file under its name, which the type
  // checks below would catch.
  for (const fs::path& target : {device(), folder.path() / "link"}) {
    std::string error;
    EXPECT_TRUE(writeBytesAtomically(target, kBytes, error)) << error;
  }
  EXPECT_TRUE(fs::is_character_file(device()));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "link"));
  EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"fifo", "link", "null", "sock"}));
}

TEST_F(SpecialTarget, ASocketIsRefusedAndAFileSetWithItWritesNothing) {
  // The ordinary file comes first, so its absence afterwards shows that the socket further on
  // stops the whole set.
  const std::vector<FileContent> set = {{folder.path() / "new.bin", kBytes},
                                        {socketPath(), kBytes}};
  std::string error;
  EXPECT_FALSE(writeFileSetAtomically(set, error));
  EXPECT_EQ(error, "cannot write " + socketPath().string() +
                       ": it is a socket, not a regular file, and is left as it is");
  EXPECT_TRUE(fs::is_socket(socketPath()));
  EXPECT_FALSE(fs::exists(folder.path() / "new.bin"));
}

}  // namespace
}  // namespace tamo::test
