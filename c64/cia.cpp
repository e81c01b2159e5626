#include "c64/cia.h"

#include <algorithm>
#include <utility>

namespace tamo::c64 {
namespace {

constexpr uint8_t kTimerBModeMask = 0x60;
constexpr uint8_t kTimerBCountsCycles = 0x00;
constexpr uint8_t kTimerBCountsCnt = 0x20;
constexpr uint8_t kTimerACountsCnt = 0x20;
constexpr uint8_t kInterruptSources = 0x1F;
// The bits each clock register keeps: tenths, seconds, minutes, hours with PM in bit 7.
constexpr uint8_t kTodBits[4] = {0x0F, 0x7F, 0x7F, 0x9F};
constexpr uint8_t kPm = 0x80;
constexpr uint8_t kUnderflowsPerByte = 16;

// One step of a BCD counter: the units digit counts 0-9 into the tens digit (of the bits
// `tensMask` keeps); after `last` the counter goes to 0 and carries.
bool stepBcd(uint8_t& value, uint8_t last, uint8_t tensMask) {
  if (value == last) {
    value = 0;
    return true;
  }
  if ((value & 0x0F) == 9) {
    value = static_cast<uint8_t>((((value >> 4) + 1) & tensMask) << 4);
  } else {
    value = static_cast<uint8_t>((value & 0xF0) | ((value + 1) & 0x0F));
  }
  return false;
}

}  // namespace

// The hours run 12, 1, ..., 11 and turn to PM (or back to AM) as they reach 12.
void Cia::TimeOfDay::tick() {
  if (stepBcd(time[0], 0x09, 0) && stepBcd(time[1], 0x59, 7) && stepBcd(time[2], 0x59, 7)) {
    uint8_t hours = time[3] & 0x1F;
    uint8_t pm = time[3] & kPm;
    if (hours == 0x12) {
      hours = 0x01;
    } else {
      stepBcd(hours, 0xFF, 1);
      if (hours == 0x12) pm ^= kPm;
    }
    time[3] = hours | pm;
  }
}

// The count input goes through two latches: a cycle later it lets a counter at 0
// underflow, two cycles later it decrements. A load (forced, or the reload at an
// underflow) loads the latch again in the cycle after it instead of counting, so a period
// is latch + 1 cycles, a running timer reads latch, latch, latch - 1, ..., 1, and a latch
// written in the cycle after an underflow is the one the count goes on from.
bool Cia::Timer::tick(bool input) {
  const uint8_t before = pipe;
  uint8_t next = (input ? kCountDue1 : 0) | ((before & kCountDue1) != 0 ? kCountDue2 : 0) |
                 ((before & kLoadWritten) != 0 ? kLoadDue : 0) |
                 ((control & kOneShot) != 0 ? kOneShotWas : 0);
  // The second load takes the latch before the underflow looks; otherwise the underflow
  // looks at the count, not at a force load arriving in the same cycle. A counter at 0
  // underflows at every count.
  uint16_t value = (before & kHoldCount) != 0 ? latch : counter;
  if ((before & (kCountDue2 | kHoldCount)) == kCountDue2 && value != 0) --value;
  const bool underflow = value == 0 && (before & kCountDue1) != 0;
  pulseHigh = underflow;
  if (underflow || (before & kLoadDue) != 0) {
    counter = latch;
    next |= kHoldCount;
  } else {
    counter = value;
  }
  if (underflow) {
    toggleHigh = !toggleHigh;
    // A one-shot bit set in this cycle stops the timer already; one cleared in it not yet.
    if ((control & kOneShot) != 0 || (before & kOneShotWas) != 0) {
      control &= ~kStart;
      next &= ~(kCountDue1 | kCountDue2);
    }
  }
  pipe = next;
  return underflow;
}

void Cia::reset(uint64_t now) {
  if (interruptOut_) setLine(false, now);
  pra_ = prb_ = ddra_ = ddrb_ = 0;
  timerA_ = Timer();
  timerB_ = Timer();
  tod_ = TimeOfDay();
  tod_.pulseCount = now * kTodPulsesPerSecond / kCyclesPerSecond + 1;
  tod_.nextPulse = pulseCycle(tod_.pulseCount);
  sdr_ = 0;
  serialUnderflowsLeft_ = 0;
  serialByteWaiting_ = false;
  alarmMatched_ = false;
  icr_ = 0;
  mask_ = 0;
  flaggedBefore_ = false;
  interruptOut_ = false;
  syncedAt_ = now;
}

// Timer A counts the cycles, or positive edges on CNT, which nothing on the machine drives.
bool Cia::timerAInput() const {
  return timerA_.started() && (timerA_.control & kTimerACountsCnt) == 0;
}

// Timer B counts the cycles, CNT edges (none), or timer A's underflows; with the CNT pin
// pulled high, "underflows while CNT is high" counts every one.
bool Cia::timerBInput(bool underflowA) const {
  if (!timerB_.started()) return false;
  switch (timerB_.control & kTimerBModeMask) {
    case kTimerBCountsCycles:
      return true;
    case kTimerBCountsCnt:
      return false;
    default:
      return underflowA;
  }
}

void Cia::tick() {
  const bool underflowA = timerA_.tick(timerAInput());
  const bool underflowB = timerB_.tick(timerBInput(underflowA));
  if (underflowA) {
    flag(kTimerAInterrupt);
    if (serialSends()) shiftSerial();
  }
  if (underflowB) flag(kTimerBInterrupt);
  if (syncedAt_ == tod_.nextPulse) pulseTod();
  updateInterrupt();
  ++syncedAt_;
}

// The 6526 sets its interrupt bit and pulls the line in the cycle after a masked flag
// first stands, unless a read of the register has taken the flag in between; the 6526A in
// the flag's own cycle.
void Cia::updateInterrupt() {
  const bool flagged = (icr_ & mask_) != 0;
  if (!interruptOut_ && flagged && (flaggedBefore_ || model_ == Model::k6526A)) {
    interruptOut_ = true;
    setLine(true, syncedAt_ + 1);
  }
  flaggedBefore_ = flagged;
}

// Cycles that can be run at once: both timers settled, counting every cycle or not at
// all, no interrupt about to rise, up to (not into) the next underflow or mains pulse.
uint64_t Cia::quietCycles(uint64_t limit) const {
  const bool flagged = (icr_ & mask_) != 0;
  if (flagged != flaggedBefore_ || (flagged && !interruptOut_)) return 0;
  const bool countsA = timerAInput();
  const bool countsB = timerBInput(false);
  if (!timerA_.settled(countsA) || !timerB_.settled(countsB)) return 0;
  uint64_t cycles = std::min(limit, tod_.nextPulse - syncedAt_);
  if (countsA) cycles = std::min(cycles, timerA_.cyclesToUnderflow());
  if (countsB) cycles = std::min(cycles, timerB_.cyclesToUnderflow());
  return cycles;
}

void Cia::skip(uint64_t cycles) {
  if (timerAInput()) timerA_.counter = static_cast<uint16_t>(timerA_.counter - cycles);
  if (timerBInput(false)) timerB_.counter = static_cast<uint16_t>(timerB_.counter - cycles);
  syncedAt_ += cycles;
}

void Cia::catchUp(uint64_t cycle) {
  while (syncedAt_ < cycle) {
    const uint64_t quiet = quietCycles(cycle - syncedAt_);
    if (quiet != 0) {
      skip(quiet);
    } else {
      tick();
    }
  }
}

bool Cia::runsOnFrom(uint64_t now, uint64_t maxLag) const {
  constexpr uint64_t kAhead = 16;
  constexpr uint64_t kPulseCycles = kCyclesPerSecond / kTodPulsesPerSecond + 1;
  const bool near = syncedAt_ <= now + kAhead && (syncedAt_ >= now || now - syncedAt_ <= maxLag);
  return near && tod_.nextPulse >= syncedAt_ && tod_.nextPulse - syncedAt_ <= kPulseCycles;
}

// The line only changes by a masked flag: the next underflow that can set one, the next
// mains pulse while the alarm can, or at once while anything is in flight.
uint64_t Cia::nextEvent() const {
  if (interruptOut_ || mask_ == 0) return kNever;
  if ((icr_ & mask_) != 0) return syncedAt_ + 1;
  const bool countsA = timerAInput();
  const bool countsB = timerBInput(false);
  if (!timerA_.pipeSettled(countsA) || !timerB_.pipeSettled(countsB)) return syncedAt_ + 1;
  uint64_t next = kNever;
  const bool bCountsA = timerB_.started() && (timerB_.control & kTimerBModeMask) >= 0x40;
  const bool serialBusy = serialSends() && serialUnderflowsLeft_ != 0;
  const uint8_t fromA =
      kTimerAInterrupt | (bCountsA ? kTimerBInterrupt : 0) | (serialBusy ? kSerialInterrupt : 0);
  if (countsA && (mask_ & fromA) != 0) next = syncedAt_ + timerA_.cyclesToUnderflow();
  if (countsB && (mask_ & kTimerBInterrupt) != 0) {
    next = std::min(next, syncedAt_ + timerB_.cyclesToUnderflow());
  }
  if ((mask_ & kAlarmInterrupt) != 0) next = std::min(next, tod_.nextPulse);
  return next == kNever ? kNever : next + 1;
}

uint8_t Cia::portBOutput() const {
  auto pins = static_cast<uint8_t>(prb_ | ~ddrb_);
  for (auto [timer, pin] : {std::pair{&timerA_, uint8_t{0x40}}, {&timerB_, uint8_t{0x80}}}) {
    if ((timer->control & kPortBOutput) == 0) continue;
    const bool high = (timer->control & kToggle) != 0 ? timer->toggleHigh : timer->pulseHigh;
    pins = static_cast<uint8_t>(high ? pins | pin : pins & ~pin);
  }
  return pins;
}

uint8_t Cia::readPort(int port) const {
  const uint8_t driven = port == 0 ? portAOutput() : portBOutput();
  if (inputs_.read == nullptr) return driven;
  return driven & inputs_.read(inputs_.context, port, portAOutput(), portBOutput());
}

// A byte written while the port sends goes into the shift register at once when it is
// idle, else waits for the byte in it to go out.
void Cia::writeSerial(uint8_t value) {
  sdr_ = value;
  if (!serialSends()) return;  // receiving: nothing drives CNT on the machine, so no bits come
  if (serialUnderflowsLeft_ == 0) {
    serialUnderflowsLeft_ = kUnderflowsPerByte;
  } else {
    serialByteWaiting_ = true;
  }
}

// Each byte sent flags the serial interrupt as its last bit goes out.
void Cia::shiftSerial() {
  if (serialUnderflowsLeft_ == 0 || --serialUnderflowsLeft_ != 0) return;
  flag(kSerialInterrupt);
  serialUnderflowsLeft_ = serialByteWaiting_ ? kUnderflowsPerByte : 0;
  serialByteWaiting_ = false;
}

// CRA bit 7 tells the chip its pin has 50 Hz (5 pulses a tenth) rather than 60 Hz (6).
uint8_t Cia::todPulsesPerTenth() const {
  return (timerA_.control & kTodFiftyHertz) != 0 ? 5 : 6;
}

uint64_t Cia::pulseCycle(uint64_t pulse) const {
  return (pulse * kCyclesPerSecond + kTodPulsesPerSecond - 1) / kTodPulsesPerSecond;
}

// The pulses reach the pin whether the clock runs or not; a stopped clock lets them pass.
void Cia::pulseTod() {
  tod_.nextPulse = pulseCycle(++tod_.pulseCount);
  if (!tod_.running || ++tod_.pulses < todPulsesPerTenth()) return;
  tod_.pulses = 0;
  tod_.tick();
  checkAlarm();
}

// The alarm flags the moment the time comes to equal it, by counting or by a write of it.
void Cia::checkAlarm() {
  const bool matched = tod_.time == tod_.alarm;
  if (matched && !alarmMatched_) flag(kAlarmInterrupt);
  alarmMatched_ = matched;
}

uint8_t Cia::readTod(int index) {
  if (index == 3 && !tod_.latched) {
    tod_.latch = tod_.time;
    tod_.latched = true;
  }
  const uint8_t value = tod_.latched ? tod_.latch[index] : tod_.time[index];
  if (index == 0) tod_.latched = false;
  return value;
}

// Writing the hours stops the clock and writing the tenths starts it with a fresh tenth.
// The 6526 turns AM and PM round when 12 is written to the hours.
void Cia::writeTod(int index, uint8_t value) {
  value &= kTodBits[index];
  if ((timerB_.control & kTodWritesAlarm) != 0) {
    tod_.alarm[index] = value;
    alarmMatched_ = tod_.time == tod_.alarm;  // setting the alarm flags nothing
    return;
  }
  {
    if (index == 3 && (value & 0x1F) == 0x12) value ^= kPm;
    tod_.time[index] = value;
    if (index == 3) tod_.running = false;
    if (index == 0 && !tod_.running) {
      tod_.running = true;
      tod_.pulses = 0;
    }
  }
  checkAlarm();
}

uint8_t Cia::read(uint16_t reg, uint64_t cycle) {
  catchUp(cycle);
  switch (reg & 0x0F) {
    case kPra:
      return readPort(0);
    case kPrb:
      return readPort(1);
    case kDdra:
      return ddra_;
    case kDdrb:
      return ddrb_;
    case kTaLo:
      return static_cast<uint8_t>(timerA_.counter);
    case kTaHi:
      return static_cast<uint8_t>(timerA_.counter >> 8);
    case kTbLo:
      return static_cast<uint8_t>(timerB_.counter);
    case kTbHi:
      return static_cast<uint8_t>(timerB_.counter >> 8);
    case kTod10ths:
    case kTodSec:
    case kTodMin:
    case kTodHr:
      return readTod((reg & 0x0F) - kTod10ths);
    case kSdr:
      return sdr_;
    case kIcr: {
      const uint8_t value = icr_ | (interruptOut_ ? kInterruptSet : 0);
      icr_ = 0;
      flaggedBefore_ = false;
      if (interruptOut_) {
        interruptOut_ = false;
        setLine(false, cycle + 1);
      }
      return value;
    }
    case kCra:
      return timerA_.control;
    default:
      return timerB_.control;
  }
}

// A rising start bit sets the toggle flip-flop; a force load is a strobe that reads 0 and
// loads the counter a cycle later.
void Cia::writeControl(Timer& timer, uint8_t value) {
  if ((value & kStart) != 0 && !timer.started()) timer.toggleHigh = true;
  if ((value & kForceLoad) != 0) timer.pipe |= kLoadWritten;
  timer.control = value & ~kForceLoad;
}

void Cia::write(uint16_t reg, uint8_t value, uint64_t cycle) {
  catchUp(cycle);
  switch (reg & 0x0F) {
    case kPra:
      pra_ = value;
      break;
    case kPrb:
      prb_ = value;
      break;
    case kDdra:
      ddra_ = value;
      break;
    case kDdrb:
      ddrb_ = value;
      break;
    // A timer's writes go to its latch; the high byte also loads a stopped timer.
    case kTaLo:
      timerA_.latch = (timerA_.latch & 0xFF00) | value;
      break;
    case kTaHi:
      timerA_.latch = static_cast<uint16_t>((timerA_.latch & 0x00FF) | value << 8);
      if (!timerA_.started()) timerA_.pipe |= kLoadWritten;
      break;
    case kTbLo:
      timerB_.latch = (timerB_.latch & 0xFF00) | value;
      break;
    case kTbHi:
      timerB_.latch = static_cast<uint16_t>((timerB_.latch & 0x00FF) | value << 8);
      if (!timerB_.started()) timerB_.pipe |= kLoadWritten;
      break;
    case kTod10ths:
    case kTodSec:
    case kTodMin:
    case kTodHr:
      writeTod((reg & 0x0F) - kTod10ths, value);
      break;
    case kSdr:
      writeSerial(value);
      break;
    case kIcr:
      // Unmasking a flag that stands raises the line; masking one does not lower it.
      if ((value & kInterruptSet) != 0) {
        mask_ |= value & kInterruptSources;
      } else {
        mask_ &= ~(value & kInterruptSources);
      }
      break;
    case kCra:
      // Turning the port round to receive drops what it was sending.
      if ((value & kSerialOutput) == 0) {
        serialUnderflowsLeft_ = 0;
        serialByteWaiting_ = false;
      }
      writeControl(timerA_, value);
      break;
    default:
      writeControl(timerB_, value);
      break;
  }
}

void Cia::setLine(bool held, uint64_t from) {
  if (line_ == Line::kIrq) {
    lines_.setIrq(source_, held, from);
  } else {
    lines_.setNmi(source_, held, from);
  }
}

}  // namespace tamo::c64
