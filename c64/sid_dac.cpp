#include "c64/sid_dac.h"

#include <cmath>

namespace tamo::c64 {
namespace {

// A voltage source behind a resistance: what one part of the ladder looks like from a node.
struct Thevenin {
  double volts;
  double ohms;
};

Thevenin parallel(Thevenin a, Thevenin b) {
  return {(a.volts * b.ohms + b.volts * a.ohms) / (a.ohms + b.ohms),
          a.ohms * b.ohms / (a.ohms + b.ohms)};
}

// The ladder's output (unloaded, at the most significant node) with only bit `high` at 1 V.
// Node k takes bit k through 2R and meets node k+1 through R.
template <int kBits>
double ladderOutput(int high, double ratio, bool terminated) {
  constexpr double r = 1.0;
  const double r2 = ratio * r;
  Thevenin node{high == 0 ? 1.0 : 0.0, r2};
  if (terminated) node = parallel(node, Thevenin{0.0, r2});
  for (int k = 1; k < kBits; ++k) {
    node = parallel(Thevenin{node.volts, node.ohms + r}, Thevenin{high == k ? 1.0 : 0.0, r2});
  }
  return node.volts;
}

struct ModelCircuit {
  double ladderRatio;
  bool terminated;
  // Combined waveforms: how much stronger a line's pull-down is than one driver's pull-up,
  // and how much of a line's level reaches the next line (per bit of distance).
  double pullDownStrength;
  double neighbourCoupling;
};

constexpr ModelCircuit k6581Circuit{2.20, false, 3.0, 0.60};
constexpr ModelCircuit k8580Circuit{2.00, true, 1.5, 0.35};

const ModelCircuit& circuitOf(SidModel model) {
  return model == SidModel::k6581 ? k6581Circuit : k8580Circuit;
}

template <size_t kSize, int kBits>
std::array<float, kSize> dacLevels(const ModelCircuit& circuit) {
  const auto weights = ladderWeights<kBits>(circuit.ladderRatio, circuit.terminated);
  std::array<float, kSize> levels{};
  for (size_t value = 0; value < kSize; ++value) {
    double level = 0;
    for (int bit = 0; bit < kBits; ++bit) {
      if ((value >> bit) & 1) level += weights[bit];
    }
    levels[value] = static_cast<float>(level);
  }
  return levels;
}

SidDacTables makeDacTables(SidModel model) {
  const ModelCircuit& circuit = circuitOf(model);
  return SidDacTables{dacLevels<4096, 12>(circuit), dacLevels<256, 8>(circuit)};
}

// Settles the 12 bit lines of one combination: `drivers` holds, per selected waveform, the
// 12 bits it drives.
uint16_t settleLines(const ModelCircuit& circuit, const std::array<double, 12>& coupling,
                     const uint32_t* drivers, int count) {
  std::array<double, 12> own{};
  for (int line = 0; line < 12; ++line) {
    double up = 0;
    double down = 0;
    for (int i = 0; i < count; ++i) {
      if ((drivers[i] >> line) & 1) {
        up += 1.0;
      } else {
        down += circuit.pullDownStrength;
      }
    }
    own[line] = up / (up + down);
  }
  uint16_t out = 0;
  for (int line = 0; line < 12; ++line) {
    if (own[line] <= 0.5) continue;  // driven low: its neighbours cannot lift it
    double sum = 0;
    double weight = 0;
    for (int other = 0; other < 12; ++other) {
      const double w = coupling[static_cast<size_t>(std::abs(other - line))];
      sum += w * own[other];
      weight += w;
    }
    if (sum / weight > 0.5) out |= static_cast<uint16_t>(1u << line);
  }
  return out;
}

CombinedTable makeCombinedTable(SidModel model, CombinedWave wave) {
  const ModelCircuit& circuit = circuitOf(model);
  std::array<double, 12> coupling{};
  for (size_t d = 0; d < coupling.size(); ++d) {
    coupling[d] = std::pow(circuit.neighbourCoupling, static_cast<double>(d));
  }
  CombinedTable table{};
  for (uint32_t index = 0; index < table.size(); ++index) {
    const uint32_t saw = index & 0xFFF;
    const uint32_t triangle = triangleOf(saw, (index & 0x1000) != 0);
    constexpr uint32_t kPulseHigh = 0xFFF;  // the table is used only while the pulse is high
    uint32_t drivers[3];
    int count = 0;
    const bool hasTriangle = wave != kPulseSaw;
    const bool hasSaw = wave != kPulseTriangle;
    const bool hasPulse = wave != kSawTriangle;
    if (hasTriangle) drivers[count++] = triangle;
    if (hasSaw) drivers[count++] = saw;
    if (hasPulse) drivers[count++] = kPulseHigh;
    table[index] = settleLines(circuit, coupling, drivers, count);
  }
  return table;
}

}  // namespace

template <int kBits>
std::array<double, kBits> ladderWeights(double ratio, bool terminated) {
  std::array<double, kBits> weights{};
  double total = 0;
  for (int bit = 0; bit < kBits; ++bit) {
    weights[bit] = ladderOutput<kBits>(bit, ratio, terminated);
    total += weights[bit];
  }
  for (double& w : weights) w /= total;
  return weights;
}

template std::array<double, 12> ladderWeights<12>(double, bool);
template std::array<double, 8> ladderWeights<8>(double, bool);

const SidDacTables& sidDacTables(SidModel model) {
  static const SidDacTables k6581 = makeDacTables(SidModel::k6581);
  static const SidDacTables k8580 = makeDacTables(SidModel::k8580);
  return model == SidModel::k6581 ? k6581 : k8580;
}

const CombinedTable& combinedWaveTable(SidModel model, CombinedWave wave) {
  static const auto tables = [] {
    std::array<std::array<CombinedTable, kCombinedWaves>, 2> all{};
    for (int m = 0; m < 2; ++m) {
      for (int w = 0; w < kCombinedWaves; ++w) {
        all[m][w] = makeCombinedTable(static_cast<SidModel>(m), static_cast<CombinedWave>(w));
      }
    }
    return all;
  }();
  return tables[static_cast<int>(model)][wave];
}

}  // namespace tamo::c64
