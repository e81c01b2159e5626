#pragma once

// Golden pictures: a test writes its PNG and compares it pixel for pixel with a committed
// one. After an intended change of the picture, run the test with TAMO_REBASELINE=1 to
// rewrite the golden file from the current code, look at it, and commit it with the change.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace tamo::test {

inline QImage readPng(const std::filesystem::path& path) {
  return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
}

// `write(path, error)` writes the picture under test. Compares it with `golden`, or rewrites
// `golden` (and skips the test) when TAMO_REBASELINE=1.
inline void expectMatchesGolden(
    const std::filesystem::path& golden,
    const std::function<bool(const std::filesystem::path&, std::string&)>& write) {
  std::string error;
  const char* rebaseline = std::getenv("TAMO_REBASELINE");
  if (rebaseline != nullptr && std::string(rebaseline) == "1") {
    ASSERT_TRUE(write(golden, error)) << error;
    GTEST_SKIP() << "rewrote " << golden;
  }
  const std::filesystem::path written =
      std::filesystem::path(::testing::TempDir()) /
      ("tamo_golden_" + std::to_string(getpid()) + "_" + golden.filename().string());
  ASSERT_TRUE(write(written, error)) << error;
  const QImage actual = readPng(written);
  std::filesystem::remove(written);

  const QImage expected = readPng(golden);
  ASSERT_FALSE(expected.isNull()) << "no golden image at " << golden
                                  << "; TAMO_REBASELINE=1 writes it";
  ASSERT_EQ(actual.size(), expected.size());
  int differing = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      if ((actual.pixel(x, y) & 0xFFFFFF) == (expected.pixel(x, y) & 0xFFFFFF)) continue;
      if (differing++ == 0) ADD_FAILURE() << "first differing pixel at (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(differing, 0) << "pixels differing from " << golden;
}

}  // namespace tamo::test
