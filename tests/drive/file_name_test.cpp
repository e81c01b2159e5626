/*
 * Checks the three pieces of file name handling: matching a pattern against a name, splitting a
 * command string into its parts, and padding names to the directory's fixed length. The first two
 * run from tables of cases, and a failure prints the case's text.
 */
#include "drive/file_name.h"

#include <gtest/gtest.h>

#include "tests/support/d64_fixture.h"

namespace tamo::drive {
namespace {

using test::petscii;

TEST(FileName, PatternsMatchAsTheDriveMatches) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // "?" stands for exactly one character, so "HELLO?" does not match HELLO. "*" accepts whatever
  // remains, even nothing, and what follows it is ignored: "H*X" matches HELLO. An empty pattern
  // does not match HELLO.
  const Case cases[] = {
      {"HELLO", "HELLO", true}, {"HELLO", "HELLO2", false}, {"HELLO2", "HELLO", false},
      {"HE*", "HELLO", true},   {"HE*", "HE", true},        {"*", "ANYTHING", true},
      {"H?LLO", "HALLO", true}, {"H?LLO", "HLLO", false},   {"?????", "HELLO", true},
      {"????", "HELLO", false}, {"H*X", "HELLO", true},     {"HELLO?", "HELLO", false},
      {"", "HELLO", false},     {"A?*", "AB", true},        {"A?*", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPattern(petscii(c.pattern), petscii(c.name)), c.matches)
        << c.pattern << " / " << c.name;
  }
}

TEST(FileName, CommandsSplitIntoDirectoryReplaceAndName) {
  struct Case {
    const char* text;
    bool directory;
    bool replace;
    const char* name;
  };
  // A colon ends a prefix only after an optional "@" or "$" and drive number, so "A:B" stays a
  // name. Text from the first comma on is dropped, and the 20 letters are cut to 16.
  const Case cases[] = {
      {"HELLO", false, false, "HELLO"},
      {"0:HELLO", false, false, "HELLO"},
      {":HELLO", false, false, "HELLO"},
      {"@0:HELLO", false, true, "HELLO"},
      {"@:HELLO", false, true, "HELLO"},
      {"HELLO,P,W", false, false, "HELLO"},
      {"A:B", false, false, "A:B"},
      {"$", true, false, ""},
      {"$0", true, false, ""},
      {"$0:H*", true, false, "H*"},
      {"$:H*", true, false, "H*"},
      {"ABCDEFGHIJKLMNOPQRST", false, false, "ABCDEFGHIJKLMNOP"},
      {"", false, false, ""},
  };
  for (const Case& c : cases) {
    const FileCommand command = parseFileCommand(petscii(c.text));
    EXPECT_EQ(command.directory, c.directory) << c.text;
    EXPECT_EQ(command.replace, c.replace) << c.text;
    EXPECT_EQ(command.name, petscii(c.name)) << c.text;
  }
}

TEST(FileName, PaddingRoundTrips) {
  EXPECT_EQ(paddedName(petscii("AB")).size(), kNameLength);
  EXPECT_EQ(unpaddedName(paddedName(petscii("AB"))), petscii("AB"));
  // The 17th character, Q, is lost before padding, so an overlong name comes back shortened.
  EXPECT_EQ(unpaddedName(paddedName(petscii("ABCDEFGHIJKLMNOPQ"))), petscii("ABCDEFGHIJKLMNOP"));
}

}  // namespace
}  // namespace tamo::drive
