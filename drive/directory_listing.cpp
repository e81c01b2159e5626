#include "drive/directory_listing.h"

#include <algorithm>
#include <string_view>

namespace tamo::drive {
namespace {

constexpr uint8_t kReverseOn = 0x12;

void addLine(std::vector<uint8_t>& program, uint16_t number, std::span<const uint8_t> text) {
  // The drive sends dummy links; BASIC links the lines again after loading.
  program.insert(program.end(), {0x01, 0x01, static_cast<uint8_t>(number & 0xFF),
                                 static_cast<uint8_t>(number >> 8)});
  program.insert(program.end(), text.begin(), text.end());
  program.push_back(0);
}

void append(std::vector<uint8_t>& text, std::string_view part) {
  text.insert(text.end(), part.begin(), part.end());
}

std::string_view typeName(uint8_t typeByte) {
  static constexpr std::string_view kNames[] = {"DEL", "SEQ", "PRG", "USR", "REL"};
  const uint8_t type = typeByte & kTypeMask;
  return type < std::size(kNames) ? kNames[type] : "???";
}

}  // namespace

std::vector<uint8_t> directoryListing(const Catalog& catalog, std::span<const uint8_t> pattern) {
  std::vector<uint8_t> program = {kListingAddress & 0xFF, kListingAddress >> 8};

  // Room first: inserting into the two-byte vector trips a false -Wstringop-overread in GCC 12.
  std::vector<uint8_t> header;
  header.reserve(4 + catalog.diskName.size() + catalog.diskId.size());
  header.push_back(kReverseOn);
  header.push_back('"');
  header.insert(header.end(), catalog.diskName.begin(), catalog.diskName.end());
  append(header, "\" ");
  // Past the quotes a shifted blank would LIST as a keyword (it is CLOSE's token), so the
  // padding between the ID and the format goes out as a blank: "01 2A".
  for (uint8_t c : catalog.diskId) header.push_back(c == kNamePadding ? ' ' : c);
  addLine(program, 0, header);

  // The listing must fit below $A000 when loaded; the rest is counted on a line of its own.
  constexpr size_t kRoomAtTheEnd = 80;  // the count, BLOCKS FREE and the end
  constexpr size_t kMaxBytes = 0xA000 - kListingAddress - kRoomAtTheEnd;
  size_t notListed = 0;
  for (const FileEntry& file : catalog.files) {
    if (!pattern.empty() && !matchesPattern(pattern, file.name)) continue;
    if (notListed != 0 || program.size() + 4 + 32 > kMaxBytes) {
      ++notListed;
      continue;
    }
    std::vector<uint8_t> text;
    // Names line up whatever the number of blocks.
    const size_t blanks = file.blocks < 10 ? 3 : file.blocks < 100 ? 2 : file.blocks < 1000 ? 1 : 0;
    text.insert(text.end(), blanks, ' ');
    text.push_back('"');
    text.insert(text.end(), file.name.begin(), file.name.end());
    text.push_back('"');
    text.insert(text.end(), kNameLength - std::min(file.name.size(), kNameLength), ' ');
    text.push_back((file.typeByte & kClosedFlag) != 0 ? ' ' : '*');
    append(text, typeName(file.typeByte));
    text.push_back((file.typeByte & kLockedFlag) != 0 ? '<' : ' ');
    addLine(program, file.blocks, text);
  }

  if (notListed != 0) {
    std::vector<uint8_t> more;
    append(more, std::to_string(notListed) + " MORE FILES NOT LISTED");
    addLine(program, 0, more);
  }
  std::vector<uint8_t> last;
  append(last, "BLOCKS FREE.             ");
  addLine(program, static_cast<uint16_t>(std::min<uint32_t>(catalog.blocksFree, 0xFFFF)), last);
  program.insert(program.end(), {0, 0});
  return program;
}

}  // namespace tamo::drive
