#include "c64/hardware_model.h"

#include <algorithm>

#include "core/kernal_files.h"
#include "core/toolkit.h"

namespace tamo::c64 {
namespace {

constexpr uint16_t kKeyCount = 0x00C6;
constexpr uint16_t kKeyBufferSize = 0x0289;
constexpr uint8_t kDefaultKeyBufferSize = 10;

// A matrix key as a bit of a 64-bit set.
constexpr uint64_t bitOf(MatrixKey key) {
  return uint64_t{1} << (key.column * 8 + key.row);
}
constexpr uint64_t kModifierBits =
    bitOf(key::kLeftShift) | bitOf(key::kControl) | bitOf(key::kCommodore);

template <typename Image>
void copyImage(const std::vector<uint8_t>& from, Image& to) {
  std::fill(to.begin(), to.end(), 0);
  std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
}

}  // namespace

HardwareModel::HardwareModel(Machine& machine)
    : machine_(machine),
      bus_(machine.mem.data(), basic_.data(), kernal_.data(), characters_.data()),
      cia1_(lines_, InterruptLines::kCia1, Cia::Line::kIrq),
      cia2_(lines_, InterruptLines::kCia2, Cia::Line::kNmi),
      vic_(lines_, VideoMemory{machine.mem.data(), characters_.data(), bus_.colourRam()}, {}),
      typer_(matrix_),
      cpu_(machine, BusHandle{&bus_, this}) {
  bus_.attach(IoSlot::kVic, IoDevice{&readVic, &writeVic, this});
  bus_.attach(IoSlot::kSid, IoDevice{&readSid, &writeSid, this});
  bus_.attach(IoSlot::kCia1, IoDevice{&readCia1, &writeCia1, this});
  bus_.attach(IoSlot::kCia2, IoDevice{&readCia2, &writeCia2, this});
  cia1_.setPortInputs(Cia::PortInputs{&keyboardLines, this});
}

void HardwareModel::load(const RomImages& roms) {
  machine_.load(roms);  // palette, caption and the toolkit's colours, as in the designed model
  copyImage(roms.basic, basic_);
  copyImage(roms.kernal, kernal_);
  copyImage(roms.chargen, characters_);
  Palette palette;
  for (uint8_t i = 0; i < palette.size(); ++i) palette[i] = machine_.colourOf(i);
  vic_.setPalette(palette);
  powerOn();
}

void HardwareModel::powerOn() {
  std::fill(machine_.mem.begin(), machine_.mem.end(), 0);
  std::fill(bus_.colourRam(), bus_.colourRam() + kColourRamSize, 0);
  reset();
}

void HardwareModel::reset() {
  typer_.clear();
  releaseHeldKeys();
  matrix_.releaseAll();
  resetChips();
}

void HardwareModel::resetChips() {
  machine_.pacer.restart();  // the clock starts again from 0
  lines_.reset();
  scheduler_.reset();
  bus_.reset();
  cia1_.reset(0);
  cia2_.reset(0);
  vic_.reset();
  sid_.reset();
  vic_.selectBank(cia2_.portAOutput());
  scheduler_.set(Scheduler::kLineEnd, Vic::kCyclesPerLine);
  machine_.Accumulator = machine_.Xreg = machine_.Yreg = 0;
  machine_.Nflag = machine_.Vflag = machine_.Bflag = machine_.Dflag = machine_.Zflag = 0;
  machine_.Cflag = 0;
  machine_.sp = 0;
  machine_.cycles = 0;
  machine_.runState = RunState::kRunning;
  pollMaskHeld_ = false;
  scheduler_.now += static_cast<uint64_t>(cpu_.reset());
}

// --- running ---

void HardwareModel::cpuloop() {
  while (machine_.runState != RunState::kEnded) {
    if (machine_.runState == RunState::kHalted) {
      machine_.toolkit().waitForEvents();
    } else {
      runFrames(1);
    }
  }
}

void HardwareModel::showPendingReport() {
  if (!machine_.pendingReport) return;
  const std::string text = std::move(*machine_.pendingReport);
  machine_.pendingReport.reset();
  machine_.toolkit().messageBox(text);
}

// NMI first: it is taken on its edge, whatever I says. An IRQ waits while I is set.
// Returns whether the processor entered one (or a typed reset restarted it); the clock then
// has moved on by its cycles. `irqMasked`: the I flag as the poll after the last instruction
// judges it (see Exact6510::irqMasked).
bool HardwareModel::serviceInterrupts(bool irqMasked) {
  bus_.clock = scheduler_.now;
  if (lines_.nmiPending()) {
    lines_.acknowledgeNmi();
    scheduler_.now += static_cast<uint64_t>(cpu_.nmi());
    return true;
  }
  if (!lines_.irqHeld() || irqMasked) return false;
  switch (typer_.onInterrupt(keyboardBufferHasRoom())) {
    case KeyTyper::Action::kRestore:
      // The key goes down and up again: one edge on the NMI line, taken next.
      setRestore(true);
      setRestore(false);
      break;
    case KeyTyper::Action::kReset:
      typer_.letGo();
      resetChips();
      return true;
    case KeyTyper::Action::kNone:
      break;
  }
  scheduler_.now += static_cast<uint64_t>(cpu_.irq());
  return true;
}

void HardwareModel::handleEvents() {
  if (machine_.pendingReport) [[unlikely]]
    showPendingReport();  // raised inside an instruction (a refused SAVE)
  while (scheduler_.due() && machine_.runState == RunState::kRunning) handleDueEvents();
}

// The events that neither the toolkit nor the processor's registers see, handled while the
// threaded loop keeps its registers: false, leaving the rest due, before a frame end, when a
// report waits or when the run has stopped.
bool HardwareModel::handleEventsQuietly() {
  if (machine_.pendingReport || machine_.runState != RunState::kRunning) return false;
  while (scheduler_.due()) {
    if (endsFrame()) return false;
    handleDueEvents();
  }
  return true;
}

void HardwareModel::handleDueEvents() {
  const uint64_t now = scheduler_.now;
  if (now >= scheduler_.at(Scheduler::kVic)) handleVicEvent();
  if (now >= scheduler_.at(Scheduler::kLineEnd)) endLine();
  if (now >= scheduler_.at(Scheduler::kCia1)) {
    cia1_.advance(now);
    scheduleCia(Scheduler::kCia1, cia1_);
  }
  if (now >= scheduler_.at(Scheduler::kCia2)) {
    cia2_.advance(now);
    scheduleCia(Scheduler::kCia2, cia2_);
  }
}

// The line end now due is the frame's last.
bool HardwareModel::endsFrame() const {
  return scheduler_.now >= scheduler_.at(Scheduler::kLineEnd) &&
         vic_.rasterLine() == Vic::kLinesPerFrame - 1;
}

void HardwareModel::scheduleCia(Scheduler::Event event, const Cia& cia) {
  scheduler_.set(event, cia.nextInterrupt());
}

// Lines follow each other every 63 cycles, however late the instruction that crossed the
// boundary ended. Line 0 is compared in its second cycle; a bad line holds the processor
// from the cycle its BA falls.
void HardwareModel::endLine() {
  scheduler_.set(Scheduler::kLineEnd, scheduler_.at(Scheduler::kLineEnd) + Vic::kCyclesPerLine);
  const bool wrapped = vic_.endLine(machine_.frameskip == 0);
  if (wrapped) {
    scheduler_.set(Scheduler::kVic, lineStart() + 1);
    endFrame();
  } else {
    scheduleBadLine(lineStart());
  }
}

void HardwareModel::scheduleBadLine(uint64_t from) {
  const int cycle = vic_.busRequestCycle(static_cast<int64_t>(from - lineStart()));
  scheduler_.set(Scheduler::kVic, cycle < 0 ? kNever : lineStart() + static_cast<uint64_t>(cycle));
}

// Line 0 is never bad, so its event is the compare.
void HardwareModel::handleVicEvent() {
  const uint64_t at = scheduler_.at(Scheduler::kVic);
  scheduler_.set(Scheduler::kVic, kNever);
  if (vic_.rasterLine() == 0) {
    vic_.compareRaster();
  } else {
    scheduler_.now = Vic::processorResumesAt(lineStart(), at, scheduler_.now);
  }
}

void HardwareModel::endFrame() {
  Toolkit& toolkit = machine_.toolkit();
  if (sid_.outputEnabled()) sid_.catchUp(scheduler_.now);  // the frame's sound is ready
  if (!held_.empty()) releaseLateKeys();
  toolkit.pumpEvents();
  if (machine_.deb != kFalse) toolkit.refreshDebugger();  // once a frame in this model
  if (machine_.frameskip != 0) {
    --machine_.frameskip;
  } else {
    for (int line = 0; line < Vic::kLinesPerFrame; ++line) {
      borderPixels_[line] = machine_.colourOf(vic_.borderColourOfLine(line));
    }
    toolkit.setBorderLines(borderPixels_.data(), Vic::kLinesPerFrame, Vic::kFirstPictureLine,
                           Vic::kPictureHeight);
    toolkit.presentFrame(vic_.picture(), Vic::kPictureWidth, Vic::kPictureHeight);
    machine_.frameskip = machine_.skiplevel;
  }
  ++machine_.frameEnds;
  // Waiting last lets the window paint the frame just presented while it waits.
  if (machine_.realTime()) paceToHostTime();
}

// Real time: 985,248 cycles a second, 50.12 frames. Waits, taking window events, until host
// time has caught up with the cycles run since the last reset.
void HardwareModel::paceToHostTime() {
  Toolkit& toolkit = machine_.toolkit();
  while (machine_.runState == RunState::kRunning) {
    const int64_t ahead =
        machine_.pacer.nanosecondsAhead(scheduler_.now, toolkit.hostNanoseconds());
    if (ahead <= 0) return;
    toolkit.waitForEventsFor(ahead);
  }
}

// --- keys ---

size_t HardwareModel::typeText(const std::string& text) {
  const TypedKeys typed = keysOfText(text, TextSource::kPaste);
  size_t dropped = typed.dropped;
  for (const C64Key& key : typed.keys) {
    if (!typer_.type(key)) ++dropped;
  }
  return dropped;
}

void HardwareModel::holdKey(uint32_t host, const C64Key& key) {
  for (const HeldKey& held : held_) {
    if (held.host == host && !held.letGo) return;  // the host repeats a held key
  }
  switch (key.kind) {
    case C64Key::Kind::kReset:
      reset();
      return;
    case C64Key::Kind::kRestore:  // a line of its own, beside the matrix
      setRestore(true);
      held_.push_back({host, key, Hold::kInMatrix});
      return;
    case C64Key::Kind::kStop:
    case C64Key::Kind::kCode:
      if (!combinationFor(key.code)) return;
      held_.push_back({host, key});
      pressWaitingKey();
      return;
  }
}

void HardwareModel::releaseKey(uint32_t host) {
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->host != host || it->letGo) continue;
    if (it->hold == Hold::kWaiting || it->hold == Hold::kModifierFirst ||
        (it->hold == Hold::kInMatrix && it->frames < kShortestHoldFrames)) {
      it->letGo = true;
      return;
    }
    if (it->hold == Hold::kInMatrix) letGoOf(*it);
    held_.erase(it);
    return;
  }
}

