/*
 * Writes the frame held by a display to a picture file, plain, cut to a rectangle, or stretched
 * inside a coloured border. Each path first makes sure that a frame exists, then builds a 32-bit
 * image in memory and passes it to one shared encoder and writer. A failure at any step comes back
 * as false, with the reason in `error`.
 */
#include "app/screenshot.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>

#include "app/image_format.h"
#include "common/file_output.h"

namespace tamo {

namespace {

// Format_RGB32 expects 0xFF in the top byte, while border colours arrive as 0x00RRGGBB.
constexpr uint32_t kOpaque = 0xFF000000;

// The picture of a frame stretched to width x height, nearest source pixel to each
// destination pixel's centre (320 x 200 onto 320 x 208: eight source rows appear twice).
QImage stretchedFrame(const MemoryDisplay& display, int32_t width, int32_t height) {
  QImage image(width, height, QImage::Format_RGB32);
  const int32_t sourceWidth = display.width();
  const int32_t sourceHeight = display.height();
  for (int32_t y = 0; y < height; ++y) {
    // (2y + 1) / (2 * height) is the centre of row y as a fraction of the height. For 200 rows
    // onto 208, y = 12 gives 5000 / 416 = 12 and y = 13 gives 5400 / 416 = 12, so source row 12
    // appears twice. The last row, 207, gives 199, so the result stays below sourceHeight. With
    // equal sizes each row maps to itself.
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

// Encodes in memory, then writes through the program's one file writer, so the file name is
// used as the bytes given and a failed write leaves nothing behind.
bool saveImage(const std::filesystem::path& path, const QImage& image, std::string& error) {
  // The suffix alone picks the format, and an unknown one is refused before any encoding.
  const char* format = pictureFormatOf(path.string());
  if (format == nullptr) {
    error = "cannot write " + path.string() + ": the name should end in " + kImageSuffixes;
    return false;
  }
  QByteArray encoded;
  QBuffer buffer(&encoded);
  // QImage::save needs a device open for writing; the bytes land in `encoded`, which must outlive
  // the buffer.
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) {
    error = "cannot write " + path.string() + ": " + format + " encoding failed";
    return false;
  }
  return writeBytesAtomically(path, encoded.constData(), static_cast<size_t>(encoded.size()),
                              error);
}

bool requireFrame(const std::filesystem::path& path, const MemoryDisplay& display,
                  std::string& error) {
  if (display.hasFrame()) return true;
  error = "cannot write " + path.string() + ": no frame has been presented";
  return false;
}

}  // namespace

bool writeFrameImage(const std::filesystem::path& path, const MemoryDisplay& display,
                     std::string& error) {
  if (!requireFrame(path, display, error)) return false;
  // Passing the display's own size makes the stretch a plain copy.
  return saveImage(path, stretchedFrame(display, display.width(), display.height()), error);
}

bool writeScreenshotImage(const std::filesystem::path& path, const MemoryDisplay& display,
                          int32_t borderPixel, std::string& error, const BorderLines& borderLines,
                          int32_t pictureHeight) {
  if (!requireFrame(path, display, error)) return false;
  // The margins stay fixed at 24 rows above and 31 below: a picture of 200 rows gives a box of
  // 255.
  const int32_t boxHeight = kBorderBoxHeight - kPictureHeight + pictureHeight;
  QImage window(kBorderBoxWidth, boxHeight, QImage::Format_RGB32);
  for (int32_t y = 0; y < boxHeight; ++y) {
    const int32_t pixel = borderLines.pixelOfRow(y, kPictureTop, pictureHeight, borderPixel);
    auto* row = reinterpret_cast<uint32_t*>(window.scanLine(y));
    // Fills the full width, also where the picture goes, so this loop must run before the copy
    // below.
    std::fill(row, row + kBorderBoxWidth, kOpaque | static_cast<uint32_t>(pixel));
  }
  const QImage picture = stretchedFrame(display, kPictureWidth, pictureHeight);
  for (int32_t y = 0; y < pictureHeight; ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    // kPictureLeft is added after the cast, so it counts pixels and not bytes.
    auto* to = reinterpret_cast<uint32_t*>(window.scanLine(kPictureTop + y)) + kPictureLeft;
    std::copy(from, from + kPictureWidth, to);
  }
  return saveImage(path, window, error);
}

bool writeWholeScreenshotImage(const std::filesystem::path& path, const MemoryDisplay& display,
                               std::string& error) {
  // The display already contains its border, so no box is drawn around it.
  return writeFrameImage(path, display, error);
}

bool writeWindowImage(const std::filesystem::path& path, const MemoryDisplay& display, int32_t x,
                      int32_t y, int32_t width, int32_t height, std::string& error) {
  if (!requireFrame(path, display, error)) return false;
  QImage image(width, height, QImage::Format_RGB32);
  for (int32_t row = 0; row < height; ++row) {
    auto* to = reinterpret_cast<uint32_t*>(image.scanLine(row));
    for (int32_t column = 0; column < width; ++column) {
      // x and y are the display position of the image's top left pixel. These loops do not clip
      // the rectangle.
      to[column] = kOpaque | static_cast<uint32_t>(display.pixel(x + column, y + row));
    }
  }
  return saveImage(path, image, error);
}

}  // namespace tamo
