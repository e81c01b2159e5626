#include "c64/bus.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tamo::c64 {
namespace {

constexpr uint8_t kRamByte = 0x11;
constexpr uint8_t kBasicByte = 0xBA;
constexpr uint8_t kKernalByte = 0xCE;
constexpr uint8_t kCharacterByte = 0xC4;
constexpr uint8_t kVicByte = 0x56;

// Records the accesses of one I/O slot and answers reads with a fixed byte.
struct FakeChip {
  uint8_t answer = 0;
  std::vector<uint16_t> reads;
  std::vector<std::pair<uint16_t, uint8_t>> writes;

  // The callbacks capture nothing and find their object through the pointer passed along, so the
  // fake must stay at the same address while the bus uses it.
  IoDevice device() {
    return IoDevice{[](void* chip, uint16_t address) {
                      auto& self = *static_cast<FakeChip*>(chip);
                      self.reads.push_back(address);
                      return self.answer;
                    },
                    [](void* chip, uint16_t address, uint8_t value) {
                      static_cast<FakeChip*>(chip)->writes.emplace_back(address, value);
                    },
                    this};
  }
};

class BusTest : public ::testing::Test {
 protected:
  BusTest() {
    ram.fill(kRamByte);
    basic.fill(kBasicByte);
    kernal.fill(kKernalByte);
    characters.fill(kCharacterByte);
    bus.attach(IoSlot::kVic, vic.device());
    bus.attach(IoSlot::kCia1, cia1.device());
    vic.answer = kVicByte;
  }

  // Drives the three banking lines from the port.
  void setLines(uint8_t lines) {
    // 0x2F makes bits 0-3 and 5 outputs, so the low three bits of `lines` are driven: bit 0 is
    // LORAM, bit 1 HIRAM and bit 2 CHAREN.
    bus.write(0x0000, 0x2F);
    bus.write(0x0001, lines);
  }

