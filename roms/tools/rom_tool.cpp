// Build-time helper for the built-in ROM set.
//   rom_tool chargen GLYPHS.txt OUT      turns the glyph text into the 4096-byte chargen image
//   rom_tool embed OUT.cpp MAP KERNAL BASIC CHARGEN
//                                        writes the images as C++ arrays, with the address
//                                        ranges of the code segments taken from the ld65 map
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphRows = 8;
constexpr int kGlyphsPerHalf = 128;
constexpr int kSetBytes = 2048;
// Each set holds 128 glyphs of 8 bytes and then their 128 inverses: 1024 + 1024 = 2048 bytes.
constexpr int kChargenBytes = 2 * kSetBytes;
constexpr int kFirstLowerLetter = 1;
constexpr int kLastLowerLetter = 26;
// Code of the first capital in the lower set: letter 1 lands at 65 and letter 26 at 90.
constexpr int kLowerSetCapitals = 65;

using Glyph = std::array<uint8_t, kGlyphRows>;

// `given` is kept apart from the bitmaps because a blank glyph is all zeros, just like one that
// was never read.
struct GlyphSet {
  std::array<Glyph, kGlyphsPerHalf> glyphs{};
  std::array<bool, kGlyphsPerHalf> given{};
};

// Ends the process with status 1, so callers may go on to use a checked value without another
// branch.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "rom_tool: %s\n", message.c_str());
  std::exit(1);
}

// Dropping '\r' lets files with CRLF endings parse the same way. Leading blanks stay, so an
// indented pixel row is rejected by parseRow.
std::string trimRight(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.pop_back();
  }
  return line;
}

// The leftmost pixel ends up in bit 7: "#......." gives 0x80 and "..##...." gives 0x30. Any other
// length or character yields nullopt.
std::optional<uint8_t> parseRow(const std::string& row) {
  if (row.size() != 8) return std::nullopt;
  uint8_t bits = 0;
  for (char pixel : row) {
    if (pixel != '.' && pixel != '#') return std::nullopt;
    bits = static_cast<uint8_t>((bits << 1) | (pixel == '#' ? 1 : 0));
  }
  return bits;
}

// Reads the glyph text: "set upper" / "set lower" headings, "glyph CODE NAME" followed by
// eight rows; outside a glyph, blank lines and lines starting with '#' are skipped.
std::array<GlyphSet, 2> readGlyphText(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::array<GlyphSet, 2> sets;
  GlyphSet* current = nullptr;
  std::string line;
  int lineNumber = 0;
  auto where = [&] { return path + ":" + std::to_string(lineNumber) + ": "; };
  while (std::getline(in, line)) {
    ++lineNumber;
    line = trimRight(line);
    // Pixel rows never get here, since the row loop below consumes all eight; a leading '#' is a
    // pixel there and a comment here.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "set") {
      std::string name;
      words >> name;
      if (name == "upper") {
        // A heading only selects the set, so a set may be opened again later and added to.
        current = &sets[0];
      } else if (name == "lower") {
        current = &sets[1];
      } else {
        fail(where() + "unknown set '" + name + "' (upper or lower)");
      }
      continue;
    }
    if (keyword != "glyph") fail(where() + "expected 'set' or 'glyph'");
    if (current == nullptr) fail(where() + "glyph before any 'set' line");
    int code = -1;
    // The code indexes `given` and `glyphs` next, so it has to be in range before either is
    // touched.
    if (!(words >> code) || code < 0 || code >= kGlyphsPerHalf) {
      fail(where() + "glyph code must be 0-127");
    }
    if (current->given[code]) fail(where() + "glyph " + std::to_string(code) + " given twice");
    for (int row = 0; row < kGlyphRows; ++row) {
      // Counted before the read, so that the message for a missing row names the line where it
      // should have been.
      ++lineNumber;
      if (!std::getline(in, line)) fail(where() + "glyph has fewer than 8 rows");
      auto bits = parseRow(trimRight(line));
      if (!bits) fail(where() + "a glyph row is eight characters of '.' and '#'");
      current->glyphs[code][row] = *bits;
    }
    current->given[code] = true;
  }
  // The upper set must be complete because buildChargen falls back on it for whatever the lower
  // set leaves out.
  for (int code = 0; code < kGlyphsPerHalf; ++code) {
    if (!sets[0].given[code]) fail(path + ": the upper set lacks glyph " + std::to_string(code));
  }
  // Only the letters are required of the lower set; without this check a forgotten one would
  // silently appear as its upper-set shape.
  for (int code = kFirstLowerLetter; code <= kLastLowerLetter; ++code) {
    if (!sets[1].given[code]) fail(path + ": the lower set lacks glyph " + std::to_string(code));
  }
  return sets;
}

