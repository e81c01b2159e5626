// Writes the fuzz target's starting corpus into the folder given as the only argument.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "tests/fuzz/seeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tamo_fuzz_seeds FOLDER\n";
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  for (const auto& seed : tamo::fuzz::makeSeeds()) {
    std::ofstream out(std::filesystem::path(argv[1]) / seed.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()),
              static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::cerr << "cannot write seed " << seed.name << '\n';
      return 1;
    }
  }
  return 0;
}