  std::array<uint8_t, kRamSize> ram{};
  std::array<uint8_t, kRomSize> basic{};
  std::array<uint8_t, kRomSize> kernal{};
  std::array<uint8_t, kCharacterRomSize> characters{};
  // Declared after the arrays because members are initialised in declaration order and this takes
  // their addresses.
  Bus bus{ram.data(), basic.data(), kernal.data(), characters.data()};
  FakeChip vic;
  FakeChip cia1;
};

// What each region reads under each combination of CHAREN, HIRAM and LORAM.
struct BankingCase {
  uint8_t lines;
  uint8_t atA000;
  uint8_t atD000;
  uint8_t atE000;
};
// BASIC needs LORAM and HIRAM both high (3 and 7), the KERNAL only HIRAM. At $D000 RAM shows when
// both are low (0 and 4); otherwise CHAREN picks I/O over the character ROM.
constexpr BankingCase kBankingCases[] = {
    {0, kRamByte, kRamByte, kRamByte},          {1, kRamByte, kCharacterByte, kRamByte},
    {2, kRamByte, kCharacterByte, kKernalByte}, {3, kBasicByte, kCharacterByte, kKernalByte},
    {4, kRamByte, kRamByte, kRamByte},          {5, kRamByte, kVicByte, kRamByte},
    {6, kRamByte, kVicByte, kKernalByte},       {7, kBasicByte, kVicByte, kKernalByte},
};

// Probes both ends of the switched regions, plus $9FFF and $C000, which must stay RAM under all
// eight settings.
TEST_F(BusTest, EachCombinationOfThePortLinesBanksTheRegionsAsTheMachineDoes) {
  for (const BankingCase& c : kBankingCases) {
    SCOPED_TRACE(testing::Message() << "lines " << int{c.lines});
    setLines(c.lines);
    EXPECT_EQ(bus.bankingLines(), c.lines);
    EXPECT_EQ(bus.read(0x9FFF), kRamByte);
    EXPECT_EQ(bus.read(0xA000), c.atA000);
    EXPECT_EQ(bus.read(0xBFFF), c.atA000);
    EXPECT_EQ(bus.read(0xC000), kRamByte);
    EXPECT_EQ(bus.read(0xD000), c.atD000);
    EXPECT_EQ(bus.read(0xD3FF), c.atD000);
    EXPECT_EQ(bus.read(0xE000), c.atE000);
    EXPECT_EQ(bus.read(0xFFFF), c.atE000);
  }
}

TEST_F(BusTest, StoresUnderEveryRomReachTheRamBeneath) {
  setLines(3);  // BASIC, character ROM and KERNAL in
  bus.write(0xA000, 0x01);
  bus.write(0xD000, 0x02);
  bus.write(0xFFFE, 0x03);
  EXPECT_EQ(bus.read(0xA000), kBasicByte);
  EXPECT_EQ(ram[0xA000], 0x01);
  EXPECT_EQ(ram[0xD000], 0x02);
  EXPECT_EQ(ram[0xFFFE], 0x03);
  // With all lines low the same addresses read RAM, so the stored bytes come into view.
  setLines(0);
  EXPECT_EQ(bus.read(0xA000), 0x01);
  EXPECT_EQ(bus.read(0xD000), 0x02);
  EXPECT_EQ(bus.read(0xFFFE), 0x03);
}

// Starts with every line driven low, so the reset has to clear the direction register for the
// pull-ups to win.
TEST_F(BusTest, AfterResetTheUndrivenLinesArePulledUpAndEverythingIsIn) {
  setLines(0);
  bus.reset();
  EXPECT_EQ(bus.bankingLines(), 7);
  EXPECT_EQ(bus.read(0x0000), 0x00);
  EXPECT_EQ(bus.read(0x0001), Bus::kPortPullUps);
  EXPECT_EQ(bus.read(0xA000), kBasicByte);
}

TEST_F(BusTest, ThePortReadsItsOutputsAndPulledUpInputs) {
  struct Case {
    uint8_t direction, data, reads, lines;
  };
  const Case cases[] = {
      {0x2F, 0x37, 0x37, 7},  // as the KERNAL sets it
      {0x2F, 0x36, 0x36, 6},  // BASIC out
      {0x2F, 0xFF, 0x3F, 7},  // bits 6 and 7 are no lines
      {0x00, 0x00, 0x17, 7},  // all inputs: bit 3 floats at its last level, 0
      {0x07, 0xF8, 0x10, 0},  // only the banking lines driven, all low
  };
  for (const Case& c : cases) {
    bus.write(0x0001, c.data);
    bus.write(0x0000, c.direction);
    EXPECT_EQ(bus.read(0x0000), c.direction);
    EXPECT_EQ(bus.read(0x0001), c.reads);
    EXPECT_EQ(bus.bankingLines(), c.lines);
  }
  bus.write(0x0002, 0x99);  // the rest of page zero is plain RAM
  EXPECT_EQ(bus.read(0x0002), 0x99);
}

// Bits 6 and 7 connect to nothing: switched to input they hold the level last driven for a
// while (the charge on the pins), then read 0; driving them again ends the wait.
TEST_F(BusTest, TheUnconnectedPortBitsHoldTheirLevelAWhileThenFall) {
  bus.clock = 1000;
  bus.write(0x0000, 0xEF);
  bus.write(0x0001, 0xC7);  // bits 6 and 7 driven high
  bus.write(0x0000, 0x2F);  // and switched to input at cycle 1000
  EXPECT_EQ(bus.read(0x0001), 0xC7 | 0x10);
  bus.settlePort(1000 + Bus::kPortFallCycles - 1);
  EXPECT_EQ(bus.read(0x0001) & 0xC0, 0xC0);
  bus.settlePort(1000 + Bus::kPortFallCycles);
  EXPECT_EQ(bus.read(0x0001) & 0xC0, 0x00);
  bus.clock = 5000;
  bus.write(0x0000, 0xEF);  // driven low, then high again: the level follows the data
  bus.write(0x0001, 0x87);
  bus.write(0x0000, 0x2F);
  bus.settlePort(5000 + Bus::kPortFallCycles / 2);
  EXPECT_EQ(bus.read(0x0001) & 0xC0, 0x80);
}

TEST_F(BusTest, ColourRamKeepsFourBitsAndReadsTheUpperNibbleAsZero) {
  setLines(7);
  bus.write(0xD800, 0xF7);
  bus.write(0xDBFF, 0x1E);
  EXPECT_EQ(bus.read(0xD800), 0x07);
  EXPECT_EQ(bus.read(0xDBFF), 0x0E);
  EXPECT_EQ(bus.colourRam()[0], 0x07);
  EXPECT_EQ(ram[0xD800], kRamByte);  // not the RAM beneath
  setLines(3);                       // character ROM in: colour RAM hidden, stores reach RAM
  bus.write(0xD800, 0x05);
  EXPECT_EQ(bus.read(0xD800), kCharacterByte);
  EXPECT_EQ(ram[0xD800], 0x05);
  EXPECT_EQ(bus.colourRam()[0], 0x07);
}

// Chips get the address unreduced: $DCFF arrives as such, leaving any mirroring to the chip.
TEST_F(BusTest, IoAccessesReachTheChipOfTheirSlotWithTheFullAddress) {
  setLines(7);
  cia1.answer = 0x42;
  EXPECT_EQ(bus.read(0xDC0D), 0x42);
  bus.write(0xDCFF, 0x81);
  EXPECT_EQ(bus.read(0xD3FF), kVicByte);
  bus.write(0xD020, 0x02);
  EXPECT_EQ(cia1.reads, std::vector<uint16_t>{0xDC0D});
  EXPECT_EQ(cia1.writes.size(), 1u);
  EXPECT_EQ(cia1.writes[0].first, 0xDCFF);
  ASSERT_EQ(vic.writes.size(), 1u);
  EXPECT_EQ(vic.writes[0].first, 0xD020);
  EXPECT_EQ(bus.read(0xDE00), 0xFF);  // an empty slot
  // A store to an empty slot is dropped; it does not fall through to the RAM beneath.
  bus.write(0xDF00, 0x12);
  EXPECT_EQ(ram[0xDF00], kRamByte);
}

}  // namespace
}  // namespace tamo::c64
