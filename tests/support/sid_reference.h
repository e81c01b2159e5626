#pragma once

// What the SID's OSC3 register reads for voice 3 on its own, from the chip's description:
// the upper 8 bits of the selected waveform.

#include <cstdint>

namespace tamo::test {

// The noise register after `shifts` shifts from all ones: left, bit 22 XOR bit 17 into bit 0.
inline uint32_t noiseAfter(uint64_t shifts) {
  uint32_t lfsr = 0x7FFFFF;
  for (uint64_t i = 0; i < shifts; ++i) {
    const uint32_t feedback = ((lfsr >> 22) ^ (lfsr >> 17)) & 1u;
    lfsr = ((lfsr << 1) | feedback) & 0x7FFFFF;
  }
  return lfsr;
}

// Bits 20, 18, 14, 11, 9, 5, 2 and 0 of the noise register, as OSC3 reads them.
inline uint8_t noiseByte(uint32_t lfsr) {
  uint8_t out = 0;
  for (const int bit : {20, 18, 14, 11, 9, 5, 2, 0}) {
    out = static_cast<uint8_t>((out << 1) | ((lfsr >> bit) & 1u));
  }
  return out;
}

// `steps`: the cycles since the accumulator stood at 0, at `frequency` a cycle.
inline uint8_t osc3Of(uint8_t waveform, uint32_t frequency, uint64_t steps, uint16_t pulseWidth) {
  const uint64_t unwrapped = uint64_t{frequency} * steps;
  const auto acc = static_cast<uint32_t>(unwrapped & 0xFFFFFF);
  switch (waveform) {
    case 0x10: {
      const uint32_t folded = (acc & 0x800000) != 0 ? ~acc : acc;
      return static_cast<uint8_t>(folded >> 15);
    }
    case 0x20:
      return static_cast<uint8_t>(acc >> 16);
    case 0x40:
      return (acc >> 12) >= pulseWidth ? 0xFF : 0x00;
    case 0x80:
      return noiseByte(noiseAfter((unwrapped + 0x80000) >> 20));  // bit 19 rises
    default:
      return 0;
  }
}

}  // namespace tamo::test