void HardwareModel::letGoOf(const HeldKey& held) {
  if (held.key.kind == C64Key::Kind::kRestore) {
    setRestore(false);
  } else if (const auto combination = combinationFor(held.key.code)) {
    matrix_.release(*combination);
    if (keysUpAt_ != scheduler_.now) keysUp_ = 0;
    keysUpAt_ = scheduler_.now;
    keysUp_ |= bitOf(combination->key);
    if (const auto modifier = modifierKey(combination->modifier)) keysUp_ |= bitOf(*modifier);
  }
}

// The first waiting key goes down once the keys in the matrix have been down long enough;
// those the host has let go leave it then.
void HardwareModel::pressWaitingKey() {
  const auto isTyping = [](const HeldKey& held) {
    return held.hold == Hold::kInMatrix && held.key.kind != C64Key::Kind::kRestore;
  };
  const auto waiting = std::find_if(
      held_.begin(), held_.end(), [](const HeldKey& held) { return held.hold == Hold::kWaiting; });
  if (waiting == held_.end()) return;
  for (const HeldKey& held : held_) {
    if (held.hold == Hold::kModifierFirst) return;
    if (isTyping(held) && held.frames < kShortestHoldFrames) return;
  }
  const KeyCombination combination = *combinationFor(waiting->key.code);
  for (HeldKey& held : held_) {
    if (!isTyping(held)) continue;
    // A key the host still holds stays down beside the new one, as on the C64's keyboard
    // (a game reads several at once), unless its modifier would change what the new one types.
    if (!held.letGo && combinationFor(held.key.code)->modifier == combination.modifier) continue;
    letGoOf(held);
    held.hold = Hold::kOut;
  }
  // A key that went up at this very cycle would never be seen up; a plain key going down as
  // a modifier goes up could be scanned with it. Either waits for the next frame end.
  const uint64_t upNow = keysUpAt_ == scheduler_.now ? keysUp_ : 0;
  const auto modifier = modifierKey(combination.modifier);
  const bool waitsAFrame =
      (upNow & bitOf(combination.key)) != 0 || (!modifier && (upNow & kModifierBits) != 0);
  if (modifier && !matrix_.held(*modifier)) {
    matrix_.press(*modifier);
    waiting->hold = Hold::kModifierFirst;
  } else if (!waitsAFrame) {
    matrix_.press(combination);
    waiting->hold = Hold::kInMatrix;
  }
  std::erase_if(held_, [](const HeldKey& held) { return held.hold == Hold::kOut && held.letGo; });
}

