#pragma once

#include <cstdint>

namespace tamo::c64 {

// The processor's two interrupt inputs as the chips drive them. IRQ is level-triggered: it
// stays asserted while any source holds it. NMI is edge-triggered: the processor takes it
// once each time the line goes from released to held, whoever holds it. Each change carries
// the first cycle in which the processor sees it (0: at once), since the processor takes an
// interrupt only if it was there before the last cycle of an instruction; an IRQ seen there
// is taken though the line goes again before the instruction ends (the processor latched it).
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
    const uint8_t before = irqSources_;
    if (irqSources_ == 0) irqSince_ = from;
    irqSources_ = held ? irqSources_ | source : irqSources_ & ~source;
    if (before != 0 && irqSources_ == 0) {
      releasedSince_ = irqSince_;
      releasedFrom_ = from;
    }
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
  // Whether the next poll may see the IRQ line: held, or let go in a cycle after the poll
  // (the processor latched what it saw there).
  bool irqMayBeSeen() const { return irqSources_ != 0 || releasedFrom_ != 0; }
  // The poll after the release has been made: the line as it was before no longer counts.
  void forgetRelease() { releasedFrom_ = 0; }
  uint8_t irqSources() const { return irqSources_; }
  bool nmiPending() const { return nmiPending_; }
  // Whether the processor, polling in cycle `cycle`, sees the line held or the edge.
  bool irqSeenBy(uint64_t cycle) const {
    return (irqSources_ != 0 && irqSince_ <= cycle) ||
           (releasedSince_ <= cycle && cycle < releasedFrom_);
  }
  bool nmiSeenBy(uint64_t cycle) const { return nmiPending_ && nmiSince_ <= cycle; }
  // The processor has started the NMI sequence; the next one needs a new edge.
  void acknowledgeNmi() { nmiPending_ = false; }
  // True when the processor has to look at the lines at all: one test per instruction.
  bool anyRequest() const { return irqSources_ != 0 || nmiPending_ || releasedFrom_ != 0; }

  void reset() { *this = InterruptLines(); }

  template <typename Archive>
  void serialize(Archive& a) {
    a(irqSources_, nmiSources_, nmiPending_, irqSince_, nmiSince_, releasedSince_, releasedFrom_);
  }

 private:
  uint8_t irqSources_ = 0;
  uint8_t nmiSources_ = 0;
  bool nmiPending_ = false;
  uint64_t irqSince_ = 0;  // the line has been held from this cycle on
  uint64_t nmiSince_ = 0;
  // The IRQ line's last stretch held, [releasedSince_, releasedFrom_), until the poll after
  // its release; releasedFrom_ 0: none (a release that carries no cycle counts at once).
  uint64_t releasedSince_ = 0;
  uint64_t releasedFrom_ = 0;
};

}  // namespace tamo::c64
