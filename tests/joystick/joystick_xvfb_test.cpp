// The real program on a virtual display: keypad 8 held as a user holds it drives port 2, which
// the control-port fixture shows as the border colour ($DC00's low nibble) and Right Ctrl as
// the background ($DC00's high nibble, fire in bit 4). The keypad joystick on port 2 is the
// choice the settings kept from an earlier run.
#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <thread>

#include "c64/palette.h"
#include "tests/joystick/ports_fixture.h"
#include "tests/ui/xvfb_session.h"

namespace tamo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kNothingHeld = c64::kPalPalette[15];  // light grey: $DC00 = $FF
constexpr uint32_t kHeld = c64::kPalPalette[14];         // light blue: a line low

TEST(JoystickXvfb, KeypadEightHeldPullsPortTwoUpAndRightCtrlFires) {
  XvfbSession x;
  ASSERT_TRUE(x.started()) << "Xvfb did not start";
  const std::filesystem::path folder = std::filesystem::path(TAMO_SHOT_DIR) / "joystick";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "roms");
  std::filesystem::create_directories(folder / "config" / "Tamo Emu");
  writePortsFixtureRoms(folder / "roms");
  std::ofstream(folder / "config" / "Tamo Emu" / "tamo.ini") << "[joystick]\nport2=keypad\n";

  ChildProcess tamo({TAMO_EXECUTABLE, "--machine", "c64", "--roms", (folder / "roms").string()},
                    x.display(), folder / "tamo.log",
                    {{"LSAN_OPTIONS", "suppressions=" TAMO_LSAN_SUPPRESSIONS},
                     {"XDG_CONFIG_HOME", (folder / "config").string()}});
  const auto window = x.findWindow("^Tamo Emu, ", true, 20s);
  ASSERT_TRUE(window) << "no main window";
  x.run("xdotool windowfocus --sync " + *window);

  // Screenshots until `count` pixels show `rgb`, for up to five seconds.
  auto shows = [&](const std::string& name, uint32_t rgb) {
    int seen = 0;
    for (int attempt = 0; attempt < 25 && seen < 20'000; ++attempt) {
      std::this_thread::sleep_for(200ms);
      const std::filesystem::path file = folder / (name + ".png");
      x.run("import -window root " + file.string());
      const QImage image =
          QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
      seen = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) seen += (image.pixel(x, y) & 0xFFFFFF) == rgb;
      }
    }
    return seen;
  };
  EXPECT_GE(shows("nothing-held", kNothingHeld), 20'000) << "no light grey border";
  x.run("xdotool keydown KP_8");
  EXPECT_GE(shows("keypad-8", kHeld), 20'000) << "keypad 8 did not pull $DC00 bit 0 low";
  x.run("xdotool keyup KP_8");
  EXPECT_GE(shows("let-go", kNothingHeld), 20'000);
  x.run("xdotool keydown Control_R");
  EXPECT_GE(shows("right-ctrl", kHeld), 20'000) << "Right Ctrl did not fire";
  x.run("xdotool keyup Control_R");
  EXPECT_GE(shows("fire-let-go", kNothingHeld), 20'000);
  ASSERT_TRUE(x.closeWindow(*window));
  EXPECT_EQ(tamo.waitForExit(10s), std::optional<int>(0)) << "the program did not end";
}

}  // namespace
}  // namespace tamo::test
