#include "app/screenshot.h"

#include <QImage>
#include <QSaveFile>
#include <QString>
#include <algorithm>

namespace tamo {

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

// The picture of a frame stretched to width x height, nearest source pixel to each
// destination pixel's centre (320 x 200 onto 320 x 208: eight source rows appear twice).
QImage stretchedFrame(const MemoryDisplay& display, int32_t width, int32_t height) {
  QImage image(width, height, QImage::Format_RGB32);
  const int32_t sourceWidth = display.width();
  const int32_t sourceHeight = display.height();
  for (int32_t y = 0; y < height; ++y) {
    const int32_t sourceY =
        static_cast<int32_t>((2 * int64_t{y} + 1) * sourceHeight / (2 * height));
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int32_t x = 0; x < width; ++x) {
      const int32_t sourceX =
          static_cast<int32_t>((2 * int64_t{x} + 1) * sourceWidth / (2 * width));
      row[x] = kOpaque | display.pixel(sourceX, sourceY);
    }
  }
  return image;
}

bool savePng(const std::filesystem::path& path, const QImage& image, std::string& error) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::error_code ignored;
  if (!std::filesystem::is_directory(folder, ignored)) {
    error = "cannot write " + path.string() + ": the folder " + folder.string() + " does not exist";
    return false;
  }
  // QSaveFile writes to a temporary file beside the target and renames it on commit.
  QSaveFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly)) {
    error = "cannot write " + path.string() + ": " + file.errorString().toStdString();
    return false;
  }
  if (!image.save(&file, "PNG")) {
    file.cancelWriting();
    error = "cannot write " + path.string() + ": PNG encoding failed";
    return false;
  }
  if (!file.commit()) {
    error = "cannot write " + path.string() + ": " + file.errorString().toStdString();
    return false;
  }
  return true;
}

bool requireFrame(const std::filesystem::path& path, const MemoryDisplay& display,
                  std::string& error) {
  if (display.hasFrame()) return true;
  error = "cannot write " + path.string() + ": no frame has been presented";
  return false;
}

}  // namespace

bool writeFramePng(const std::filesystem::path& path, const MemoryDisplay& display,
                   std::string& error) {
  if (!requireFrame(path, display, error)) return false;
  return savePng(path, stretchedFrame(display, display.width(), display.height()), error);
}

bool writeScreenshotPng(const std::filesystem::path& path, const MemoryDisplay& display,
                        int32_t borderPixel, std::string& error) {
  if (!requireFrame(path, display, error)) return false;
  QImage window(kBorderBoxWidth, kBorderBoxHeight, QImage::Format_RGB32);
  window.fill(kOpaque | static_cast<uint32_t>(borderPixel));
  const QImage picture = stretchedFrame(display, kPictureWidth, kPictureHeight);
  for (int32_t y = 0; y < kPictureHeight; ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    auto* to = reinterpret_cast<uint32_t*>(window.scanLine(kPictureTop + y)) + kPictureLeft;
    std::copy(from, from + kPictureWidth, to);
  }
  return savePng(path, window, error);
}

}  // namespace tamo
