// The libFuzzer entry of one fuzzer: the target is named when the fuzzer is built.

#include "tests/fuzz/fuzz_target.h"

#ifndef TAMO_FUZZ_TARGET
#error "TAMO_FUZZ_TARGET names the target this fuzzer runs"
#endif

namespace {
constexpr const tamo::fuzz::Target* kTarget = tamo::fuzz::targetNamed(TAMO_FUZZ_TARGET);
static_assert(kTarget != nullptr, "TAMO_FUZZ_TARGET is not in kTargets");
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kTarget->run(data, size);
}
