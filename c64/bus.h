#pragma once

// The address space as the C64's processor sees it: 64 KB of RAM with the BASIC and KERNAL
// ROMs, the character ROM and the I/O chips banked over it by the processor port.
//
// Every access goes through one of 256 read and 256 write pages. A page is either straight
// memory (RAM, ROM, colour RAM reads) or an I/O device; the tables are rebuilt only when the
// banking lines change, so a RAM access costs one table load and nothing is called through a
// virtual function.

#include <array>
#include <cstdint>

namespace tamo::c64 {

constexpr uint32_t kRamSize = 0x10000;
constexpr uint32_t kRomSize = 0x2000;  // BASIC and KERNAL each
constexpr uint32_t kCharacterRomSize = 0x1000;
constexpr uint32_t kColourRamSize = 0x400;
constexpr uint16_t kColourRamStart = 0xD800;

// An I/O chip as the bus reaches it: two plain functions and the chip they work on. Each
// gets the full address; a chip mirrors its registers over its slot itself.
struct IoDevice {
  uint8_t (*read)(void* chip, uint16_t address) = nullptr;
  void (*write)(void* chip, uint16_t address, uint8_t value) = nullptr;
  void* chip = nullptr;
};

// The I/O area at $D000-$DFFF, colour RAM ($D800-$DBFF) aside, which the bus owns.
enum class IoSlot : uint8_t {
  kVic,        // $D000-$D3FF
  kSid,        // $D400-$D7FF
  kCia1,       // $DC00-$DCFF
  kCia2,       // $DD00-$DDFF
  kExpansion,  // $DE00-$DFFF
};
constexpr int kIoSlots = 5;

// What shows at $D000-$DFFF.
enum class D000Area : uint8_t { kRam, kCharacterRom, kIo };

// What the processor sees for one combination of the port's LORAM (bit 0), HIRAM (bit 1)
// and CHAREN (bit 2) lines, with no cartridge in the expansion port.
struct Banking {
  bool basic;   // BASIC ROM at $A000-$BFFF
  bool kernal;  // KERNAL ROM at $E000-$FFFF
  D000Area d000;
};

constexpr Banking bankingFor(uint8_t lines) {
  const bool loram = (lines & 1) != 0;
  const bool hiram = (lines & 2) != 0;
  const bool charen = (lines & 4) != 0;
  const D000Area d000 = !loram && !hiram ? D000Area::kRam
                        : charen         ? D000Area::kIo
                                         : D000Area::kCharacterRom;
  return Banking{loram && hiram, hiram, d000};
}

class Bus {
 public:
  // Input lines of the processor port that read high when the port does not drive them:
  // the three banking lines (pulled up, so an undriven port banks everything in) and the
  // cassette switch sense. The motor line (bit 5) reads low. Bit 3 and the unconnected
  // bits 6 and 7 float: they keep the level last driven, and bits 6 and 7 fall to 0 some
  // time after the port stops driving them (their charge leaks away).
  static constexpr uint8_t kPortPullUps = 0x17;
  static constexpr uint8_t kPortFloating = 0xC8;
  static constexpr uint8_t kPortFalling = 0xC0;
  static constexpr uint64_t kPortFallCycles = 350'000;  // about a third of a second

  // `ram` is the 64 KB the bus works on; the ROM images stay the caller's and must live
  // as long as the bus.
  Bus(uint8_t* ram, const uint8_t* basic, const uint8_t* kernal, const uint8_t* characters);
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  void attach(IoSlot slot, IoDevice device);
  // Stores to the pages marked (bit p % 64 of pages[p / 64]) that reach RAM, and every store
  // to colour RAM, go to `watcher` instead, which makes them with storeWatched: the video
  // chip catches up before memory it reads changes.
  void watchWrites(const std::array<uint64_t, 4>& pages, IoDevice watcher);
  void storeWatched(uint16_t address, uint8_t value);
  // The port as after a reset: every line an input, so all ROMs and the I/O are in.
  void reset();

  uint8_t read(uint16_t address) {
    if (const uint8_t* cell = readCell(address)) [[likely]]
      return *cell;
    const IoDevice& device = readDevice_[address >> 8];
    return device.read(device.chip, address);
  }
  void write(uint16_t address, uint8_t value) {
    if (uint8_t* cell = writeCell(address)) [[likely]] {
      *cell = value;
      return;
    }
    writeElsewhere(address, value);
  }

