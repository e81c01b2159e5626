// The run loop, the handlers and the renderer allocate nothing once the machine runs: every
// allocation of the program is counted here, and frames run between two counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "c64/c64.h"
#include "core/machine.h"
#include "roms/builtin_roms.h"
#include "video/memory_toolkit.h"

namespace {
size_t allocations = 0;
}  // namespace

void* operator new(size_t size) {
  ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, size_t) noexcept {
  std::free(block);
}

namespace tamo {
namespace {

TEST(HotPath, FramesOfTheBuiltInRomsAllocateNothingOnEitherLoopOrProcessor) {
  for (const Processor processor : {Processor::kTable, Processor::kExact}) {
    for (const uint8_t skipLevel : {uint8_t{0}, uint8_t{3}}) {
      MemoryToolkit toolkit;
      auto machine = std::make_unique<Machine>(toolkit);
      machine->load(builtinRoms());
      machine->start();
      machine->processor = processor;
      machine->setSkipLevel(skipLevel);
      machine->runFrames(150);  // booted to the prompt, the surface made
      const size_t before = allocations;
      ASSERT_GT(before, 0u);  // the count is live: start-up allocates
      machine->runFrames(100);
      for (int pass = 0; pass < 5000; ++pass) machine->runReferencePass();
      EXPECT_EQ(allocations, before) << "frameskip " << int{skipLevel};
      EXPECT_EQ(machine->runState, RunState::kRunning);
    }
  }
}

// The hardware model's run loop, its chips and its frame ends, drawn or skipped.
TEST(HotPath, FramesOfTheHardwareModelAllocateNothing) {
  for (const uint8_t skipLevel : {uint8_t{0}, uint8_t{3}}) {
    MemoryToolkit toolkit;
    auto model = std::make_unique<c64::C64>(toolkit);
    model->load(builtinRoms());
    model->setSkipLevel(skipLevel);
    model->runFrames(150);  // booted to the prompt, the surface made
    const size_t before = allocations;
    ASSERT_GT(before, 0u);
    model->runFrames(100);
    EXPECT_EQ(allocations, before) << "frameskip " << int{skipLevel};
    EXPECT_EQ(model->outcome(), RunOutcome::kRunning);
  }
}

}  // namespace
}  // namespace tamo
