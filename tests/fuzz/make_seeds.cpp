// Writes the fuzz targets' starting corpora into the folder given as the only argument: one
// folder per target, named as the target.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "tests/fuzz/seeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tamo_make_seeds FOLDER\n";
    return 2;
  }
  for (const auto& seed : tamo::fuzz::makeSeeds()) {
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / seed.target;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / seed.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()),
              static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::cerr << "cannot write seed " << seed.name << '\n';
      return 1;
    }
  }
  return 0;
}
