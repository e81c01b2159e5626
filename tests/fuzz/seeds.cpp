/*
 * Builds starting inputs for the fuzz targets in the byte layouts the targets decode. Small
 * encoders pack a machine run, a ROM folder or a command line; makeSeeds calls them, and it also
 * loads ROMs, formats a disk and runs the hardware model so that some seeds carry well-formed
 * data. The layouts are repeated here by hand, so a change to how a target reads its input has to
 * be made here too.
 */
#include "tests/fuzz/seeds.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "c64/c64.h"
#include "common/null_toolkit.h"
#include "core/machine.h"
#include "drive/d64_image.h"
#include "roms/builtin_roms.h"
#include "tests/fuzz/fuzz_target.h"

namespace tamo::fuzz {
namespace {

// Packs a machine input: start address low byte first, key count, keys, memory image. Start 0xC000
// with no keys and the image {0} becomes 00 C0 00 00. Bit 7 of the count byte selects the
// frameskip, so a count below 128 means frameskip 3.
std::vector<uint8_t> input(uint16_t start, const std::string& keys,
                           const std::vector<uint8_t>& image) {
  std::vector<uint8_t> bytes;
  bytes.reserve(3 + keys.size() + image.size());
  bytes.push_back(static_cast<uint8_t>(start));
  bytes.push_back(static_cast<uint8_t>(start >> 8));
  bytes.push_back(static_cast<uint8_t>(keys.size()));
  for (char key : keys) bytes.push_back(static_cast<uint8_t>(key));
  for (uint8_t byte : image) bytes.push_back(byte);
  return bytes;
}

// A ROM folder input: `kinds` as the fuzz target reads it, then the three images.
std::vector<uint8_t> romFolder(uint8_t kinds, const RomImages& images) {
  std::vector<uint8_t> bytes{kinds};
  for (const auto* image : {&images.kernal, &images.basic, &images.chargen}) {
    // All three lengths are written even when `kinds` marks a member as missing, because the
    // target expects a fixed seven-byte header.
    bytes.push_back(static_cast<uint8_t>(image->size()));
    bytes.push_back(static_cast<uint8_t>(image->size() >> 8));
  }
  for (const auto* image : {&images.kernal, &images.basic, &images.chargen}) {
    bytes.insert(bytes.end(), image->begin(), image->end());
  }
  return bytes;
}

// A command line input: the words joined by zero bytes.
std::vector<uint8_t> commandLine(std::initializer_list<std::string> words) {
  std::vector<uint8_t> bytes;
  bool first = true;
  for (const std::string& word : words) {
    if (!first) bytes.push_back(0);
    first = false;
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  return bytes;
}

// A low-memory image of `size` bytes with `code` at `at`.
std::vector<uint8_t> program(size_t size, uint16_t at, std::initializer_list<uint8_t> code) {
  // Bytes outside the code stay zero, which the processor reads as BRK. The caller must keep `at`
  // plus the code length within `size`: ten bytes at 0x200 fill 0x200 to 0x209 of a 0x300-byte
  // image.
  std::vector<uint8_t> image(size);
  std::copy(code.begin(), code.end(), image.begin() + at);
  return image;
}

}  // namespace

std::vector<Seed> makeSeeds() {
  NullToolkit toolkit;
  auto machine = std::make_unique<Machine>(toolkit);
  machine->load(builtinRoms());
  // Only load has run, so this is memory before the first instruction; the boot itself happens
  // when the target starts at 0xFCE2. The copy stops at 64 KB because mem has a further element at
  // 0x10000.
  const std::vector<uint8_t> booted(machine->mem.begin(), machine->mem.begin() + 0x10000);

  std::vector<Seed> seeds;
  seeds.push_back({"machine", "builtin-boot", input(0xFCE2, "", booted)});
  seeds.push_back({"machine", "builtin-monitor", input(0xFCE2, "M C000\r: 0400 01\rR\r", booted)});
  seeds.push_back({"machine", "test-program", input(0xC000, "", {0})});
  seeds.push_back({"machine", "brk-over-zeroes", input(0x0000, "", std::vector<uint8_t>(16))});
  // CLI, then a loop of pushes; the vector at $0318 points at an RTI.
  std::vector<uint8_t> interrupt = program(0x400, 0x200, {0x58, 0x48, 0x08, 0x4C, 0x01, 0x02});
  // The vector is stored low byte first, so 00 03 means $0300, where 0x40 is the RTI. The loop
  // jumps to $0201, past the CLI, and pushes two bytes a round, so 128 rounds take the stack
  // pointer once round its page.
  interrupt[0x318] = 0x00;
  interrupt[0x319] = 0x03;
  interrupt[0x300] = 0x40;
  seeds.push_back({"machine", "frame-interrupt", input(0x0200, "`", interrupt)});
  // JMP ($00FF) with its pointer split across a page, and indexed reads past $FFFF.
  seeds.push_back(
      {"machine", "pointer-wrap",
       input(0x0200, "",
             program(0x300, 0x200, {0xA2, 0xFF, 0xBD, 0xF0, 0xFF, 0xB1, 0xFF, 0x6C, 0xFF, 0x00}))});
  seeds.push_back({"rom_folder", "roms-builtin", romFolder(0, builtinRoms())});
  RomImages spoiled = builtinRoms();
  spoiled.chargen.resize(100);
  // 0x04 puts 1 in bits 2-3, which the target reads as basic missing. That alone makes it expect
  // the folder to be refused.
  seeds.push_back({"rom_folder", "roms-short-chargen-missing-basic", romFolder(0x04, spoiled)});
  seeds.push_back(
      {"command_line", "command-headless",
       commandLine({"--headless", "--frames", "300", "--type", "M C000\\n", "--print-screen",
                    "--dump-state", "--screenshot", "a.jpg", "--real-time"})});
  seeds.push_back({"command_line", "command-window",
                   commandLine({"--roms", "dir", "--debugger", "--zoom", "2", "--warp"})});
  seeds.push_back(
      {"command_line", "command-bad", commandLine({"--frame", "x.gif", "--skiplevel", "7"})});
  seeds.push_back(
      {"command_line", "command-bare",
       commandLine({"--headless", "--bare", "--load", "0400:a.bin", "--load", "FFFC:v.bin",
                    "--registers", "PC=0400 A=00 X=00 Y=00 SP=FD P=24 CYCLES=0 LINE=0 FRAMES=0",
                    "--max-instructions", "1000", "--dump-state"})});
  seeds.push_back({"command_line", "command-sound",
                   commandLine({"--headless", "--machine", "c64", "--sid", "8580", "--audio",
                                "run.WAV", "--frames", "50"})});
  seeds.push_back({"command_line", "command-joysticks",
                   commandLine({"--headless", "--machine", "c64", "--joy2",
                                "F100:U,F130:U+FIRE,F160:-", "--joy1", "f1:d+l,F2:R+fire"})});
  seeds.push_back({"command_line", "command-paddles",
                   commandLine({"--headless", "--machine", "c64", "--paddles1",
                                "F0:X40+Y200,F30:y7,F50:-", "--paddles2", "F2:X0"})});
  seeds.push_back({"command_line", "command-bad-setup",
                   commandLine({"--headless", "--cpu", "exact", "--load", "10000:a", "--registers",
                                "A=1FF SP"})});

  // A disk with a few files, from its BAM to the end of its directory's first sector.
  drive::D64Image disk = drive::D64Image::formatted(std::vector<uint8_t>{'S', 'E', 'E', 'D'},
                                                    std::vector<uint8_t>{'F', 'Z'});
  for (const std::string name : {"ONE", "TWO", "THREE"}) {
    // A D64 sector holds 254 bytes of file data, so 300 bytes need a chain of two sectors, 254 and
    // 46.
    disk.writeFile(std::vector<uint8_t>(name.begin(), name.end()), std::vector<uint8_t>(300, 0x2A),
                   false);
  }
  std::vector<uint8_t> diskInput = {0};
  // Read after the writes, so that both sectors describe the three files. Only these 512 bytes
  // follow the control byte; the files' own data sectors are not part of the input.
  const auto bam = disk.sector(18, 0);
  const auto directory = disk.sector(18, 1);
  diskInput.insert(diskInput.end(), bam.begin(), bam.end());
  diskInput.insert(diskInput.end(), directory.begin(), directory.end());
  seeds.push_back({"disk_image", "disk-image", diskInput});
  diskInput[0] = 8;  // the same on 42 tracks
  seeds.push_back({"disk_image", "disk-image-42-tracks", diskInput});
  // A program file "10 SYS2061", then host names that try to leave the folder.
  seeds.push_back(
      {"disk_image",
       "program-file",
       {4, 0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x9E, '2', '0', '6', '1', 0, 0, 0, 0x60}});
  // The leading 4 in these inputs sets bit 2 of byte 0, which turns the target from disk images to
  // program files and host names. %2E%2E%2F is ../ in percent encoding.
  const std::string hostNames[] = {"../x.prg", "%2E%2E%2Fx.prg", "nAME.PRG"};
  for (size_t i = 0; i < std::size(hostNames); ++i) {
    std::vector<uint8_t> bytes = {4};
    bytes.insert(bytes.end(), hostNames[i].begin(), hostNames[i].end());
    seeds.push_back({"disk_image", "host-name-" + std::to_string(i), bytes});
  }
  for (const std::string text : {"LOAD\"$\",8\n", "{F1}{CLR}{RUN/STOP}\xc3\xa9\r\n", "{F1"}) {
    // The number is the seed's position in the whole list, so adding a seed further up renames
    // these files in the corpus.
    seeds.push_back({"typed_text", "text-" + std::to_string(seeds.size()),
                     std::vector<uint8_t>(text.begin(), text.end())});
  }
  // A snapshot of the hardware model at its prompt, as a file and as a payload to wrap.
  NullToolkit quiet;
  auto model = std::make_unique<c64::C64>(quiet);
  model->load(builtinRoms());
  model->runFrames(130);
  std::vector<uint8_t> snapshot;
  std::string error;
  // If saving fails, no snapshot seed is made, and the replay test that wants seeds for every
  // target reports it.
  if (model->saveState(snapshot, error)) {
    std::vector<uint8_t> asFile = {0};
    asFile.insert(asFile.end(), snapshot.begin(), snapshot.end());
    seeds.push_back({"snapshot", "snapshot-file", asFile});
    std::vector<uint8_t> asPayload = {1};
    // A first byte of 1 makes the target wrap the payload with snapshotFile, so the 20 bytes
    // before it and the 4 after it are left off here. These two numbers must follow the file
    // format.
    asPayload.insert(asPayload.end(), snapshot.begin() + 20, snapshot.end() - 4);
    seeds.push_back({"snapshot", "snapshot-payload", asPayload});
  }
  return seeds;
}

}  // namespace tamo::fuzz
