/*
 * Checks a JSON reader and writer against literal inputs and outputs. On the reading side,
 * json::parse returns either a value or an error message, and the cases fix the messages, the
 * accepted numbers, the string escapes and the nesting limit. On the writing side, quote, num and
 * Obj produce text piece by piece, and one case feeds quote's output back into the parser. A
 * separate bracket counter is tested on raw text that need not be valid JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "doc-core/json.h"

namespace {

// Success maps to a marker that equals none of the messages, so input that parses by mistake shows
// up as an ordinary mismatch.
std::string err_of(std::string_view in) {
  json::Parsed p = json::parse(in);
  return p.ok() ? std::string("<ok>") : p.error();
}

struct ErrCase {
  std::string in;
  std::string msg;
};

TEST(JsonParse, FailuresCarryTheirMessageAndPosition) {
  // Positions are byte offsets from 0, taken after blanks are skipped: in {"a":1} x the object
  // fills bytes 0 to 6, the blank is 7 and the surplus x is 8. A malformed number or word reports
  // where it starts, so "1e" fails at 0.
  const ErrCase cases[] = {
      {"", "JSON hết giữa chừng"},
      {"   ", "JSON hết giữa chừng"},
      {"{\"a\":1} x", "JSON thừa ký tự ở 8"},
      {"truex", "JSON thừa ký tự ở 4"},
      {"[1,]", "JSON lỗi ở 3"},
      {"[1 2]", "JSON thiếu ',' ở 3"},
      {"[1", "JSON thiếu ',' ở 2"},
      {"{\"a\" 1}", "JSON thiếu ':' ở 5"},
      {"{\"a\":1,}", "JSON cần chuỗi ở 7"},
      {"{a:1}", "JSON cần chuỗi ở 1"},
      {"{\"a\":1 \"b\":2}", "JSON thiếu ',' ở 7"},
      {"{\"a\":", "JSON hết giữa chừng"},
      {"-", "JSON lỗi ở 0"},
      {"1e", "JSON lỗi ở 0"},
      {".", "JSON lỗi ở 0"},
      {"  @", "JSON lỗi ở 2"},
      {"nul", "JSON lỗi ở 0"},
      {"\"a\\qb", "chuỗi JSON không đóng"},
      {"\"abc\\", "chuỗi JSON không đóng"},
      {"\"\\u12\"", "\\u thiếu chữ số"},
      {"\"\\u12G4\"", "\\u sai"},
      {"\"\\u-123\"", "\\u sai"},
      {"\"\\u123\xC3\xA9\"", "\\u thiếu chữ số"},  // é straddles the fourth byte
      {"\"\\u12\xC3\xA9\"", "\\u sai"},            // é lies inside the four bytes
  };
  for (const auto& c : cases) EXPECT_EQ(err_of(c.in), c.msg) << "input: " << c.in;
}

TEST(JsonParse, ValuesAndObjectsKeyedByBytes) {
  // For a repeated key the last value wins and the object keeps one entry; iteration follows byte
  // order of the keys, so "a" comes first although "b" was written first.
  json::Parsed p = json::parse("{\"b\":1,\"a\":2,\"b\":3}");
  ASSERT_TRUE(p.ok());
  const json::Object& o = *p.value().as_obj();
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o.begin()->first, "a");
  EXPECT_EQ(*o.at("b").as_num(), 3.0);

  // Replaces the value that o refers to, so o must not be used from here on.
  p = json::parse(" [null, true ,false,\"x\",{},[]] ");
  ASSERT_TRUE(p.ok());
  const json::Arr& a = *p.value().as_arr();
  ASSERT_EQ(a.size(), 6u);
  EXPECT_TRUE(a[0].is_null());
  EXPECT_TRUE(*a[1].as_bool());
  EXPECT_FALSE(*a[2].as_bool());
  EXPECT_EQ(*a[3].as_str(), "x");
  EXPECT_TRUE(a[4].as_obj()->empty());
  EXPECT_TRUE(a[5].as_arr()->empty());
}

TEST(JsonParse, Numbers) {
  // The reader takes more than the JSON grammar allows: a leading plus or zero, and a point
  // without digits on one side.
  const std::pair<const char*, double> cases[] = {
      {"-0", -0.0}, {"1e3", 1000}, {".5", 0.5}, {"+2", 2}, {"5.", 5}, {"01", 1}, {"1E-2", 0.01}, {"-12.5e+1", -125},
  };
  for (const auto& [in, want] : cases) {
    json::Parsed p = json::parse(in);
    ASSERT_TRUE(p.ok()) << in << ": " << p.error();
    EXPECT_EQ(*p.value().as_num(), want) << in;
  }
  // The comparison above treats -0.0 and 0.0 as equal, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(*json::parse("-0").value().as_num()));
  // Numbers out of range are not errors: too large becomes infinity, too small becomes zero, and a
  // zero mantissa stays zero whatever its exponent.
  EXPECT_EQ(*json::parse("1e400").value().as_num(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(*json::parse("-1e400").value().as_num(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(*json::parse("1e-400").value().as_num(), 0.0);
  EXPECT_EQ(*json::parse("0.000e999").value().as_num(), 0.0);
}

TEST(JsonParse, NestingDepthIsBounded) {
  auto arrays = [](int n, std::string_view inner) {
    return std::string(n, '[') + std::string(inner) + std::string(n, ']');
  };
  // The innermost value counts as a level too. 65 empty arrays fit, but with a number inside only
  // 64 do, since 64 + 1 reaches the same bound of 65.
  EXPECT_TRUE(json::parse(arrays(65, "")).ok());
  EXPECT_EQ(err_of(arrays(66, "")), "JSON lồng quá sâu");
  EXPECT_TRUE(json::parse(arrays(64, "1")).ok());
  EXPECT_EQ(err_of(arrays(65, "1")), "JSON lồng quá sâu");
  // Far deeper input fails the same way without recursing past the bound.
  EXPECT_EQ(err_of(std::string(200000, '[')), "JSON lồng quá sâu");
}

TEST(JsonParse, StringEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("a\qb")", "aqb"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83d")", "\xEF\xBF\xBD"},
      {R"("\ude00")", "\xEF\xBF\xBD"},
      {R"("\ud83dx")", "\xEF\xBF\xBDx"},
      {R"("\ud83d\u0041")", "\xF0\x9F\x91\x81"},  // low ten bits of the second unit, whatever it is
      {R"("\b\f\n\r\t\"\\\/")", "\b\f\n\r\t\"\\/"},
      {R"("\u+041")", "A"},
      {R"("\u00e9")", "\xC3\xA9"},
      {"\"tab\there\x01\"", "tab\there\x01"},  // raw control characters are copied
      {R"("\é")", "é"},
  };
  for (const auto& [in, want] : cases) {
    json::Parsed p = json::parse(in);
    ASSERT_TRUE(p.ok()) << in << ": " << p.error();
    EXPECT_EQ(*p.value().as_str(), want) << in;
  }
}

TEST(JsonWrite, Quote) {
  EXPECT_EQ(json::quote(""), "\"\"");
  EXPECT_EQ(json::quote("a\"b\\c<d>e\x1b"), R"("a\"b\\c\u003cd\u003ee\u001b")");
  EXPECT_EQ(json::quote("\t\n\r\x7f é"), "\"\\t\\n\\r\x7f é\"");
  // The explicit length is needed because building the string from a plain literal would stop at
  // the zero byte.
  EXPECT_EQ(json::quote(std::string("\0", 1)), R"("\u0000")");
  // Whatever quote writes reads back as the same text.
  std::string all;
  // Covers each ASCII code, including zero, the quote and the backslash.
  for (int c = 0; c < 128; ++c) all += char(c);
  all += "đ😀";
  EXPECT_EQ(*json::parse(json::quote(all)).value().as_str(), all);
}

TEST(JsonWrite, Num) {
  // Output has at most two decimals, no trailing zeros and no exponent. A result that rounds to
  // zero loses its minus sign, and values that are not finite are written as 0 because JSON has no
  // form for them.
  const std::pair<double, const char*> cases[] = {
      {3.0, "3"},
      {2.5, "2.5"},
      // 12.345 is stored just below the half, but 12.345 * 100 rounds to 1234.5 in doubles, and
      // the rule (round x * 100, halves away from zero) then gives 12.35.
      {12.345, "12.35"},
      {12.344, "12.34"},
      {0.125, "0.13"},
      {-0.125, "-0.13"},
      {-0.001, "0"},
      {-0.0, "0"},
      {0.3, "0.3"},
      {0.1 + 0.2, "0.3"},
      {1e15, "1000000000000000"},
      {1234567.891, "1234567.89"},
      {1e20, "100000000000000000000"},
      {-7, "-7"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::max(), "0"},  // x * 100 overflows
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(json::num(x), want) << x;
}

// finish() can be called and members added afterwards. raw() inserts its second argument as it
// stands, so strings have to be quoted first.
TEST(JsonWrite, ObjWritesMembersInOrder) {
  json::Obj o;
  EXPECT_EQ(o.finish(), "{}");
  o.raw("title", json::quote("A")).raw("size", json::quote("a4"));
  EXPECT_EQ(o.finish(), R"({"title":"A","size":"a4"})");
}

TEST(JsonNesting, CountsOnlyBracketsOutsideStringsAgainstTheLimit) {
  // Three levels deep: a limit of 3 is not exceeded, a limit of 2 is. Braces count the same as
  // square brackets.
  const std::string deep = std::string(3, '[') + std::string(3, ']');
  struct Case {
    std::string text;
    std::size_t limit;
    bool exceeds;
  };
  const std::vector<Case> cases = {
      {deep, 3, false},
      {deep, 2, true},
      {R"({"a":[{"b":1}]})", 3, false},
      {R"({"a":[{"b":1}]})", 2, true},
      {R"(["[[[[", "{{{{"])", 1, false},  // brackets inside strings do not count
      {R"(["\\"[[[["])", 1, true},        // an escaped backslash: the quote after it closes the string
      {R"(["\"[[[[", "x"])", 1, false},   // an escaped quote: the string goes on
      {"]]]]][[", 2, false},              // closing brackets never take the depth below zero
      {"]]]]][[[", 2, true},
      {"", 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(json::nesting_exceeds(c.text, c.limit), c.exceeds) << c.text << " " << c.limit;
}

}  // namespace
