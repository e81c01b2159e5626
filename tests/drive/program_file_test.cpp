/*
 * Feeds byte tables to inspectProgram and checks what it finds: the load address from the first
 * two bytes, low byte first, and the number after a SYS token ($9E) in the first BASIC line. Fewer
 * than two bytes give no result at all.
 */
#include "drive/program_file.h"

#include <gtest/gtest.h>

namespace tamo::drive {
namespace {

TEST(ProgramFile, FindsTheLoadAddressAndTheFirstLinesSys) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool valid;
    uint16_t load;
    std::optional<uint16_t> sys;
  };
  // 99999 does not fit 16 bits, so it yields no SYS address, while the file itself stays valid.
  const Case cases[] = {
      {"10 SYS2061",
       {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x9E, '2', '0', '6', '1', 0, 0, 0},
       true,
       0x0801,
       2061},
      {"0 SYS (49152)",
       {0x01, 0x08, 0x0B, 0x08, 0x00, 0x00, 0x9E, ' ', '(', '4', '9', '1', '5', '2', ')', 0},
       true,
       0x0801,
       49152},
      {"10 PRINT", {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x99, '1', 0, 0, 0}, true, 0x0801, {}},
      {"SYS without digits", {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x9E, 0}, true, 0x0801, {}},
      {"SYS 99999",
       {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x9E, '9', '9', '9', '9', '9'},
       true,
       0x0801,
       {}},
      {"cut short", {0x01, 0x08, 0x0B}, true, 0x0801, {}},
      {"machine code", {0x00, 0xC0, 0x60}, true, 0xC000, {}},
      {"one byte", {0x01}, false, 0, {}},
  };
  for (const Case& c : cases) {
    const auto start = inspectProgram(c.file);
    ASSERT_EQ(start.has_value(), c.valid) << c.what;
    if (!start) continue;
    EXPECT_EQ(start->loadAddress, c.load) << c.what;
    // The load address alone decides this: even the three-byte "cut short" file counts as BASIC.
    EXPECT_EQ(start->basic, c.load == 0x0801) << c.what;
    EXPECT_EQ(start->sysAddress, c.sys) << c.what;
  }
}

}  // namespace
}  // namespace tamo::drive
