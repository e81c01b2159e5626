/*
 * Sets up the machine in two parts: load() clears memory, copies in the ROM images and derives the
 * character data and caption from them, while start() sets only PC and run flags. The clearing
 * must come first, or it would wipe the images.
 */
#include <algorithm>

#include "common/toolkit.h"
#include "core/machine.h"

namespace tamo {
namespace {

constexpr uint8_t kTestProgram[] = {0xA9, 0x70, 0x69, 0x90, 0x00, 0x00};  // LDA, ADC, BRK, BRK

// A short image leaves the rest of its region as it was, zero after load()'s clearing; a long one
// is cut at `size`.
void copyImage(const std::vector<uint8_t>& image, size_t size, uint8_t* region) {
  std::copy_n(image.begin(), std::min(image.size(), size), region);
}

}  // namespace

void Machine::load(const RomImages& roms) {
  setuppalette();
  sp = 0xFF;
  LogicalFlag = 1;
  std::fill(mem.begin(), mem.begin() + 0x10000, 0);

  copyImage(roms.kernal, kKernalSize, &mem[cell::kKernal]);
  copyImage(roms.basic, kBasicSize, &mem[cell::kBasic]);
  copyImage(roms.chargen, kChargenSize, &mem[cell::kCharacterRom]);
  std::copy_n(&mem[cell::kCharacterRom], kChargenSize, &mem[cell::kCharacterCopy]);
  std::copy_n(&mem[cell::kCharacterRom], kChargenSize, characterImage.begin());
  forgetDrawnLines();

  mem[cell::kRasterLine] = 0;
  // Low byte first, the order in which the 6510 reads a vector.
  mem[cell::kInterruptVector] = cell::kFrameInterrupt & 0xFF;
  mem[cell::kInterruptVector + 1] = cell::kFrameInterrupt >> 8;
  toolkit_.setDisplayForeColour(0xFFFFFF);
  caption = captionFor(mem[cell::kRevision]);
  toolkit_.setCaption(caption);
  std::copy(std::begin(kTestProgram), std::end(kTestProgram), &mem[cell::kTestProgram]);
}

void Machine::start() {
  PC = cell::kReset;
  deb = kFalse;
  skiplevel = 3;
}

}  // namespace tamo
