#include "c64/c64.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/hex.h"
#include "common/kernal_files.h"
#include "common/toolkit.h"

namespace tamo::c64 {
namespace {

constexpr uint16_t kKeyCount = 0x00C6;
constexpr uint16_t kKeyBufferSize = 0x0289;
constexpr uint8_t kDefaultKeyBufferSize = 10;
constexpr uint16_t kTestExit = 0xD7FF;  // headless: a store here ends the run
constexpr uint16_t kRevision = 0xE4AC;  // the KERNAL's revision byte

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

C64::C64(Toolkit& toolkit)
    : toolkit_(toolkit),
      bus_(ram_.data(), basic_.data(), kernal_.data(), characters_.data()),
      cia1_(lines_, InterruptLines::kCia1, Cia::Line::kIrq),
      cia2_(lines_, InterruptLines::kCia2, Cia::Line::kNmi),
      vic_(lines_, VideoMemory{ram_.data(), characters_.data(), bus_.colourRam()}),
      typer_(matrix_),
      cpu_(BusHandle{&bus_, this}) {
  bus_.attach(IoSlot::kVic, IoDevice{&readVic, &writeVic, this});
  bus_.attach(IoSlot::kSid, IoDevice{&readSid, &writeSid, this});
  bus_.attach(IoSlot::kCia1, IoDevice{&readCia<&C64::cia1_>, &writeCia1, this});
  bus_.attach(IoSlot::kCia2, IoDevice{&readCia<&C64::cia2_>, &writeCia2, this});
  bus_.attach(IoSlot::kExpansion, IoDevice{&readOpenIo, [](void*, uint16_t, uint8_t) {}, this});
  cia1_.setPortInputs(Cia::PortInputs{&keyboardLines, this});
  scheduler_.add(vic_);
  scheduler_.add(cia1_);
  scheduler_.add(cia2_);
  scheduler_.add(sid_);  // no events: it catches up when touched and at frame ends
}

void C64::load(const RomImages& roms) {
  copyImage(roms.basic, basic_);
  copyImage(roms.kernal, kernal_);
  copyImage(roms.chargen, characters_);
  caption_ = captionFor(kernal_[kRevision - 0xE000]);
  toolkit_.setCaption(caption_);
  powerOn();
}

// A C64's RAM comes up in blocks of 64 bytes of $00 and of $FF by turns, $0000 in a block
// of $00; a few programs depend on it.
void C64::powerOn() {
  for (uint32_t address = 0; address < kRamSize; ++address) {
    ram_[address] = (address & 0x40) != 0 ? 0xFF : 0x00;
  }
  std::fill(bus_.colourRam(), bus_.colourRam() + kColourRamSize, 0);
  reset();
}

void C64::reset() {
  typer_.clear();
  releaseHeldKeys();
  matrix_.releaseAll();
  resetChips();
}

void C64::resetChips() {
  pacer_.restart();  // the clock starts again from 0
  lines_.reset();
  scheduler_.now = 0;
  bus_.reset();
  cia1_.reset();
  cia2_.reset();
  vic_.setClock(0);
  vic_.reset();
  sid_.reset();
  vic_.selectBank(cia2_.portAOutput());
  vic_.setDrawing(frameskip_ == 0);
  videoPages_.fill(0);
  bus_.watchWrites(videoPages_, IoDevice{nullptr, &writeVideoMemory, this});
  watchVideoMemory();
  framesSeen_ = 0;
  scheduler_.refresh();
  lightPenLow_ = false;
  lightPenFellAt_ = kNever;
  followLightPen(0);
  cpu_.state = Registers6510{};
  runStatus_ = RunOutcome::kRunning;
  pollMaskHeld_ = false;
  stalled_ = 0;
  bus_.clock = scheduler_.now;
  pollLag_ = 2;
  afterEntry_ = false;
  scheduler_.now += static_cast<uint64_t>(cpu_.reset());
  scheduler_.now += stalled_;
}

// --- running ---

void C64::cpuloop() {
  while (runStatus_ != RunOutcome::kEnded) {
    if (runStatus_ == RunOutcome::kHalted) {
      toolkit_.waitForEvents();
    } else {
      runFrames(1);
    }
  }
}

void C64::showPendingReport() {
  if (!pendingReport_) return;
  const std::string text = std::move(*pendingReport_);
  pendingReport_.reset();
  toolkit_.messageBox(text);
}

void C64::raiseReport(std::string text) {
  pendingReport_ = std::move(text);
}

void C64::haltOnJam(uint8_t opcode, uint16_t pc) {
  runStatus_ = RunOutcome::kHalted;
  raiseReport("Processor jammed by $" + hexText(opcode, 2) + " at $" + hexText(pc, 4));
}

void C64::testExit(uint8_t value) {
  if (!testExitEnabled_ || testExitStatus_) return;
  testExitStatus_ = value;
  runStatus_ = RunOutcome::kEnded;
}

// NMI first: it is taken on its edge, whatever I says. An IRQ waits while I is set.
// Returns whether the processor entered one (or a typed reset restarted it); the clock then
// has moved on by its cycles. `irqMasked`: the I flag as the poll after the last instruction
// judges it (see Exact6510::irqMasked); `pollAt`: the cycle the processor polled in, the
// one before the last of the instruction (a line that came later waits an instruction).
bool C64::serviceInterrupts(bool irqMasked, uint64_t pollAt) {
  bus_.clock = scheduler_.now;
  if (lines_.nmiSeenBy(pollAt)) {
    lines_.acknowledgeNmi();
    stalled_ = 0;
    scheduler_.now += static_cast<uint64_t>(cpu_.nmi());
    scheduler_.now += stalled_;
    return true;
  }
  if (!lines_.irqSeenBy(pollAt) || irqMasked) return false;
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
  const bool nmiTakesOver = nmiTakesOverEntry(scheduler_.now);
  stalled_ = 0;
  scheduler_.now += static_cast<uint64_t>(nmiTakesOver ? cpu_.nmi() : cpu_.irq());
  scheduler_.now += stalled_;
  return true;
}

// An NMI whose edge comes in the first cycles of an interrupt sequence (an IRQ's or a BRK's,
// starting at `start`) takes it over: the sequence goes on to the NMI vector, the status
// it pushed unchanged. The chips on the NMI line are run that far first: the sequence
// touches none of them.
bool C64::nmiTakesOverEntry(uint64_t start) {
  const uint64_t decided = start + kNmiTakeoverCycles;
  if (cia2_.nextEvent() <= decided + 1) {
    cia2_.catchUp(decided + 1);
    scheduler_.refresh();
  }
  if (!lines_.nmiSeenBy(decided)) return false;
  lines_.acknowledgeNmi();
  return true;
}

void C64::handleEvents() {
  if (pendingReport_) [[unlikely]]
    showPendingReport();  // raised inside an instruction (a refused SAVE)
  while (scheduler_.due() && runStatus_ == RunOutcome::kRunning) handleDueEvents();
}

// The events that neither the toolkit nor the processor's registers see, handled while the
// threaded loop keeps its registers: false, leaving the rest due, before a frame end, when a
// report waits or when the run has stopped.
bool C64::handleEventsQuietly() {
  if (pendingReport_ || runStatus_ != RunOutcome::kRunning) return false;
  while (scheduler_.due()) {
    if (endsFrame()) return false;
    handleDueEvents();
  }
  return true;
}

// The chips due catch up; a bad line's bus request holds the processor; a frame that ended
// is presented.
void C64::handleDueEvents() {
  vic_.catchUp(scheduler_.now);
  scheduler_.catchUpDue();
  scheduler_.now = vic_.takeBusRequest(scheduler_.now);
  if (vic_.frames() != framesSeen_) {
    framesSeen_ = vic_.frames();
    endFrame();
  }
  scheduler_.refresh();
}

// The event now due is the frame's end (or an access in the last instruction has already
// taken the video chip past it).
bool C64::endsFrame() const {
  return scheduler_.now >= vic_.frameEndCycle() || vic_.frames() != framesSeen_;
}

void C64::endFrame() {
  Toolkit& toolkit = toolkit_;
  if (sid_.outputEnabled()) sid_.catchUp(scheduler_.now);  // the frame's sound is ready
  bus_.settlePort(scheduler_.now);
  // Lazy chips left alone fall behind; caught up once a frame, none is ever far behind.
  cia1_.catchUp(scheduler_.now);
  cia2_.catchUp(scheduler_.now);
  scheduler_.refresh();
  if (!held_.empty()) releaseLateKeys();
  toolkit.pumpEvents();
  followLightPen(scheduler_.now);  // the keys held may have changed
  toolkit.refreshDebugger();       // the panel, when debug mode is on, once a frame in this model
  if (frameskip_ != 0) {
    --frameskip_;
  } else {
    presentFrame();
    frameskip_ = skipLevel_;
  }
  vic_.setDrawing(frameskip_ == 0);
  ++frameEnds_;
  // Waiting last lets the window paint the frame just presented while it waits.
  if (realTime_) paceToHostTime();
}

// The rows of the frame that changed go through the PAL palette; the front end gets them
// with their marks.
void C64::presentFrame() {
  Frame& frame = vic_.frame();
  const std::span<const uint8_t> changed = frame.changedRows();
  for (int y = 0; y < Frame::kHeight; ++y) {
    if (changed[y] == 0) continue;
    const uint8_t* from = frame.row(y);
    int32_t* to = &framePixels_[static_cast<size_t>(y) * Frame::kWidth];
    static_assert(Frame::kWidth % 2 == 0 && std::endian::native == std::endian::little);
    for (int x = 0; x < Frame::kWidth; x += 2) {
      const uint64_t pair = kPalPalettePairs[(from[x] & 0x0F) | (from[x + 1] & 0x0F) << 4];
      std::memcpy(to + x, &pair, sizeof pair);
    }
  }
  toolkit_.presentWholeDisplay({framePixels_.data(), Frame::kWidth, Frame::kHeight, Frame::kWindowX,
                                Frame::kWindowY, Frame::kWindowWidth, Frame::kWindowHeight,
                                changed});
  frame.markPresented();
}

// Real time: 985,248 cycles a second, 50.12 frames. Waits, taking window events, until host
// time has caught up with the cycles run since the last reset.
void C64::paceToHostTime() {
  Toolkit& toolkit = toolkit_;
  while (runStatus_ == RunOutcome::kRunning) {
    const int64_t ahead = pacer_.nanosecondsAhead(scheduler_.now, toolkit.hostNanoseconds());
    if (ahead <= 0) return;
    toolkit.waitForEventsFor(ahead);
  }
}

// --- keys ---

size_t C64::typeText(const std::string& text) {
  const TypedKeys typed = keysOfText(text, TextSource::kPaste);
  size_t dropped = typed.dropped;
  for (const C64Key& key : typed.keys) {
    if (!typer_.type(key)) ++dropped;
  }
  return dropped;
}

void C64::holdKey(uint32_t host, const C64Key& key) {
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

void C64::releaseKey(uint32_t host) {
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

void C64::letGoOf(const HeldKey& held) {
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
void C64::pressWaitingKey() {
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
void C64::releaseLateKeys() {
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

void C64::releaseHeldKeys() {
  for (const HeldKey& held : held_) {
    if (held.hold == Hold::kInMatrix) letGoOf(held);
    if (held.hold == Hold::kModifierFirst) {
      matrix_.release(*modifierKey(combinationFor(held.key.code)->modifier));
    }
  }
  held_.clear();
}

// The KERNAL's buffer at $0277, $C6 keys in it, room for the number at $0289.
bool C64::keyboardBufferHasRoom() const {
  uint8_t size = ram_[kKeyBufferSize];
  if (size == 0 || size > kDefaultKeyBufferSize) size = kDefaultKeyBufferSize;
  return ram_[kKeyCount] < size;
}

std::array<uint8_t, kRamSize> C64::processorView() const {
  std::array<uint8_t, kRamSize> view;
  for (uint32_t address = 0; address < kRamSize; ++address) {
    view[address] = bus_.peek(static_cast<uint16_t>(address));
  }
  return view;
}

// --- state for the front ends ---

// As the designed machine prints it; CYCLES counts every cycle since power-on (or the
// reset), INSTRUCTIONS all run.
std::string C64::stateLine() {
  vic_.catchUp(scheduler_.now);
  const Registers6510& r = cpu_.state;
  char text[160];
  std::snprintf(text, sizeof text,
                "PC=%04X A=%02X X=%02X Y=%02X SP=%02X P=%02X CYCLES=%llu LINE=%d FRAMES=%llu "
                "INSTRUCTIONS=%llu",
                static_cast<unsigned>(r.PC), r.Accumulator, r.Xreg, r.Yreg, r.sp,
                op::pushedStatus(r, false), static_cast<unsigned long long>(scheduler_.now),
                vic_.rasterLine(), static_cast<unsigned long long>(frameEnds_),
                static_cast<unsigned long long>(instructions_));
  return text;
}

DebuggerView C64::debuggerView() {
  vic_.catchUp(scheduler_.now);
  debuggerMemory_ = processorView();
  const Registers6510& r = cpu_.state;
  return {r.Accumulator,  r.Xreg,
          r.Yreg,         r.sp,
          r.Nflag,        r.Zflag,
          r.Cflag,        r.Iflag,
          r.Dflag,        r.Vflag,
          r.Bflag,        op::pushedStatus(r, false),
          r.PC,           static_cast<uint8_t>(vic_.rasterLine()),
          debuggerMemory_};
}

void C64::applyRegisterValues(const RegisterValues& values) {
  Registers6510& r = cpu_.state;
  if (values.pc) r.PC = *values.pc;
  if (values.a) r.Accumulator = *values.a;
  if (values.x) r.Xreg = *values.x;
  if (values.y) r.Yreg = *values.y;
  if (values.sp) r.sp = *values.sp;
  if (values.p) op::pullStatus(r, *values.p);
  if (values.frames) frameEnds_ = *values.frames;
}

void C64::loadBytes(uint16_t address, std::span<const uint8_t> bytes) {
  const size_t count = std::min<size_t>(bytes.size(), kRamSize - address);
  std::copy_n(bytes.begin(), count, ram_.begin() + address);
}

// --- snapshots ---

bool C64::saveState(std::vector<uint8_t>& bytes, std::string& error) const {
  if (typer_.waiting() != 0) {
    error = "the machine is still typing keys; save the state once they are typed";
    return false;
  }
  StateWriter writer;
  // The writer only reads the fields; serialize serves loading as well.
  const_cast<C64&>(*this).serialize(writer);
  bytes = snapshotFile(writer.bytes());
  return true;
}

// Read once into a scratch machine: only a snapshot read whole and in range replaces the
// running machine's state.
bool C64::loadState(std::span<const uint8_t> bytes, std::string& error) {
  const auto payload = snapshotPayload(bytes, error);
  if (!payload) return false;
  {
    auto scratch = std::make_unique<C64>(toolkit_);
    StateReader check(*payload);
    scratch->serialize(check);
    if (!check.ok() || !check.atEnd()) {
      error = "the snapshot's contents do not fit this machine";
      return false;
    }
  }
  typer_.clear();
  releaseHeldKeys();
  StateReader reader(*payload);
  serialize(reader);
  bus_.remap();
  videoPages_.fill(0);
  bus_.watchWrites(videoPages_, IoDevice{nullptr, &writeVideoMemory, this});
  watchVideoMemory();
  vic_.forgetDrawnLines();
  vic_.setDrawing(frameskip_ == 0);
  caption_ = captionFor(kernal_[kRevision - 0xE000]);
  toolkit_.setCaption(caption_);
  scheduler_.refresh();
  return true;
}

// --- drive 8 ---

// Memory as the processor sees it, and its subroutines run on the model's own processor
// (CHROUT for the KERNAL's messages), no chip time passing meanwhile.
class C64::KernalHost final : public KernalCallHost {
 public:
  explicit KernalHost(C64& model) : model_(model) {}

  uint8_t read(uint16_t address) override { return model_.bus_.read(address); }
  void write(uint16_t address, uint8_t value) override { model_.bus_.write(address, value); }

  void callSubroutine(uint16_t address, uint8_t accumulator) override {
    Registers6510& m = model_.cpu_.state;
    const int32_t resumeAt = m.PC;
    const uint8_t stackBefore = m.sp;
    // Returns to $0000: pushes $FFFF, which RTS turns into $0000.
    model_.cpu_.push(0xFF);
    model_.cpu_.push(0xFF);
    m.Accumulator = accumulator;
    m.PC = address;
    for (uint64_t n = 0;
         n < kernal::kSubroutineInstructionLimit && model_.runStatus_ == RunOutcome::kRunning;
         ++n) {
      if (m.PC == 0 && m.sp == stackBefore) break;
      if (model_.cpu_.step().jammed) break;
    }
    m.sp = stackBefore;
    m.PC = resumeAt;
  }

 private:
  C64& model_;
};

// BRK has made its opcode fetch, the read of the byte after it and three pushes.
uint16_t BusHandle::interruptVector(uint16_t vector) const {
  return model->nmiTakesOverEntry(bus->clock - 5) ? 0xFFFA : vector;
}

uint16_t BusHandle::indirectJump(uint16_t target, uint16_t opcodeAt) const {
  if (kernal::isFileEntry(target)) [[unlikely]]
    return model->serveKernalEntry(target, opcodeAt);
  return target;
}

void BusHandle::onJam(uint8_t opcode, uint16_t pc) const {
  model->haltOnJam(opcode, pc);
}

uint16_t C64::serveKernalEntry(uint16_t target, uint16_t pc) {
  if (!bankingFor(bus_.bankingLines()).kernal) return target;  // RAM there: the program's own
  cpu_.state.PC = pc;
  KernalHost host(*this);
  KernalReturn result;
  Registers6510& m = cpu_.state;
  if (!serveKernalFileCall(target, m.Accumulator, m.Xreg, m.Yreg, host, drive8_, result)) {
    return target;
  }
  m.Accumulator = result.a;
  m.Xreg = result.x;
  m.Yreg = result.y;
  m.Cflag = result.carry ? 1 : 0;
  if (!result.report.empty()) raiseReport(std::move(result.report));
  const uint8_t low = cpu_.pull();
  const uint8_t high = cpu_.pull();
  return static_cast<uint16_t>((low | high << 8) + 1);  // as RTS returns to the caller
}

// --- the chips on the bus ---

uint8_t C64::readVic(void* model, uint16_t address) {
  auto& self = *static_cast<C64*>(model);
  const uint8_t value = self.vic_.read(static_cast<uint16_t>(address & 0x3FF), self.bus_.clock);
  if (VicII::readChangesState(address)) self.scheduler_.refresh();
  return value;
}

// $DE00-$DFFF with no cartridge: the processor reads what the video chip fetched in phi1.
uint8_t C64::readOpenIo(void* model, uint16_t) {
  auto& self = *static_cast<C64*>(model);
  return self.vic_.lastPhi1Byte(self.bus_.clock);
}

void C64::waitForBus() {
  const uint64_t free = vic_.busAvailableFrom(bus_.clock);
  stalled_ += free - bus_.clock;
  bus_.clock = free;
  scheduler_.refresh();
}

uint8_t BusHandle::read(uint16_t address) const {
  if (bus->clock >= model->nextEventCycle()) [[unlikely]]
    model->waitForBus();
  return readFree(address);
}

void C64::writeVic(void* model, uint16_t address, uint8_t value) {
  auto& self = *static_cast<C64*>(model);
  self.vic_.write(static_cast<uint16_t>(address & 0x3FF), value, self.bus_.clock);
  self.scheduler_.refresh();
  self.watchVideoMemory();
}

// The video chip reads memory when it catches up, so a store to memory it may read waits
// for it to get through the store's cycle: each fetch sees the byte as it was then.
void C64::writeVideoMemory(void* model, uint16_t address, uint8_t value) {
  auto& self = *static_cast<C64*>(model);
  self.vic_.catchUp(self.bus_.clock + 1);
  self.bus_.storeWatched(address, value);
  self.scheduler_.refresh();
  // The chip has run past a frame's end, its event: the run looks at once.
  if (self.vic_.frames() != self.framesSeen_) self.scheduler_.stopNow();
  if (self.vic_.isSpritePointer(address)) self.watchVideoMemory();
}

void C64::watchVideoMemory() {
  const std::array<uint64_t, 4> pages = vic_.videoPages();
  if (pages == videoPages_) return;
  videoPages_ = pages;
  bus_.watchWrites(pages, IoDevice{nullptr, &writeVideoMemory, this});
}

// POTX and POTY read the paddles that CIA 1's port A switches through to the SID.
uint8_t C64::readSid(void* model, uint16_t address) {
  auto& self = *static_cast<C64*>(model);
  const PotLines pots = self.potLines();
  self.sid_.setPaddles(pots.x, pots.y);
  return self.sid_.read(static_cast<uint16_t>(address & 0x3FF), self.bus_.clock);
}

// The test exit, the last cell of the SID's slot, works as in the designed machine.
void C64::writeSid(void* model, uint16_t address, uint8_t value) {
  auto& self = *static_cast<C64*>(model);
  self.sid_.write(static_cast<uint16_t>(address & 0x3FF), value, self.bus_.clock);
  if (address != kTestExit) return;
  self.testExit(value);
  if (self.runStatus_ != RunOutcome::kRunning) self.scheduler_.stopNow();
}

// --- sound ---

void C64::setSoundOn(bool on) {
  sid_.catchUp(scheduler_.now);
  sid_.setOutputEnabled(on);
  if (on && !resampler_) resampler_ = std::make_unique<SoundResampler>(Sid::kSampleRate);
}

void C64::takeSound(std::vector<int16_t>& out, bool finish) {
  if (!resampler_) return;
  sid_.catchUp(scheduler_.now);
  resampler_->process(sid_.samples(), out);
  sid_.samples().clear();
  if (finish) resampler_->flush(out);
}

void C64::writeCia1(void* model, uint16_t address, uint8_t value) {
  auto& self = *static_cast<C64*>(model);
  self.cia1_.write(static_cast<uint16_t>(address & 0xFF), value, self.bus_.clock);
  self.scheduler_.refresh();
  self.followLightPen(self.bus_.clock);  // a port driven low, or a column with a row-4 key held
}

void C64::writeCia2(void* model, uint16_t address, uint8_t value) {
  auto& self = *static_cast<C64*>(model);
  self.cia2_.write(static_cast<uint16_t>(address & 0xFF), value, self.bus_.clock);
  self.scheduler_.refresh();
  // The chip's fetches from the cycle after the store see the new bank.
  self.vic_.selectBank(self.cia2_.portAOutput(), self.bus_.clock);
  self.scheduler_.refresh();
  self.watchVideoMemory();
}

// CIA 1's ports meet the keyboard and the control ports: port A's driven columns pull rows
// on port B and port B's driven rows pull columns on port A, and each joystick pulls its
// port's lines 0-4 (port 2 on A, port 1 on B), through the held keys to the other port too.
uint8_t C64::keyboardLines(void* model, int port, uint8_t outputA, uint8_t outputB) {
  const auto& self = *static_cast<C64*>(model);
  return self.ports_.inputs(port, outputA, outputB, self.matrix_);
}

void C64::setJoystickPorts(JoystickState port1, JoystickState port2) {
  ports_.setJoysticks(port1, port2);
  followLightPen(scheduler_.now);
}

void C64::followLightPen(uint64_t cycle) {
  const bool low = ports_.lightPenLow(cia1_.portAOutput(), cia1_.portBOutput(), matrix_);
  if (low && !lightPenLow_) {
    lightPenFellAt_ = cycle;
    vic_.triggerLightPen(cycle);  // the chip latches the beam once a frame
    scheduler_.refresh();
  }
  lightPenLow_ = low;
}

}  // namespace tamo::c64
