/*
 * Gives tests real files to work on: a uniquely named folder that lives as long as its object, and
 * helpers that move whole files to and from byte vectors. Both helpers open files in binary mode,
 * so bytes such as 0x0D and 0x0A pass through unaltered.
 */
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tamo::test {

inline void writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamo-test-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the six X's in place, so the pattern must be a
    // modifiable string and is stored only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    // With an error code, remove_all reports failure without throwing, which would end the program
    // inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the same folder a second time, while the other object still used it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    writeFile(path_ / name, bytes);
  }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened yields an empty vector, the same as an empty file.
inline std::vector<uint8_t> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tamo::test
