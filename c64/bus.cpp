/*
 * Turns the processor port's state into page tables that the inline accessors in the header index
 * by an address's high byte. A port write, a reset or a newly attached chip leads to rebuildPages,
 * which lays RAM, ROM or chips over the pages and then lets applyWatch divert the watched stores.
 * A base of 0 sends an access to the page's device instead of memory. The port's two cells are
 * kept up to date in RAM, so reads of them need no special path.
 */
#include "c64/bus.h"

namespace tamo::c64 {
namespace {

constexpr uint8_t kBasicPage = 0xA0;
constexpr uint8_t kIoPage = 0xD0;
constexpr uint8_t kKernalPage = 0xE0;
constexpr int kRomPages = kRomSize / 256;

// The base of a page that lies at `start`: its cells are reached by the full address.
uintptr_t baseOf(const uint8_t* start, int page) {
  // Unsigned arithmetic may wrap here and wraps back when the address is added: for page $A0 the
  // base is start - $A000, so address $A123 reaches start + $123.
  return reinterpret_cast<uintptr_t>(start) - static_cast<uintptr_t>(page) * 256;
}

uint8_t readNothing(void*, uint16_t) {
  return 0xFF;
}
void writeNothing(void*, uint16_t, uint8_t) {}

// Stands in a slot until a chip is attached, so the function pointers called there are not null.
constexpr IoDevice kNoDevice{&readNothing, &writeNothing, nullptr};

struct SlotRange {
  IoSlot slot;
  uint8_t firstPage;
  int pages;
};
constexpr SlotRange kSlotRanges[] = {
    {IoSlot::kVic, 0xD0, 4},  {IoSlot::kSid, 0xD4, 4},       {IoSlot::kCia1, 0xDC, 1},
    {IoSlot::kCia2, 0xDD, 1}, {IoSlot::kExpansion, 0xDE, 2},
};

}  // namespace

Bus::Bus(uint8_t* ram, const uint8_t* basic, const uint8_t* kernal, const uint8_t* characters)
    : ram_(ram), basic_(basic), kernal_(kernal), characters_(characters) {
  slots_.fill(kNoDevice);
  reset();
}

void Bus::attach(IoSlot slot, IoDevice device) {
  slots_[static_cast<int>(slot)] = device;
  // The page tables hold copies of the slot's device, so a rebuild is forced for the new one to be
  // reached.
  mappedLines_ = 0xFF;
  rebuildPages();
}

void Bus::watchWrites(const std::array<uint64_t, 4>& pages, IoDevice watcher) {
  watched_ = pages;
  watcher_ = watcher;
  applyWatch();
}

// RAM pages write straight unless watched; colour RAM through its mask or the watcher.
void Bus::applyWatch() {
  const bool io = bankingFor(mappedLines_).d000 == D000Area::kIo;
  for (int page = 0; page < 256; ++page) {
    const bool colourRam =
        io && page >= (kColourRamStart >> 8) && page < (kColourRamStart >> 8) + 4;
    if (colourRam) {
      writeDevice_[page] =
          watcher_.write != nullptr ? watcher_ : IoDevice{&readNothing, &writeColourRam, this};
      continue;
    }
    if (io && page >= kIoPage && page < kKernalPage) continue;  // a chip's
    // Page $44 is 68, so its mark is bit 4 of word 1. A page no longer marked gets its straight
    // RAM base back below.
    if ((watched_[page >> 6] >> (page & 63) & 1) != 0 && watcher_.write != nullptr) {
      writeBase_[page] = 0;
      writeDevice_[page] = watcher_;
    } else {
      writeBase_[page] = baseOf(ram_ + page * 256, page);
    }
  }
}

void Bus::storeWatched(uint16_t address, uint8_t value) {
  // The watcher receives only an address, so the banking decides again whether $D800-$DBFF means
  // colour RAM or the RAM beneath.
  const bool io = bankingFor(mappedLines_).d000 == D000Area::kIo;
  if (io && (address >> 10) == (kColourRamStart >> 10)) {
    colourRam_[address - kColourRamStart] = value & 0x0F;
  } else {
    ram_[address] = value;
  }
}

void Bus::reset() {
  portDirection_ = 0;
  portData_ = 0;
  portFloating_ = 0;
  portFallsAt_ = 0;
  mappedLines_ = 0xFF;
  updatePortCells();
  rebuildPages();
}

void Bus::updatePortCells() {
  ram_[0] = portDirection_;
  // Driven bits read back the data register, inputs their pull-up or held level. With direction
  // $2F and data $37, the driven part is $27 and the pull-up on bit 4 adds $10, giving $37 when
  // bits 6 and 7 hold 0.
  ram_[1] =
      static_cast<uint8_t>((portData_ & portDirection_) |
                           ((kPortPullUps | (portFloating_ & kPortFloating)) & ~portDirection_));
}

void Bus::settlePort(uint64_t cycle) {
  // Both falling bits share one deadline; nothing is done unless an undriven one is still high.
  if ((portFloating_ & kPortFalling & ~portDirection_) == 0 || cycle < portFallsAt_) return;
  portFloating_ &= static_cast<uint8_t>(~(kPortFalling & ~portDirection_));
  updatePortCells();
}

void Bus::mapRange(uint8_t firstPage, int pages, const uint8_t* read, uint8_t* write) {
  for (int i = 0; i < pages; ++i) {
    readBase_[firstPage + i] = baseOf(read + i * 256, firstPage + i);
    writeBase_[firstPage + i] = baseOf(write + i * 256, firstPage + i);
  }
}

void Bus::mapIo() {
  for (const SlotRange& range : kSlotRanges) {
    for (int i = 0; i < range.pages; ++i) {
      const uint8_t page = range.firstPage + i;
      readBase_[page] = 0;
      writeBase_[page] = 0;
      readDevice_[page] = writeDevice_[page] = slots_[static_cast<int>(range.slot)];
    }
  }
  // Colour RAM: read straight, written through its 4-bit mask.
  for (int i = 0; i < 4; ++i) {
    const uint8_t page = (kColourRamStart >> 8) + i;
    readBase_[page] = baseOf(colourRam_.data() + i * 256, page);
    writeBase_[page] = 0;
    writeDevice_[page] = IoDevice{&readNothing, &writeColourRam, this};
  }
}

// Stores under a ROM always reach the RAM beneath, so only the read side of a ROM area
// changes with the banking.
void Bus::rebuildPages() {
  const uint8_t lines = bankingLines();
  // The lines are 0-7, so a mappedLines_ of 0xFF never matches and forces a full rebuild, starting
  // from RAM everywhere.
  if (lines == mappedLines_) return;
  if (mappedLines_ == 0xFF) mapRange(0, 256, ram_, ram_);
  mappedLines_ = lines;
  const Banking banking = bankingFor(lines);
  mapRange(kBasicPage, kRomPages, banking.basic ? basic_ : ram_ + kBasicPage * 256,
           ram_ + kBasicPage * 256);
  mapRange(kKernalPage, kRomPages, banking.kernal ? kernal_ : ram_ + kKernalPage * 256,
           ram_ + kKernalPage * 256);
  switch (banking.d000) {
    case D000Area::kRam:
      mapRange(kIoPage, 16, ram_ + kIoPage * 256, ram_ + kIoPage * 256);
      break;
    case D000Area::kCharacterRom:
      mapRange(kIoPage, 16, characters_, ram_ + kIoPage * 256);
      break;
    case D000Area::kIo:
      mapIo();
      break;
  }
  // Must come last: mapRange and mapIo have overwritten the write entries, which would drop the
  // watch on those pages.
  applyWatch();
}

uint8_t Bus::readChip(uint16_t address, uint64_t cycle) {
  clock = cycle;
  const IoDevice& device = readDevice_[address >> 8];
  return device.read(device.chip, address);
}

void Bus::writeChip(uint16_t address, uint8_t value, uint64_t cycle) {
  clock = cycle;
  writeElsewhere(address, value);
}

void Bus::writeElsewhere(uint16_t address, uint8_t value) {
  if (address <= 1) {
    writePort(address, value);
    return;
  }
  const IoDevice& device = writeDevice_[address >> 8];
  device.write(device.chip, address, value);
}

// The floating bits take the level of every write while driven; those switched to input
// hold it until they fall.
void Bus::writePort(uint16_t address, uint8_t value) {
  // Levels whose time has run out must fall before the new direction and data are merged in, or
  // they would be carried on.
  settlePort(clock);
  const uint8_t drivenBefore = portDirection_;
  if (address == 0) {
    portDirection_ = value;
  } else {
    portData_ = value;
  }
  portFloating_ =
      static_cast<uint8_t>((portFloating_ & ~portDirection_) | (portData_ & portDirection_));
  // The countdown starts only when bit 6 or 7 goes from output to input; later writes that leave
  // them inputs do not extend it.
  if ((drivenBefore & ~portDirection_ & kPortFalling) != 0) portFallsAt_ = clock + kPortFallCycles;
  updatePortCells();
  rebuildPages();
}

void Bus::writeColourRam(void* context, uint16_t address, uint8_t value) {
  static_cast<Bus*>(context)->colourRam_[address - kColourRamStart] = value & 0x0F;
}

}  // namespace tamo::c64
