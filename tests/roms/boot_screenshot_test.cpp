// The boot screen of the built-in ROM set as the headless runner's `--frames 222
// --screenshot` writes it, compared pixel for pixel with a golden image.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/screenshot.h"
#include "core/machine.h"
#include "core/screen_text.h"
#include "roms/builtin_roms.h"
#include "tests/support/golden_image.h"
#include "video/memory_toolkit.h"

namespace tamo::test {
namespace {

namespace fs = std::filesystem;

// TAMO_REBASELINE=1 ctest -R BootScreen rewrites it after an intended change.
const fs::path kGoldenBootScreen = fs::path(TAMO_ROMS_GOLDEN_DIR) / "boot_screen.png";

// The cursor flips every 20 frames and shows solid from frame 210 to 229; the last frame
// presented up to frame 222 (every fourth, from the first) is frame 221, amid that time.
constexpr uint64_t kScreenshotFrames = 222;

// Shows frames as the headless runner does: through FastBlit into memory.
class ScreenshotToolkit : public MemoryToolkit {
 public:
  void messageBox(const std::string& text) override { ADD_FAILURE() << text; }
};

TEST(BootScreenTest, ScreenshotOfTheBootScreenMatchesTheGoldenImage) {
  ScreenshotToolkit toolkit;
  auto machine = std::make_unique<Machine>(toolkit);  // the record is too big for the stack
  machine->load(builtinRoms());
  machine->start();
  machine->runFrames(kScreenshotFrames);
  ASSERT_EQ(machine->runState, RunState::kRunning);
  ASSERT_EQ(machine->offTableInstructions, 0u);
  const int32_t borderPixel = toolkit.borderPixel();

  expectMatchesGolden(kGoldenBootScreen, [&](const fs::path& path, std::string& error) {
    return writeScreenshotImage(path, toolkit.display(), borderPixel, error);
  });
}

// Every screen code of the first set, 0-255, from row 2 on: the letters, the graphics at the
// C64's codes with the shapes its keycaps show (65 spade, 83 heart, 81 ball, 87 circle), and
// their reverses (160 a solid cell).
const fs::path kGoldenCharacters = fs::path(TAMO_ROMS_GOLDEN_DIR) / "graphics_characters.png";

TEST(BootScreenTest, EveryScreenCodeMatchesTheGoldenImage) {
  ScreenshotToolkit toolkit;
  auto machine = std::make_unique<Machine>(toolkit);
  machine->load(builtinRoms());
  machine->start();
  machine->runFrames(kScreenshotFrames);
  // The cursor stops blinking and its cell is blanked, so the picture does not depend on
  // how long the boot took.
  constexpr int32_t kBlinkOff = 0x00CC, kRowPointer = 0x00D1, kCursorColumn = 0x00D3;
  machine->mem[kBlinkOff] = 1;
  machine->mem[(machine->mem[kRowPointer] | machine->mem[kRowPointer + 1] << 8) +
               machine->mem[kCursorColumn]] = ' ';
  for (int code = 0; code < 256; ++code) {
    machine->mem[0x0400 + 2 * kTextColumns + code] = static_cast<uint8_t>(code);
  }
  machine->runFrames(8);
  const int32_t borderPixel = toolkit.borderPixel();
  expectMatchesGolden(kGoldenCharacters, [&](const fs::path& path, std::string& error) {
    return writeScreenshotImage(path, toolkit.display(), borderPixel, error);
  });
}

}  // namespace
}  // namespace tamo::test
