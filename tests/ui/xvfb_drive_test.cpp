// The real program on a virtual display: "File" > "Load D64" opened from the menu bar with
// the mouse, the file name typed into the dialog, and the disk's first program started.
#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <thread>

#include "drive/d64_image.h"
#include "tests/ui/xvfb_session.h"

namespace tamo::test {
namespace {

using namespace std::chrono_literals;

constexpr char kBuiltInCaption[] = "^Tamo Emu, Rom Revision Unkown $";
constexpr uint32_t kRed = 0xEE0000;  // the palette's red, as the window shows it

std::vector<uint8_t> petscii(const std::string& text) {
  return {text.begin(), text.end()};
}

// The rectangle the colour fills in the picture.
QRect areaOf(const QImage& image, uint32_t colour) {
  QRect area;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == colour) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

TEST(XvfbDrive, LoadD64FromTheMenuStartsTheFirstProgram) {
  XvfbSession x;
  ASSERT_TRUE(x.started()) << "Xvfb did not start";
  const std::filesystem::path folder = std::filesystem::path(TAMO_SHOT_DIR) / "load_d64";
  std::filesystem::create_directories(folder);
  // The first program turns the border red: LDA #2, STA $D020, RTS at $C000.
  auto disk = drive::D64Image::formatted(petscii("XVFB"), petscii("01"));
  const std::vector<uint8_t> program = {0x00, 0xC0, 0xA9, 0x02, 0x8D, 0x20, 0xD0, 0x60};
  ASSERT_TRUE(disk.writeFile(petscii("RED BORDER"), program, false).ok());
  const std::filesystem::path image = folder / "red.d64";
  {
    std::ofstream out(image, std::ios::binary);
    out.write(reinterpret_cast<const char*>(disk.bytes().data()),
              static_cast<std::streamsize>(disk.bytes().size()));
  }

  std::filesystem::remove_all(folder / "config");  // no choices left from an earlier run
  ChildProcess tamo({TAMO_EXECUTABLE}, x.display(), folder / "tamo.log",
                    {{"LSAN_OPTIONS", "suppressions=" TAMO_LSAN_SUPPRESSIONS},
                     {"XDG_CONFIG_HOME", (folder / "config").string()}});
  const auto window = x.findWindow(kBuiltInCaption, true, 20s);
  ASSERT_TRUE(window) << "no window with the built-in ROM set's caption";
  std::this_thread::sleep_for(500ms);  // the monitor's prompt

  // "File" is the menu bar's first entry; "Load D64" its first item.
  x.run("xdotool mousemove --window " + *window + " 18 10 click 1");
  std::this_thread::sleep_for(300ms);
  x.run("xdotool key Down Return");
  const auto dialog = x.findWindow("^Load D64$", true, 10s);
  ASSERT_TRUE(dialog) << "the file dialog did not open";
  x.run("xdotool windowfocus --sync " + *dialog);
  x.run("xdotool type --delay 5 '" + image.string() + "'");
  x.run("xdotool key Return");

  QRect red;
  const std::filesystem::path shot = folder / "started.png";
  for (int attempt = 0; attempt < 50 && red.width() < 300; ++attempt) {
    std::this_thread::sleep_for(200ms);
    x.run("import -window root " + shot.string());
    red = areaOf(
        QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32), kRed);
  }
  EXPECT_EQ(red.size(), QSize(360, 263)) << "the border did not turn red; see " << shot;
  EXPECT_NE(x.run("xprop -id " + *window + " WM_NAME").find("Tamo Emu, Rom Revision Unkown "),
            std::string::npos);

  ASSERT_TRUE(x.closeWindow(*window));
  EXPECT_EQ(tamo.waitForExit(10s), std::optional<int>(0));
}

}  // namespace
}  // namespace tamo::test