  // The two ways of read() and write() apart, for a processor that keeps the access clock
  // itself: the cell an access reaches straight (nullptr: a chip, or the processor port),
  // and the way to a chip, which sets `clock` to the cycle of the access first.
  const uint8_t* readCell(uint16_t address) const {
    const uintptr_t base = readBase_[uint32_t{address} >> 8];
    if (base == 0) return nullptr;
    const auto* cell = reinterpret_cast<const uint8_t*>(base + address);
    if (cell == nullptr) __builtin_unreachable();  // spares the caller a second test
    return cell;
  }
  // The processor port's two cells are the one exception in a RAM page; a compare costs
  // less than a call for every store to page zero.
  uint8_t* writeCell(uint16_t address) const {
    const uintptr_t base = writeBase_[uint32_t{address} >> 8];
    if (base == 0 || address <= 1) return nullptr;
    auto* cell = reinterpret_cast<uint8_t*>(base + address);
    if (cell == nullptr) __builtin_unreachable();
    return cell;
  }
  [[gnu::cold, gnu::noinline]] uint8_t readChip(uint16_t address, uint64_t cycle);
  [[gnu::cold, gnu::noinline]] void writeChip(uint16_t address, uint8_t value, uint64_t cycle);

  // What a read would give, without touching a chip: an I/O cell reads as the RAM beneath.
  // For the debugger, the disassembler and memory dumps.
  uint8_t peek(uint16_t address) const {
    const uint8_t* cell = readCell(address);
    return cell != nullptr ? *cell : ram_[address];
  }

  // The processor port: $00 is the direction register (1: output), $01 the data register.
  // RAM cells $00 and $01 hold what the port reads, so page zero is read straight from RAM.
  uint8_t portDirection() const { return portDirection_; }
  uint8_t portData() const { return portData_; }
  // LORAM, HIRAM and CHAREN as the banking logic sees them.
  uint8_t bankingLines() const { return (portData_ | ~portDirection_) & 7; }
  // Lets the floating bits that have not been driven since kPortFallCycles fall, at `cycle`.
  void settlePort(uint64_t cycle);

  uint8_t* ram() { return ram_; }

  // The snapshot's fields (c64/snapshot.h); after a load the pages follow the port.
  template <typename Archive>
  void serialize(Archive& a) {
    a(colourRam_, portDirection_, portData_);
  }
  void remap() {
    mappedLines_ = 0xFF;
    updatePortCells();
    rebuildPages();
  }

  // The cycle of the access under way: set at the start of each instruction, one more for
  // each access the processor makes.
  uint64_t clock = 0;

  // 1024 cells of 4 bits; the processor reads the upper nibble as 0.
  const uint8_t* colourRam() const { return colourRam_.data(); }
  uint8_t* colourRam() { return colourRam_.data(); }
  const uint8_t* characterRom() const { return characters_; }

 private:
  void rebuildPages();
  void updatePortCells();
  void mapRange(uint8_t firstPage, int pages, const uint8_t* read, uint8_t* write);
  void mapIo();
  void writeElsewhere(uint16_t address, uint8_t value);
  void applyWatch();
  void writePort(uint16_t address, uint8_t value);
  static void writeColourRam(void* bus, uint16_t address, uint8_t value);

  // Each page as the base its cells are reached from by their full address (where the page
  // lies, less the page's own address), so an access adds no mask; 0 where a chip answers.
  std::array<uintptr_t, 256> readBase_{};
  std::array<uintptr_t, 256> writeBase_{};
  std::array<IoDevice, 256> readDevice_{};
  std::array<IoDevice, 256> writeDevice_{};
  std::array<IoDevice, kIoSlots> slots_{};

  uint8_t* ram_;
  const uint8_t* basic_;
  const uint8_t* kernal_;
  const uint8_t* characters_;
  std::array<uint8_t, kColourRamSize> colourRam_{};
  uint8_t portDirection_ = 0;
  uint8_t portData_ = 0;
  uint8_t portFloating_ = 0;    // the level each floating bit holds
  uint64_t portFallsAt_ = 0;    // when the undriven falling bits lose their level
  uint8_t mappedLines_ = 0xFF;  // none yet
  std::array<uint64_t, 4> watched_{};
  IoDevice watcher_{};
};

}  // namespace tamo::c64