// At each frame end: keys let go too soon go up once they have been down long enough, and
// the next waiting key goes down.
void HardwareModel::releaseLateKeys() {
  keysUp_ = 0;  // a frame has passed since any key went up before
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->hold == Hold::kInMatrix && it->frames < kShortestHoldFrames) ++it->frames;
    if (it->hold == Hold::kInMatrix && it->letGo && it->frames >= kShortestHoldFrames) {
      letGoOf(*it);
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  for (HeldKey& held : held_) {
    if (held.hold != Hold::kModifierFirst) continue;
    matrix_.press(combinationFor(held.key.code)->key);
    held.hold = Hold::kInMatrix;
  }
  pressWaitingKey();
}

void HardwareModel::releaseHeldKeys() {
  for (const HeldKey& held : held_) {
    if (held.hold == Hold::kInMatrix) letGoOf(held);
    if (held.hold == Hold::kModifierFirst) {
      matrix_.release(*modifierKey(combinationFor(held.key.code)->modifier));
    }
  }
  held_.clear();
}

// The KERNAL's buffer at $0277, $C6 keys in it, room for the number at $0289.
bool HardwareModel::keyboardBufferHasRoom() const {
  uint8_t size = machine_.mem[kKeyBufferSize];
  if (size == 0 || size > kDefaultKeyBufferSize) size = kDefaultKeyBufferSize;
  return machine_.mem[kKeyCount] < size;
}

