/*
 * Turns the text of the run options into values and copies files into the machine's memory. Both
 * parsers hand their digits to one strict number reader and report failure as an empty result plus
 * a message in `error`. The load step then works from a request that has already been parsed. It
 * reads the file under a size limit and touches the machine only when the whole file was read.
 */
#include "app/run_setup.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/file_input.h"
#include "common/hex.h"

namespace tamo {
namespace {

constexpr uint32_t kAddressSpace = 0x10000;

// The whole text must be digits of the base: from_chars stops at the first other character, so
// "12G4" leaves `end` short and is refused, as are "0x10", signs and overflow. `max` must fit
// Number, or the cast would cut the value.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text, int base, uint64_t max) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max) {
    return std::nullopt;
  }
  return static_cast<Number>(value);
}

// One NAME=VALUE field of the register text.
struct Field {
  int base;
  uint64_t max;
  // Completes the "needs ..." part of the error message.
  const char* what;
};

}  // namespace

std::optional<LoadRequest> parseLoadRequest(std::string_view text, std::string& error) {
  const size_t colon = text.find(':');
  const std::string_view address = text.substr(0, colon);
  // The first colon splits, so "C000:a:b" names the file "a:b".
  if (colon == std::string_view::npos || colon + 1 == text.size()) {
    error = "--load needs ADDR:FILE, got '" + std::string(text) + "'";
    return std::nullopt;
  }
  // The length check refuses "0C000", which the value limit alone would accept. An empty address
  // passes it and fails in parseNumber.
  const auto value =
      address.size() <= 4 ? parseNumber<uint16_t>(address, 16, 0xFFFF) : std::nullopt;
  if (!value) {
    error = "--load needs a hex address from 0 to FFFF before the colon, got '" +
            std::string(address) + "'";
    return std::nullopt;
  }
  return LoadRequest{*value, std::string(text.substr(colon + 1))};
}

std::optional<RegisterValues> parseRegisterValues(std::string_view text, std::string& error) {
  RegisterValues values;
  size_t at = 0;
  while (true) {
    at = text.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    const size_t end = std::min(text.find_first_of(" \t", at), text.size());
    const std::string_view token = text.substr(at, end - at);
    at = end;
    const size_t equals = token.find('=');
    const std::string_view name = token.substr(0, equals);
    // A token without "=" gets an empty value, so a bare "PC" fails as a bad number.
    const std::string_view valueText =
        equals == std::string_view::npos ? std::string_view() : token.substr(equals + 1);
    auto set = [&](auto& into, const Field& field) {
      using Value = typename std::remove_reference_t<decltype(into)>::value_type;
      // An optional that is already filled marks a repeated field, even if both values agree.
      if (into) {
        error = "--registers names " + std::string(name) + " twice";
        return false;
      }
      into = parseNumber<Value>(valueText, field.base, field.max);
      if (!into)
        error = "--registers: " + std::string(name) + " needs " + field.what + ", got '" +
                std::string(valueText) + "'";
      return into.has_value();
    };
    bool ok = false;
    if (name == "PC") {
      ok = set(values.pc, {16, 0xFFFF, "a hex value from 0 to FFFF"});
    } else if (name == "A" || name == "X" || name == "Y" || name == "SP" || name == "P") {
      auto& into = name == "A"    ? values.a
                   : name == "X"  ? values.x
                   : name == "Y"  ? values.y
                   : name == "SP" ? values.sp
                                  : values.p;
      ok = set(into, {16, 0xFF, "a hex value from 0 to FF"});
    } else if (name == "CYCLES") {
      ok = set(values.cycles, {10, UINT64_MAX, "a decimal count"});
    } else if (name == "LINE") {
      ok = set(values.line, {10, 0xFF, "a decimal line from 0 to 255"});
    } else if (name == "FRAMES") {
      ok = set(values.frames, {10, UINT64_MAX, "a decimal count"});
    } else {
      // `ok` is still false here, so the shared exit below returns.
      error = "--registers: unknown field '" + std::string(token) +
              "' (fields: PC A X Y SP P CYCLES LINE FRAMES, as NAME=VALUE)";
    }
    if (!ok) return std::nullopt;
  }
  return values;
}

bool loadIntoMemory(MachineModel& machine, const LoadRequest& request, std::string& error) {
  // Needs more than 16 bits: address 0 leaves 65536 bytes, $C000 leaves 16384 and $FFFF leaves 1.
  const uint32_t room = kAddressSpace - request.address;
  const FileRead read = readFileLimited(request.file, room);
  if (read.failure == ReadFailure::kTooLarge) {
    error = "--load: " + request.file + " has " + std::to_string(read.size) + " bytes; from $" +
            hexText(request.address, 4) + " it would run past $FFFF (room for " +
            std::to_string(room) + ")";
    return false;
  }
  if (!read.bytes) {
    error = "--load: " + read.error;
    return false;
  }
  machine.loadBytes(request.address, *read.bytes);
  return true;
}

}  // namespace tamo