// Lays out both sets, each followed by its inverse. The lower half is built in layers: the upper
// set, then the glyphs given for the lower set, then the capitals.
std::vector<uint8_t> buildChargen(const std::array<GlyphSet, 2>& sets) {
  std::array<std::array<Glyph, kGlyphsPerHalf>, 2> halves{sets[0].glyphs, sets[0].glyphs};
  for (int code = 0; code < kGlyphsPerHalf; ++code) {
    if (sets[1].given[code]) halves[1][code] = sets[1].glyphs[code];
  }
  // Runs after the overrides, so the capitals copied from upper codes 1-26 replace anything the
  // lower set gave for codes 65-90.
  for (int letter = kFirstLowerLetter; letter <= kLastLowerLetter; ++letter) {
    halves[1][kLowerSetCapitals + letter - kFirstLowerLetter] = sets[0].glyphs[letter];
  }
  std::vector<uint8_t> image(kChargenBytes);
  for (int set = 0; set < 2; ++set) {
    for (int code = 0; code < kGlyphsPerHalf; ++code) {
      for (int row = 0; row < kGlyphRows; ++row) {
        const uint8_t bits = halves[set][code][row];
        // For set 1, code 1, row 0 the glyph byte goes to 2048 + 8 = 2056 and its inverse, as code
        // 129, to 2048 + 1032 = 3080.
        image[set * kSetBytes + code * kGlyphRows + row] = bits;
        image[set * kSetBytes + (code + kGlyphsPerHalf) * kGlyphRows + row] =
            static_cast<uint8_t>(~bits);
      }
    }
  }
  return image;
}

// Insists on the exact size, because the arrays declared in rom_data.h have fixed lengths that the
// generated definitions must match.
std::vector<uint8_t> readBinary(const std::string& path, size_t expected) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (bytes.size() != expected) {
    fail(path + " has " + std::to_string(bytes.size()) + " bytes, expected " +
         std::to_string(expected));
  }
  return bytes;
}

// Binary mode matters for the chargen image, where newline translation would alter bytes that
// happen to equal '\n'.
void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  if (!out) fail("cannot write " + path);
}

struct CodeSegment {
  std::string name;
  unsigned first;
  unsigned last;
};

// The segments named *_CODE in the "Segment list" of an ld65 map file: they hold
// instructions only, no data.
std::vector<CodeSegment> readCodeSegments(const std::string& mapPath) {
  std::ifstream in(mapPath);
  if (!in) fail("cannot read " + mapPath);
  std::string line;
  // If the heading is absent this runs to the end of the file; the next loop then finds nothing
  // and the empty check reports it.
  while (std::getline(in, line) && trimRight(line) != "Segment list:") {
  }
  std::vector<CodeSegment> segments;
  while (std::getline(in, line)) {
    line = trimRight(line);
    if (line.empty()) break;
    std::istringstream words(line);
    std::string name, start, end;
    if (!(words >> name >> start >> end)) continue;
    const std::string suffix = "_CODE";
    // The suffix test comes before the conversion below, since std::stoul throws on text that is
    // not a number, such as column titles. A segment called just "_CODE" is not accepted either.
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    segments.push_back({name, static_cast<unsigned>(std::stoul(start, nullptr, 16)),
                        static_cast<unsigned>(std::stoul(end, nullptr, 16))});
  }
  if (segments.empty()) fail(mapPath + " lists no *_CODE segment");
  return segments;
}

// Appends one array definition, 16 bytes to a line. The cast makes each byte print as a number
// rather than a character, and std::dec undoes the sticky std::hex so that the next array's size
// comes out in decimal.
void appendArray(std::ostringstream& out, const char* name, const std::vector<uint8_t>& bytes) {
  out << "const std::array<uint8_t, " << bytes.size() << "> " << name << " = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << "0x" << std::hex << std::setw(2) << std::setfill('0')
        << static_cast<unsigned>(bytes[i]) << std::dec << ",";
  }
  out << "\n};\n\n";
}

// Reads and checks all inputs and composes the text in memory before opening the output, so a bad
// input leaves an existing output file as it was.
int embed(const std::string& outPath, const std::string& mapPath, const std::string& kernalPath,
          const std::string& basicPath, const std::string& chargenPath) {
  const auto kernal = readBinary(kernalPath, 8192);
  const auto basic = readBinary(basicPath, 8192);
  const auto chargen = readBinary(chargenPath, kChargenBytes);
  const auto segments = readCodeSegments(mapPath);
  std::ostringstream out;
  // The generated include is needed for linking: a const array at namespace scope has internal
  // linkage unless an extern declaration, here from rom_data.h, comes first.
  out << "// Generated by rom_tool from the assembled ROM set; not to be edited.\n"
      << "#include \"roms/rom_data.h\"\n\n"
      << "namespace tamo::rom_data {\n\n";
  appendArray(out, "kKernal", kernal);
  appendArray(out, "kBasic", basic);
  appendArray(out, "kChargen", chargen);
  out << "namespace {\nconst CodeRange kCodeRangeList[] = {\n";
  for (const auto& segment : segments) {
    out << "    {0x" << std::hex << segment.first << ", 0x" << segment.last << std::dec << ", \""
        << segment.name << "\"},\n";
  }
  out << "};\n}  // namespace\n\n"
      << "std::span<const CodeRange> codeRanges() { return kCodeRangeList; }\n\n"
      << "}  // namespace tamo::rom_data\n";
  writeFile(outPath, out.str());
  return 0;
}

}  // namespace

// Picks the command by its name and exact argument count. Wrong usage returns 2, while failures
// during the work exit with 1 through fail().
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "chargen") {
    const auto image = buildChargen(readGlyphText(args[1]));
    // Built from a range rather than a C string, so zero bytes in the image do not cut it short.
    writeFile(args[2], std::string(image.begin(), image.end()));
    return 0;
  }
  if (args.size() == 6 && args[0] == "embed")
    return embed(args[1], args[2], args[3], args[4], args[5]);
  std::fprintf(stderr,
               "usage: rom_tool chargen GLYPHS.txt OUT\n"
               "       rom_tool embed OUT.cpp MAP KERNAL BASIC CHARGEN\n");
  return 2;
}