std::array<uint8_t, kRamSize> HardwareModel::processorView() const {
  std::array<uint8_t, kRamSize> view;
  for (uint32_t address = 0; address < kRamSize; ++address) {
    view[address] = bus_.peek(static_cast<uint16_t>(address));
  }
  return view;
}

// --- drive 8 ---

// Memory as the processor sees it, and its subroutines run on the model's own processor
// (CHROUT for the KERNAL's messages), no chip time passing meanwhile.
class HardwareModel::KernalHost final : public KernalCallHost {
 public:
  explicit KernalHost(HardwareModel& model) : model_(model) {}

  uint8_t read(uint16_t address) override { return model_.bus_.read(address); }
  void write(uint16_t address, uint8_t value) override { model_.bus_.write(address, value); }

  void callSubroutine(uint16_t address, uint8_t accumulator) override {
    Machine& m = model_.machine_;
    const int32_t resumeAt = m.PC;
    const uint8_t stackBefore = m.sp;
    // Returns to $0000: pushes $FFFF, which RTS turns into $0000.
    model_.cpu_.push(0xFF);
    model_.cpu_.push(0xFF);
    m.Accumulator = accumulator;
    m.PC = address;
    constexpr int kInstructionLimit = 200000;  // a broken routine cannot hang the trap
    for (int n = 0; n < kInstructionLimit && m.runState == RunState::kRunning; ++n) {
      if (m.PC == 0 && m.sp == stackBefore) break;
      if (model_.cpu_.step() == 0) break;
    }
    m.sp = stackBefore;
    m.PC = resumeAt;
  }

 private:
  HardwareModel& model_;
};

uint16_t BusHandle::indirectJump(uint16_t target, uint16_t opcodeAt) const {
  if (kernal::isFileEntry(target)) [[unlikely]]
    return model->serveKernalEntry(target, opcodeAt);
  return target;
}

