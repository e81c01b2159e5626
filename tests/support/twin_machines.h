#pragma once

// Two machines that start alike, one driven by the run loop and one by the straightforward
// reference pass, each on a toolkit that logs every call with the record as the call sees
// it. `difference()` names the first field, cell, pixel or logged call in which they part.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/machine.h"
#include "video/memory_toolkit.h"

namespace tamo::test {

// Every field of the record that the run loop or a handler can change or read.
// clang-format off
#define TAMO_RECORD_FIELDS(FIELD) \
  FIELD(deb) FIELD(adder) FIELD(address) FIELD(frameskip) FIELD(skiplevel) FIELD(f) \
  FIELD(xres) FIELD(X) FIELD(bitpat) FIELD(pencol) FIELD(cycles) FIELD(cpustat) \
  FIELD(value) FIELD(offset) FIELD(IAL) FIELD(compareval) FIELD(crc) FIELD(PC) \
  FIELD(Accumulator) FIELD(Xreg) FIELD(Yreg) FIELD(HIBYTE) FIELD(LOBYTE) FIELD(sp) \
  FIELD(returnaddress) FIELD(datlin) FIELD(yposs) FIELD(Nflag) FIELD(Zflag) \
  FIELD(Cflag) FIELD(Iflag) FIELD(Dflag) FIELD(Vflag) FIELD(Bflag) FIELD(LogicalFlag) \
  FIELD(VICltblue) FIELD(bordercol) FIELD(backcol) FIELD(runState) FIELD(caption) \
  FIELD(frameEnds) FIELD(spentCycles) FIELD(instructions) FIELD(offTableInstructions) \
  FIELD(pendingKeys) FIELD(pendingReport) FIELD(pendingReportAnswers) \
  FIELD(stopHeldFrames) FIELD(processor) FIELD(totalCycles) FIELD(testExitStatus)
// clang-format on

// A toolkit without a window (frames go through FastBlit into memory) that logs each call
// with the registers, counts and raster line the record holds at that moment.
class LoggingToolkit : public MemoryToolkit {
 public:
  void pumpEvents() override {
    log("pump");
    if (onEvents) onEvents();
  }
  void waitForEvents() override { log("wait"); }
  void messageBox(const std::string& text) override {
    ++messages;
    log("message " + text);
  }
  void endProgram() override { log("end"); }
  void setCaption(const std::string& caption) override { log("caption " + caption); }
  void setDisplayForeColour(ToolkitColour colour) override {
    log("fore " + std::to_string(colour));
  }
  void setBorderColour(ToolkitColour colour) override {
    log("border " + std::to_string(colour));
    MemoryToolkit::setBorderColour(colour);
  }
  void presentFrame(const int32_t* pixels, int32_t width, int32_t height) override {
    log("present " + std::to_string(hashOf(pixels, width * height)));
    MemoryToolkit::presentFrame(pixels, width, height);
  }
  void presentChangedFrame(const int32_t* pixels, int32_t width, int32_t height,
                           std::span<const uint8_t> changedRows) override {
    log("present " + std::to_string(hashOf(pixels, width * height)));
    MemoryToolkit::presentChangedFrame(pixels, width, height, changedRows);
  }
  void refreshDebugger() override { log("refresh"); }
  // Host time moves by a millisecond at every look and by every wait, the same for both.
  int64_t hostNanoseconds() override { return hostNanoseconds_ += 1'000'000; }
  void waitForEventsFor(int64_t nanoseconds) override {
    log("wait for " + std::to_string(nanoseconds));
    hostNanoseconds_ += nanoseconds;
  }
  void pumpEventsWithinFrame() override { log("pump within frame"); }

  const Machine* machine = nullptr;
  // Run inside pumpEvents, as the window's key and menu handlers would be.
  std::function<void()> onEvents;
  std::vector<std::string> calls;
  uint64_t messages = 0;  // boxes shown so far

