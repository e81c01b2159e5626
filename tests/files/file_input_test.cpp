// The size-checked reader: the size is known before reading, and nothing larger than the
// limit is read.

#include "common/file_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace tamo::test {
namespace {

namespace fs = std::filesystem;

// Bytes this process has read through system calls so far.
uint64_t bytesReadSoFar() {
  // Linux keeps these counts for each process as a name with a colon and then a number, so
  // extracting a word and a number in turn walks the whole file.
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

// `read` picks the expected outcome: the bytes given back, or a refusal as too large.
struct SizeCase {
  size_t size;
  uint64_t limit;
  bool read;
};

class ReadBySize : public testing::TestWithParam<SizeCase> {};

TEST_P(ReadBySize, ReadsUpToTheLimitAndRefusesMore) {
  TempFolder folder;
  std::vector<uint8_t> bytes(GetParam().size);
  // Because 7 is odd, the pattern runs through all 256 byte values before it repeats (byte 37 is
  // 259 - 256 = 3), so content shifted by one place would not compare equal.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  folder.write("image", bytes);
  const FileRead read = readFileLimited(folder.path() / "image", GetParam().limit);
  // A refused file reports its size too, so this check stands outside the branch.
  EXPECT_EQ(read.size, GetParam().size);
  if (GetParam().read) {
    ASSERT_TRUE(read.bytes) << read.error;
    EXPECT_EQ(*read.bytes, bytes);
    EXPECT_EQ(read.failure, ReadFailure::kNone);
  } else {
    EXPECT_FALSE(read.bytes);
    EXPECT_EQ(read.failure, ReadFailure::kTooLarge);
    EXPECT_EQ(read.error, (folder.path() / "image").string() + " has " +
                              std::to_string(GetParam().size) + " bytes, more than the limit of " +
                              std::to_string(GetParam().limit));
  }
}

// The limit is inclusive: 8192 bytes pass a limit of 8192 and 8193 do not, and an empty file
// passes even a limit of 0.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadBySize,
                         testing::Values(SizeCase{0, 0, true}, SizeCase{0, 8192, true},
                                         SizeCase{1, 0, false}, SizeCase{8191, 8192, true},
                                         SizeCase{8192, 8192, true}, SizeCase{8193, 8192, false},
                                         SizeCase{174848, 8192, false}));

TEST(ReadLimited, AnOversizedSparseFileIsRefusedWithoutReadingIt) {
  TempFolder folder;
  const fs::path path = folder.path() / "kernal";
  constexpr uint64_t kThreeGigabytes = 3ull << 30;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Extending the file this way writes no data, so the test gets a size of 3 * 2^30 = 3221225472
  // bytes, more than a signed 32-bit number holds, at almost no cost in disk space.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kThreeGigabytes)), 0);
  ::close(fd);

  // The bytes this first sample reads from the counter file are themselves counted afterwards, so
  // the difference is above zero even when the big file is not touched.
  const uint64_t before = bytesReadSoFar();
  const FileRead read = readFileLimited(path, 8192);
  const uint64_t readMeanwhile = bytesReadSoFar() - before;
  EXPECT_EQ(read.failure, ReadFailure::kTooLarge);
  EXPECT_EQ(read.size, kThreeGigabytes);
  EXPECT_NE(read.error.find("has 3221225472 bytes, more than the limit of 8192"), std::string::npos)
      << read.error;
  EXPECT_LT(readMeanwhile, 8192u) << "bytes read from the file";
}

TEST(ReadLimited, OnlyRegularFilesAreRead) {
  TempFolder folder;
  const fs::path pipe = folder.path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  fs::create_directory(folder.path() / "folder");
  // A pipe without a writer would block an ordinary open; it is refused at once.
  for (const fs::path& path : {pipe, folder.path() / "folder"}) {
    const FileRead read = readFileLimited(path, 8192);
    EXPECT_EQ(read.failure, ReadFailure::kNotRegularFile) << path;
    EXPECT_EQ(read.error, path.string() + " is not a regular file");
  }
  const FileRead missing = readFileLimited(folder.path() / "missing", 8192);
  EXPECT_EQ(missing.failure, ReadFailure::kMissing);
  EXPECT_EQ(missing.error, (folder.path() / "missing").string() + " does not exist");
}

}  // namespace
}  // namespace tamo::test
