/*
 * Builds WAV files in memory and reads them back. The writer appends fields in file order through
 * the put helpers, while the parser fetches the same fields at fixed offsets, so a change to the
 * header's layout must be made on both sides. Numbers are assembled byte by byte, low byte first,
 * whatever the host's byte order.
 */
#include "common/wav_file.h"

#include <cstring>

#include "common/file_output.h"

namespace tamo {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}
uint32_t get16(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8);
}
uint32_t get32(std::span<const uint8_t> b, size_t at) {
  return get16(b, at) | (get16(b, at + 2) << 16);
}
bool tagAt(std::span<const uint8_t> b, size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

// 12 bytes of RIFF header, 24 of format chunk with its own header, and 8 of data chunk header.
constexpr uint32_t kHeaderSize = 44;

}  // namespace

std::vector<uint8_t> wavBytes(std::span<const int16_t> samples, uint32_t rate) {
  const auto dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + dataSize);
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 10 samples make 20 data bytes and a value
  // of 56.
  put32(out, kHeaderSize - 8 + dataSize);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);        // the format chunk's size
  put16(out, 1);         // PCM
  put16(out, 1);         // mono
  put32(out, rate);      // samples a second
  put32(out, rate * 2);  // bytes a second
  put16(out, 2);         // bytes a sample
  put16(out, 16);        // bits a sample
  putTag(out, "data");
  put32(out, dataSize);
  for (const int16_t s : samples) put16(out, static_cast<uint16_t>(s));
  return out;
}

bool writeWavFile(const std::filesystem::path& path, std::span<const int16_t> samples,
                  uint32_t rate, std::string& error) {
  const std::vector<uint8_t> bytes = wavBytes(samples, rate);
  return writeBytesAtomically(path, std::span<const uint8_t>(bytes), error);
}

bool parseWav(std::span<const uint8_t> bytes, std::vector<int16_t>& samples, uint32_t& rate) {
  // The length test must come first, as the reads after it are not bounds-checked. With "data"
  // required at offset 36, a file with another chunk before it is refused.
  if (bytes.size() < kHeaderSize || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE") ||
      !tagAt(bytes, 12, "fmt ") || !tagAt(bytes, 36, "data") || get16(bytes, 20) != 1 ||
      get16(bytes, 22) != 1 || get16(bytes, 34) != 16) {
    return false;
  }
  const uint32_t size = get32(bytes, 40);
  // The subtraction cannot wrap after the length test above. Bytes after the data are tolerated,
  // and a refusal leaves samples and rate untouched.
  if (size % 2 != 0 || size > bytes.size() - kHeaderSize) return false;
  rate = get32(bytes, 24);
  samples.resize(size / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(get16(bytes, kHeaderSize + 2 * i));
  }
  return true;
}

}  // namespace tamo
