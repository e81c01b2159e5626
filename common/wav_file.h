#pragma once

// RIFF WAVE files of 16-bit mono PCM.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tamo {

std::vector<uint8_t> wavBytes(std::span<const int16_t> samples, uint32_t rate);
// Written through the project's file writer (see file_output.h); false with `error` set
// when the file cannot be written.
bool writeWavFile(const std::filesystem::path& path, std::span<const int16_t> samples,
                  uint32_t rate, std::string& error);

// The samples and rate of a file wavBytes gives; false for anything else.
bool parseWav(std::span<const uint8_t> bytes, std::vector<int16_t>& samples, uint32_t& rate);

}  // namespace tamo
