#pragma once

// Setting up a headless run: files loaded into memory (--load ADDR:FILE) and register values
// (--registers, in the fields and format that --dump-state prints).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamo {

class Machine;

struct LoadRequest {
  uint16_t address = 0;
  std::string file;
};

// Each field is set only when the text names it; the others keep their start values.
// The largest CYCLES --registers takes: the designed machine counts a raster line's cycles in
// 32 bits with room for the instructions before the line ends; a bare run in 64 bits with room
// for centuries of cycles.
constexpr uint64_t kMostLineCycles = INT32_MAX - 0xFFFF;
constexpr uint64_t kMostBareCycles = INT64_MAX;

struct RegisterValues {
  std::optional<uint16_t> pc;
  std::optional<uint8_t> a, x, y, sp, p, line;
  std::optional<uint64_t> cycles, frames;
};

// "C000:prog.bin": a hex address up to FFFF, a colon, a file name. nullopt and `error` set
// when the text is not of that form.
std::optional<LoadRequest> parseLoadRequest(std::string_view text, std::string& error);

// "PC=0400 A=00 X=00 Y=00 SP=FD P=24 CYCLES=0 LINE=0 FRAMES=0", any subset in any order;
// hex values for the registers, decimal ones for the counters.
std::optional<RegisterValues> parseRegisterValues(std::string_view text, std::string& error);

// Reads the file and copies its bytes to its address upward. Refuses a file that would run
// past $FFFF before reading it.
bool loadIntoMemory(Machine& machine, const LoadRequest& request, std::string& error);

void applyRegisterValues(Machine& machine, const RegisterValues& values);

// The state as --dump-state prints it (and --registers takes it):
// "PC=0400 A=00 X=00 Y=00 SP=FD P=24 CYCLES=0 LINE=0 FRAMES=0". In bare mode CYCLES counts
// every cycle since the start; otherwise those of the current line.
std::string stateText(Machine& machine);
// The same with the raster line of a model that keeps it in its video chip.
std::string stateText(Machine& machine, int rasterLine);
// The same with `cycles` for CYCLES.
std::string stateText(Machine& machine, int rasterLine, uint64_t cycles);
// The hardware model's line: CYCLES since power-on, and INSTRUCTIONS= run in all added.
std::string hardwareStateText(Machine& machine, int rasterLine, uint64_t cyclesSincePowerOn);

}  // namespace tamo
