#pragma once

// The hardware model's chip contract and its scheduler.
//
// Every chip is a concrete class (no virtual calls on the bus's paths) with
//   void reset();                                     the chip's reset line;
//   uint8_t read(uint16_t reg, uint64_t cycle);       catch up to `cycle`, then the access at
//                                                     `cycle`; `reg` is the offset inside the
//                                                     chip's I/O slot (VIC-II and SID:
//                                                     address & 0x3FF, CIA: address & 0xFF),
//                                                     the chip mirrors its registers itself;
//   void write(uint16_t reg, uint8_t value, uint64_t cycle);   the same for a store;
//   void catchUp(uint64_t cycle);                     run through every cycle before `cycle`
//                                                     (a lazy chip does nothing until touched
//                                                     or due);
//   uint64_t nextEvent() const;                       the first cycle at which something the
//                                                     rest of the machine sees changes (an
//                                                     interrupt line, BA, a frame end), or
//                                                     kNever.
// Chips drive the processor's inputs through InterruptLines (c64/interrupt_lines.h); the
// VIC-II also has
//   uint64_t busAvailableFrom(uint64_t cycle) const;  the first cycle >= `cycle` with BA
//                                                     high (== cycle while the bus is free).
// The processor stalls at its first read cycle while BA is low; writes go through, at most
// three in a row on a 6510. All chip state lives in plain members, so that a snapshot
// (saveState / loadState, c64/snapshot.h) is mechanical to add.
//
// Cycles are one count of processor cycles since power-on: 985,248 a second (PAL), 63 a
// line, 312 lines = 19,656 a frame.
//
// The run loop runs the processor freely until its clock reaches the earliest nextEvent of
// all chips in the scheduler's list, then catches up the chips that are due and asks again;
// after any access that reached a chip it asks again too. So a new chip is one unit plus one
// registration (Scheduler::add).

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace tamo::c64 {

constexpr uint64_t kNever = ~uint64_t{0};

template <typename T>
concept Chip = requires(T& chip, const T& view, uint16_t reg, uint8_t value, uint64_t cycle) {
  chip.reset();
  { chip.read(reg, cycle) } -> std::same_as<uint8_t>;
  chip.write(reg, value, cycle);
  chip.catchUp(cycle);
  { view.nextEvent() } -> std::same_as<uint64_t>;
};

// A chip that can take the bus from the processor (the VIC-II).
template <typename T>
concept BusMaster = Chip<T> && requires(const T& view, uint64_t cycle) {
  { view.busAvailableFrom(cycle) } -> std::same_as<uint64_t>;
};

// The clock and the chips on it: the cycle count, and a list of chips whose next events it
// keeps the earliest of. Calls through the list happen only at events and after chip
// accesses, never per memory access.
class Scheduler {
 public:
  static constexpr size_t kMaxChips = 8;

  template <Chip T>
  void add(T& chip) {
    entries_[count_++] = Entry{
        &chip,
        [](void* c, uint64_t cycle) { static_cast<T*>(c)->catchUp(cycle); },
        [](const void* c) { return static_cast<const T*>(c)->nextEvent(); },
    };
    refresh();
  }

  // The chips' events may have moved (after an access, a reset): asks them again.
  void refresh() {
    next_ = kNever;
    for (size_t i = 0; i < count_; ++i)
      next_ = std::min(next_, entries_[i].nextEvent(entries_[i].chip));
  }
  // Catches up every chip due by `now`, then asks them all again.
  void catchUpDue() {
    for (size_t i = 0; i < count_; ++i) {
      if (entries_[i].nextEvent(entries_[i].chip) <= now)
        entries_[i].catchUp(entries_[i].chip, now);
    }
    refresh();
  }
  // The run has ended inside an instruction: the machine stops running instructions after
  // it. Only for a run that goes no further; the next refresh undoes it.
  void stopNow() { next_ = 0; }
  uint64_t next() const { return next_; }
  bool due() const { return now >= next_; }

  uint64_t now = 0;

 private:
  struct Entry {
    void* chip = nullptr;
    void (*catchUp)(void*, uint64_t) = nullptr;
    uint64_t (*nextEvent)(const void*) = nullptr;
  };
  std::array<Entry, kMaxChips> entries_{};
  size_t count_ = 0;
  uint64_t next_ = kNever;
};

}  // namespace tamo::c64
