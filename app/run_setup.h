#pragma once

// Setting up a headless run: files loaded into memory (--load ADDR:FILE) and register values
// (--registers, in the fields and format that --dump-state prints).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/machine_model.h"

namespace tamo {

class MachineModel;

struct LoadRequest {
  uint16_t address = 0;
  std::string file;
};

// The largest CYCLES --registers takes: the designed machine counts a raster line's cycles in
// 32 bits with room for the instructions before the line ends; a bare run in 64 bits with room
// for centuries of cycles.
constexpr uint64_t kMostLineCycles = INT32_MAX - 0xFFFF;
constexpr uint64_t kMostBareCycles = INT64_MAX;

// "C000:prog.bin": a hex address up to FFFF, a colon, a file name. nullopt and `error` set
// when the text is not of that form.
std::optional<LoadRequest> parseLoadRequest(std::string_view text, std::string& error);

// "PC=0400 A=00 X=00 Y=00 SP=FD P=24 CYCLES=0 LINE=0 FRAMES=0", any subset in any order;
// hex values for the registers, decimal ones for the counters.
std::optional<RegisterValues> parseRegisterValues(std::string_view text, std::string& error);

// Reads the file and copies its bytes to its address upward. Refuses a file that would run
// past $FFFF before reading it.
bool loadIntoMemory(MachineModel& machine, const LoadRequest& request, std::string& error);

}  // namespace tamo
