// Our BASIC's numbers against the host: functions and powers to the nine digits it prints,
// the printed form of values that are exact in its format, and the jiffy clock behind TI
// and TI$.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "booted_machine.h"

namespace tamo::test {
namespace {

// What one PRINT shows on the row below it, from a cleared screen.
std::string printed(BootedMachine& basic, const std::string& expression) {
  if (!basic.press({kKeyClear}) || !basic.type("PRINT " + expression + "\n")) return "(stuck)";
  return basic.row(1);
}

int significantDigits(const std::string& text) {
  int digits = 0;
  bool leading = true;
  for (char c : text) {
    if (c == 'E') break;
    if (c < '0' || c > '9') continue;
    if (c == '0' && leading) continue;
    leading = false;
    ++digits;
  }
  return digits;
}

struct HostCase {
  const char* expression;
  double value;
};

// One unit in the ninth digit is at most 1E-8 of the value.
constexpr double kNineDigits = 1e-8;

TEST(BasicMath, FunctionsAndPowersAgreeWithTheHostToNineDigits) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  const HostCase cases[] = {
      {"SQR(2)", std::sqrt(2.0)},
      {"SQR(1E10)", 1e5},
      {"SQR(.0003)", std::sqrt(0.0003)},
      {"LOG(10)", std::log(10.0)},
      {"LOG(.5)", std::log(0.5)},
      {"LOG(123456)", std::log(123456.0)},
      {"EXP(1)", std::exp(1.0)},
      {"EXP(-7.25)", std::exp(-7.25)},
      {"EXP(40)", std::exp(40.0)},
      {"SIN(1)", std::sin(1.0)},
      {"SIN(-2.5)", std::sin(-2.5)},
      {"SIN(10)", std::sin(10.0)},
      {"COS(.3)", std::cos(0.3)},
      {"COS(4)", std::cos(4.0)},
      {"TAN(1.2)", std::tan(1.2)},
      {"TAN(-.7)", std::tan(-0.7)},
      {"ATN(1)", std::atan(1.0)},
      {"ATN(-20)", std::atan(-20.0)},
      {"ATN(.1)", std::atan(0.1)},
      {"2^.5", std::pow(2.0, 0.5)},
      {"1.5^7.5", std::pow(1.5, 7.5)},
      {"3^-2.5", std::pow(3.0, -2.5)},
      {"(-2)^3", -8.0},
      {"10^-3", 1e-3},
      {"7^20", std::pow(7.0, 20.0)},
  };
  for (const HostCase& c : cases) {
    const std::string text = printed(basic, c.expression);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << c.expression << " printed " << text;
    EXPECT_NEAR(value, c.value, kNineDigits * std::fabs(c.value))
        << c.expression << " printed " << text;
    EXPECT_LE(significantDigits(text), 9) << c.expression << " printed " << text;
  }
}

struct PrintCase {
  const char* expression;
  const char* text;
};

// Values exact in the number format, or rounded in the ninth digit, printed the C64's way:
// a sign place, no leading zero, fixed point from .01 to below 1E9, trailing zeros dropped.
TEST(BasicMath, NumbersPrintRoundedToNineDigitsAsTheC64PrintsThem) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  const PrintCase cases[] = {
      {"1/8", " .125"},
      {"-1/7", "-.142857143"},
      {"2/3", " .666666667"},
      {"100/3", " 33.3333333"},
      {"1E9/3", " 333333333"},
      {"1E10/3", " 3.33333333E+09"},
      {"2^-10", " 9.765625E-04"},
      {".01", " .01"},
      {".009", " 9E-03"},
      {"123456789.4", " 123456789"},
      {"-32768", "-32768"},
      {"1E9", " 1E+09"},
      {"2^31", " 2.14748365E+09"},
      {"0", " 0"},
  };
  for (const PrintCase& c : cases) EXPECT_EQ(printed(basic, c.expression), c.text) << c.expression;
}

constexpr int32_t kJiffyClock = 0xA0;  // three bytes, high byte first

uint32_t jiffies(const BootedMachine& basic) {
  const auto& mem = basic.machine.mem;
  return mem[kJiffyClock] << 16 | mem[kJiffyClock + 1] << 8 | mem[kJiffyClock + 2];
}

// The designed machine's frame is 7,800 cycles at 985,248 a second, 126.3 frames a second:
// 19 jiffies in 40 frames.
TEST(BasicClock, JiffyClockCountsSixtyASecondOfEmulatedTime) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  const uint32_t before = jiffies(basic);
  constexpr uint64_t kFrames = 4000;
  basic.machine.runFrames(kFrames);
  const double seconds = kFrames * 7800 / 985248.0;
  EXPECT_EQ(jiffies(basic) - before, 1900u);
  EXPECT_NEAR(double(jiffies(basic) - before), seconds * 60.0, 1.0);
}

TEST(BasicClock, TiStringIsSetAndWrapsAfterADay) {
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.runUntilWaiting());
  ASSERT_TRUE(basic.press({kKeyClear}));
  ASSERT_TRUE(basic.type("TI$=\"123456\":PRINT TI$;TI\nTI$=\"1234567\"\nTI$=\"235959\"\n"));
  EXPECT_EQ(basic.row(1).substr(0, 7), "123456 ");
  const double ti = std::strtod(basic.row(1).c_str() + 6, nullptr);
  EXPECT_NEAR(ti, (12 * 3600 + 34 * 60 + 56) * 60.0, 5.0);
  EXPECT_EQ(basic.row(6), "?ILLEGAL QUANTITY  ERROR");
  basic.machine.runFrames(300);  // 142 jiffies: 2.4 seconds
  ASSERT_TRUE(basic.press({kKeyClear}));
  ASSERT_TRUE(basic.type("PRINT TI$\n"));
  EXPECT_EQ(basic.row(1), "000001");
}

}  // namespace
}  // namespace tamo::test
