#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamo::e2e {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tamo program with `arguments` (each passed as one word) and collects its output.
ProgramRun runTamo(const std::vector<std::string>& arguments);

// A fresh, empty folder under the system's temporary folder, removed with the object.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::filesystem::path& path);

}  // namespace tamo::e2e
