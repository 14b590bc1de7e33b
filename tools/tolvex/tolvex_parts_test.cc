#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sa/geometry/name_fit.h"
#include "sa/geometry/psclip.h"

namespace {

TEST(Clipping, CircleExamples) {
  clip_point down = clip_to_circle(1000, 1000, 400, 1000, 3000);
  EXPECT_EQ(down.x, 999);
  EXPECT_EQ(down.y, 1401);
  clip_point diagonal = clip_to_circle(1000, 1000, 400, 3000, 3000);
  EXPECT_EQ(diagonal.x, 1283);
  EXPECT_EQ(diagonal.y, 1283);
  clip_point flow = clip_to_circle(100, 100, 50, 500, 100);  // the "orders" flow
  EXPECT_EQ(flow.x, 149);
  EXPECT_EQ(flow.y, 99);
  clip_point self = clip_to_circle(1000, 1000, 400, 1000, 1000);  // no direction
  EXPECT_EQ(self.x, 1000);
  EXPECT_EQ(self.y, 1000);
}

TEST(Clipping, CircleStaysOnLargeCircles) {
  // Sums of squares beyond 32 bits: the clip still lands on the circle.
  const std::int16_t r = 30000;
  clip_point p = clip_to_circle(0, 0, r, 32000, -32000);
  double distance = std::sqrt(double(p.x) * p.x + double(p.y) * p.y);
  EXPECT_NEAR(distance, r, 40.0);
  EXPECT_GT(p.x, 0);
  EXPECT_LT(p.y, 0);
}

TEST(Clipping, BoxExamples) {
  const struct {
    std::int16_t tx, ty, x, y;
  } cases[] = {
      {2000, 4000, 2000, 2300},  // mostly vertical
      {4000, 2500, 2600, 2300},  // tie on the first test: corner
      {4000, 4000, 2000, 2300},  // tie on the second test: bottom middle
      {0, 2000, 1400, 2000},     // left middle
      {0, 1000, 1400, 1700},     // upper left corner
  };
  for (const auto& c : cases) {
    clip_point p = clip_to_box(2000, 2000, 600, 300, c.tx, c.ty);
    EXPECT_EQ(p.x, c.x) << c.tx << "," << c.ty;
    EXPECT_EQ(p.y, c.y) << c.tx << "," << c.ty;
  }
  clip_point external = clip_to_box(500, 100, 80, 40, 100, 100);
  EXPECT_EQ(external.x, 420);
  EXPECT_EQ(external.y, 100);
}

TEST(Clipping, SquareRoots) {
  EXPECT_EQ(isqrt32(0), 0);
  EXPECT_EQ(isqrt32(1), 1);
  EXPECT_EQ(isqrt32(3), 1);
  EXPECT_EQ(isqrt32(4), 2);
  EXPECT_EQ(isqrt32(1u << 28), 16384);
  EXPECT_EQ(isqrt32(19531250), 4419);
  for (std::uint64_t v : {0ull, 1ull, 99ull, (1ull << 28) - 1, 1ull << 40, ~0ull}) {
    std::uint64_t r = isqrt64(v);
    EXPECT_LE(r * r, v) << v;
    EXPECT_LT(v / (r + 1), r + 1) << v;  // (r + 1)^2 > v, without overflow
  }
  for (std::uint32_t v = 0; v < (1u << 20); v += 7) {
    ASSERT_EQ(isqrt32(v), isqrt64(v)) << v;
  }
}

TEST(NameLines, SplitsAsTheWidthTableSays) {
  const struct {
    const char* text;
    int limit;
    const char* lines;
  } cases[] = {
      {"Data", 30, ") (D) (a) (t) (a"},
      {"WWWWWWWWWWWWWWWWWWWWWWWWWW", 2500, "WWWWWWWWWWWWWWW) (WWWWWWWWWWW"},
      {"Validate customer order", 450, "Valid) (ate ) (custo) (mer ) (order"},
      {"Customer orders and invoices", 2500, "Customer orders and invoices"},
      {"Order (new)", 2500, "Order \\(new\\)"},
      {"a\\b", 2500, "a\\\\b"},
      {"caf\xe9 au lait", 2500, "caf\xe9 au lait"},
      // An accented letter is as wide as its base letter, and a letter.
      {"Zo\xeb Ng caf\xe9", 500, "Zo\xeb ) (Ng ) (caf\xe9"},
      {"a\x85"
       "b",
       2500, "ab"},  // a C1 control draws nothing
      {"", 100, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string(name_lines(c.text, c.limit)), c.lines) << c.text;
  // A line that ends right before a parenthesis still escapes it.
  EXPECT_EQ(std::string(name_lines("AAA(", 340)), "AAA) (\\(");
}

TEST(NameLines, FitWidth) {
  EXPECT_EQ(fit_width("Data", 30), 0);
  EXPECT_EQ(fit_width("Validate customer order", 450), 377);
  EXPECT_EQ(fit_width("ate customer order", 450), 282);
  EXPECT_EQ(char_width('@'), 17);
  EXPECT_EQ(char_width(127), 0);
  EXPECT_EQ(char_width(200), char_width('E'));  // È
  EXPECT_EQ(char_width(0x85), 0);
}

}  // namespace