 private:
  int64_t hostNanoseconds_ = 0;
  static uint64_t hashOf(const int32_t* values, int32_t count) {
    uint64_t hash = 14695981039346656037u;
    for (int32_t i = 0; i < count; ++i)
      hash = (hash ^ static_cast<uint32_t>(values[i])) * 1099511628211u;
    return hash;
  }
  void log(std::string call) {
    if (machine != nullptr) {
      const Machine& m = *machine;
      for (const int value :
           {m.PC, int{m.Accumulator}, int{m.Xreg}, int{m.Yreg}, int{m.sp}, int{m.Nflag},
            int{m.Vflag}, int{m.Bflag}, int{m.Dflag}, int{m.Iflag}, int{m.Zflag}, int{m.Cflag},
            m.cycles, int{m.mem[cell::kRasterLine]}}) {
        call += ' ' + std::to_string(value);
      }
      call += ' ' + std::to_string(m.instructions);
    }
    calls.push_back(std::move(call));
  }
};

struct TwinMachines {
  TwinMachines()
      : fast(std::make_unique<Machine>(fastToolkit)),
        reference(std::make_unique<Machine>(referenceToolkit)) {
    fastToolkit.machine = fast.get();
    referenceToolkit.machine = reference.get();
  }

  // Both machines and toolkits as just made, in the storage they have: a fuzzer making a
  // pair per input would spend most of its time on fresh pages.
  void restart() {
    for (auto [toolkit, machine] :
         {std::pair{&fastToolkit, fast.get()}, std::pair{&referenceToolkit, reference.get()}}) {
      std::destroy_at(machine);
      std::destroy_at(toolkit);
      std::construct_at(toolkit);
      std::construct_at(machine, *toolkit);
      toolkit->machine = machine;
    }
  }

  // Does the same to both machines.
  void forBoth(const std::function<void(Machine&)>& action) {
    action(*fast);
    action(*reference);
  }
  void runPass() {
    fast->runPass();
    reference->runReferencePass();
  }
  // One frame end through the run loop's own frame stepping, the same through reference passes.
  void runFrame(uint64_t instructionLimit = 0) {
    fast->runFrames(1, instructionLimit);
    const uint64_t target = reference->frameEnds + 1;
    while (reference->frameEnds < target && reference->runState == RunState::kRunning &&
           (instructionLimit == 0 || reference->instructions < instructionLimit)) {
      reference->runReferencePass();
    }
  }

  // Empty when the machines agree; otherwise what differs first. The toolkit calls compared
  // are forgotten when they agree, so that each call is compared once; `withArrays` false
  // leaves memory and pixels out.
  std::string difference(bool withArrays = true) {
    const Machine& a = *fast;
    const Machine& b = *reference;
#define TAMO_COMPARE_FIELD(name) \
  if (a.name != b.name) return "field " #name;
    TAMO_RECORD_FIELDS(TAMO_COMPARE_FIELD)
#undef TAMO_COMPARE_FIELD
    const std::string calls = callDifference();
    if (!calls.empty() || !withArrays) return calls;
    if (a.mem != b.mem) {
      const auto cell = std::mismatch(a.mem.begin(), a.mem.end(), b.mem.begin());
      return "mem cell " + std::to_string(cell.first - a.mem.begin());
    }
    if (a.pixels != b.pixels) {
      const auto pixel = std::mismatch(a.pixels.begin(), a.pixels.end(), b.pixels.begin());
      return "pixel " + std::to_string(pixel.first - a.pixels.begin());
    }
    if (a.characterImage != b.characterImage) return "character image";
    const MemoryDisplay& shownFast = fastToolkit.display();
    const MemoryDisplay& shownReference = referenceToolkit.display();
    if (shownFast.hasFrame() != shownReference.hasFrame()) return "presented frame";
    if (shownFast.hasFrame() && !std::ranges::equal(shownFast.pixels(), shownReference.pixels())) {
      return "presented pixels";
    }
    return {};
  }

  std::string callDifference() {
    const auto& fastCalls = fastToolkit.calls;
    const auto& referenceCalls = referenceToolkit.calls;
    const auto call = std::mismatch(fastCalls.begin(), fastCalls.end(), referenceCalls.begin(),
                                    referenceCalls.end());
    if (call.first == fastCalls.end() && call.second == referenceCalls.end()) {
      fastToolkit.calls.clear();
      referenceToolkit.calls.clear();
      return {};
    }
    return "toolkit call " + std::to_string(call.first - fastCalls.begin()) + ": " +
           (call.first != fastCalls.end() ? *call.first : "none") + " / " +
           (call.second != referenceCalls.end() ? *call.second : "none");
  }

  LoggingToolkit fastToolkit;
  LoggingToolkit referenceToolkit;
  std::unique_ptr<Machine> fast;
  std::unique_ptr<Machine> reference;
};

}  // namespace tamo::test
