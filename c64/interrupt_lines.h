#pragma once

#include <cstdint>

namespace tamo::c64 {

// The processor's two interrupt inputs as the chips drive them. IRQ is level-triggered: it
// stays asserted while any source holds it. NMI is edge-triggered: the processor takes it
// once each time the line goes from released to held, whoever holds it. Each change carries
// the first cycle in which the processor sees it (0: at once), since the processor takes an
// interrupt only if it was there before the last cycle of an instruction.
class InterruptLines {
 public:
  // One bit per source.
  enum Source : uint8_t {
    kVic = 1 << 0,
    kCia1 = 1 << 1,
    kCia2 = 1 << 2,
    kRestore = 1 << 3,
  };

  void setIrq(uint8_t source, bool held, uint64_t from = 0) {
    if (irqSources_ == 0) irqSince_ = from;
    irqSources_ = held ? irqSources_ | source : irqSources_ & ~source;
  }
  void setNmi(uint8_t source, bool held, uint64_t from = 0) {
    const bool wasHeld = nmiSources_ != 0;
    nmiSources_ = held ? nmiSources_ | source : nmiSources_ & ~source;
    if (!wasHeld && nmiSources_ != 0 && !nmiPending_) {
      nmiPending_ = true;
      nmiSince_ = from;
    }
  }

  bool irqHeld() const { return irqSources_ != 0; }
  uint8_t irqSources() const { return irqSources_; }
  bool nmiPending() const { return nmiPending_; }
  // Whether the processor, polling in cycle `cycle`, sees the line held or the edge.
  bool irqSeenBy(uint64_t cycle) const { return irqSources_ != 0 && irqSince_ <= cycle; }
  bool nmiSeenBy(uint64_t cycle) const { return nmiPending_ && nmiSince_ <= cycle; }
  // The processor has started the NMI sequence; the next one needs a new edge.
  void acknowledgeNmi() { nmiPending_ = false; }
  // True when the processor has to look at the lines at all: one test per instruction.
  bool anyRequest() const { return irqSources_ != 0 || nmiPending_; }

  void reset() { *this = InterruptLines(); }

  template <typename Archive>
  void serialize(Archive& a) {
    a(irqSources_, nmiSources_, nmiPending_, irqSince_, nmiSince_);
  }

 private:
  uint8_t irqSources_ = 0;
  uint8_t nmiSources_ = 0;
  bool nmiPending_ = false;
  uint64_t irqSince_ = 0;  // the line has been held from this cycle on
  uint64_t nmiSince_ = 0;
};

}  // namespace tamo::c64