uint16_t HardwareModel::serveKernalEntry(uint16_t target, uint16_t pc) {
  if (!bankingFor(bus_.bankingLines()).kernal) return target;  // RAM there: the program's own
  machine_.PC = pc;
  KernalHost host(*this);
  KernalReturn result;
  Machine& m = machine_;
  if (!serveKernalFileCall(target, m.Accumulator, m.Xreg, m.Yreg, host, m.drive8, result)) {
    return target;
  }
  m.Accumulator = result.a;
  m.Xreg = result.x;
  m.Yreg = result.y;
  m.Cflag = result.carry ? 1 : 0;
  if (!result.report.empty()) m.raiseReport(std::move(result.report));
  const uint8_t low = cpu_.pull();
  const uint8_t high = cpu_.pull();
  return static_cast<uint16_t>((low | high << 8) + 1);  // as RTS returns to the caller
}

// --- the chips on the bus ---

uint8_t HardwareModel::readVic(void* model, uint16_t address) {
  auto& self = *static_cast<HardwareModel*>(model);
  const auto cycleInLine = static_cast<int64_t>(self.bus_.clock - self.lineStart());
  return self.vic_.read(static_cast<uint8_t>(address), cycleInLine);
}

// A store to $D011 can make the line bad, or good, from its cycle on.
void HardwareModel::writeVic(void* model, uint16_t address, uint8_t value) {
  auto& self = *static_cast<HardwareModel*>(model);
  const auto reg = static_cast<uint8_t>(address & 0x3F);
  self.vic_.write(reg, value);
  if (reg == Vic::kControl1 && self.vic_.rasterLine() != 0) {
    self.scheduleBadLine(std::min(self.bus_.clock, self.scheduler_.at(Scheduler::kVic)));
  }
}

uint8_t HardwareModel::readSid(void* model, uint16_t address) {
  auto& self = *static_cast<HardwareModel*>(model);
  return self.sid_.read(address & 0x3FF, self.bus_.clock);
}

// The test exit, the last cell of the SID's slot, works as in the designed machine.
void HardwareModel::writeSid(void* model, uint16_t address, uint8_t value) {
  auto& self = *static_cast<HardwareModel*>(model);
  self.sid_.write(address & 0x3FF, value, self.bus_.clock);
  if (address != cell::kTestExit) return;
  self.machine_.testExit(value);
  if (self.machine_.runState != RunState::kRunning) self.scheduler_.stopNow();
}

// --- sound ---

void HardwareModel::setSoundOn(bool on) {
  sid_.catchUp(scheduler_.now);
  sid_.setOutputEnabled(on);
  if (on && !resampler_) resampler_ = std::make_unique<SoundResampler>(Sid::kSampleRate);
}

void HardwareModel::takeSound(std::vector<int16_t>& out, bool finish) {
  if (!resampler_) return;
  sid_.catchUp(scheduler_.now);
  resampler_->process(sid_.samples(), out);
  sid_.samples().clear();
  if (finish) resampler_->flush(out);
}

uint8_t HardwareModel::readCia1(void* model, uint16_t address) {
  auto& self = *static_cast<HardwareModel*>(model);
  const uint8_t value = self.cia1_.read(static_cast<uint8_t>(address), self.bus_.clock);
  self.scheduleCia(Scheduler::kCia1, self.cia1_);
  return value;
}

void HardwareModel::writeCia1(void* model, uint16_t address, uint8_t value) {
  auto& self = *static_cast<HardwareModel*>(model);
  self.cia1_.write(static_cast<uint8_t>(address), value, self.bus_.clock);
  self.scheduleCia(Scheduler::kCia1, self.cia1_);
}

uint8_t HardwareModel::readCia2(void* model, uint16_t address) {
  auto& self = *static_cast<HardwareModel*>(model);
  const uint8_t value = self.cia2_.read(static_cast<uint8_t>(address), self.bus_.clock);
  self.scheduleCia(Scheduler::kCia2, self.cia2_);
  return value;
}

void HardwareModel::writeCia2(void* model, uint16_t address, uint8_t value) {
  auto& self = *static_cast<HardwareModel*>(model);
  self.cia2_.write(static_cast<uint8_t>(address), value, self.bus_.clock);
  self.scheduleCia(Scheduler::kCia2, self.cia2_);
  self.vic_.selectBank(self.cia2_.portAOutput());
}

// CIA 1's ports meet the keyboard: port A's driven columns pull rows on port B, and port
// B's driven rows pull columns on port A.
uint8_t HardwareModel::keyboardLines(void* model, int port, uint8_t outputA, uint8_t outputB) {
  const auto& matrix = static_cast<HardwareModel*>(model)->matrix_;
  return port == 1 ? matrix.rowsPulled(outputA) : matrix.columnsPulled(outputB);
}

}  // namespace tamo::c64
