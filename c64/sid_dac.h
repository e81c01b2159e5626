#pragma once

// The SID's digital-to-analogue side: the R-2R ladders of the waveform and envelope DACs and
// the combined waveforms, both derived from small models of the chip's circuits rather than
// from measured tables.

#include <array>
#include <cstdint>

#include "common/sid_model.h"

namespace tamo::c64 {

using tamo::SidModel;

// The weight of each input bit of an R-2R ladder of `bits` bits, as the output voltage with
// only that bit high, scaled so that all bits high give 1. `ratio` is the 2R resistors'
// value over the R resistors'; `terminated` whether the ladder's least significant end has
// its 2R resistor to ground. An exact ladder (ratio 2, terminated) gives binary weights; the
// 6581's ladders are built with 2R/R about 2.2 and without the termination, so its steps are
// uneven: the larger bits weigh a little less than twice the smaller ones.
template <int kBits>
std::array<double, kBits> ladderWeights(double ratio, bool terminated);

// The analogue level of every DAC input value, 0 to 1, for the chip model.
struct SidDacTables {
  std::array<float, 4096> wave;     // the 12-bit waveform DAC
  std::array<float, 256> envelope;  // the 8-bit envelope DAC
};
const SidDacTables& sidDacTables(SidModel model);

// The combined waveforms. When more than one of triangle, sawtooth and pulse is selected,
// their output transistors drive the same 12 bit lines: a line driven low by any waveform is
// pulled down, and because a line's pull-down is stronger than a driver's pull-up and the
// lines lie close together, a low line also drags its neighbours down. The model gives each
// line the level of its own drivers (pull-up against pull-down: each selected waveform
// driving it high adds 1, each driving it low adds the pull-down strength); a line left
// high then settles to the average of all lines' levels weighted by their coupling, which
// falls by a factor per bit of distance, and reads as 1 above one half. The 6581's
// pull-downs are stronger (3 against 1.5) and its lines more closely coupled (0.6 against
// 0.35 a bit) than the 8580's, so its combinations keep fewer bits: mostly silent, with
// bursts where the waveforms' high bits meet, as the 6581 is heard; the 8580's are louder.
//
// Indexed by `combinedIndex`: 12 bits of sawtooth (accumulator bits 23-12) and, in bit 12,
// the triangle's fold bit (the accumulator's MSB, or that XOR the ring source's MSB).
enum CombinedWave : uint8_t { kSawTriangle, kPulseTriangle, kPulseSaw, kPulseSawTriangle };
constexpr int kCombinedWaves = 4;
using CombinedTable = std::array<uint16_t, 8192>;
const CombinedTable& combinedWaveTable(SidModel model, CombinedWave wave);

constexpr uint32_t combinedIndex(uint32_t saw12, bool fold) {
  return saw12 | (fold ? 0x1000u : 0u);
}

// The triangle for a 12-bit sawtooth value and fold bit: the accumulator's bits 22-11,
// inverted while the fold bit is set. Bit 11 of the accumulator lies below the sawtooth's
// 12 bits; the tables take it as 0.
constexpr uint32_t triangleOf(uint32_t saw12, bool fold) {
  const uint32_t t = (saw12 << 1) & 0xFFF;
  return fold ? (~t & 0xFFF) : t;
}

}  // namespace tamo::c64
