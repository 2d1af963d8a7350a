/*
 * Pins down how table cells turn typed text into JSON values and back into text. Typed text goes
 * through parse_number, parse_date or option_for, mostly by way of parse_val; stored values come
 * back through plain for display or edit_text for editing, with fmt_number, group, num_string and
 * dmy doing the pieces. The tests call these free functions directly on a column built by col,
 * with no view or store. Parsing a select or multi cell may add options to the column it is given,
 * so such tests look at both the result and p.options.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ids.h"
#include "views/table/cells.h"

using namespace views::table::model;

namespace {
// The extra map carries the column's settings, such as "fmt" and "digits", which fmt_number reads;
// by default there are none.
Prop col(const char* type, JsonMap extra = {}) {
  Prop p = Prop::make("c", "C", type);
  p.extra = std::move(extra);
  return p;
}
}  // namespace

// One separator before exactly three digits groups thousands, so "1.234" is 1234, unless the part
// ahead is 0 ("0.125") or longer than three digits ("1234.567"). Mixing both separators gives no
// value, and neither does an exponent. Units and currency signs around the digits are ignored.
TEST(TableCells, ParseNumber) {
  struct Case {
    const char* in;
    std::optional<double> out;
  } cases[] = {
      {"1.234.567", 1234567},
      {"1.234", 1234},
      {"1,234", 1234},
      {"0.125", 0.125},
      {"0.5", 0.5},
      {"1,5", 1.5},
      {"1.5", 1.5},
      {"12,50", 12.5},
      {"1234.567", 1234.567},
      {"-1.234", -1234},
      {"₫ 50.000", 50000},
      {"50%", 50},
      {"1e5", std::nullopt},
      {"1.234,56", std::nullopt},
      {"1,234.56", std::nullopt},
      {"--5", std::nullopt},
      {"1-2", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {".5", 0.5},
      {"5.", 5},
      {"$ -3", -3},
      {"0.1", 0.1},
      {"1,2,3", std::nullopt},
      {"+7 đ", 7},
      {"0,125", 0.125},
      {"-0.125", -0.125},
      {"0.125.000", std::nullopt},
      {"12 kg 5", std::nullopt},
      {"5kg", 5},
      {"US$ 1.500", 1500},
      {"1đ500", 1500},
      {"1.234 ₫", 1234},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.in), c.out) << c.in;
  // 400 nines exceed the largest double, about 1.8e308; the result must be no value rather than
  // infinity.
  EXPECT_FALSE(parse_number(std::string(400, '9')).has_value());
}

TEST(TableCells, ParseValNumber) {
  Prop p = col("number");
  Json three = parse_val(p, "3", counting_ids());
  EXPECT_TRUE(three.is_number_integer());
  EXPECT_EQ(three, 3);
  Json f = parse_val(p, "2,50", counting_ids());
  EXPECT_TRUE(f.is_number_float());
  EXPECT_EQ(f.get<double>(), 2.5);
  // Whole, yet kept as a float: the integer form stops short of 9e15, the same bound NumVal
  // checks.
  Json big = parse_val(p, "9000000000000000", counting_ids());
  EXPECT_TRUE(big.is_number_float());
  EXPECT_TRUE(parse_val(p, "abc", counting_ids()).is_null());
  EXPECT_TRUE(parse_val(p, "  ", counting_ids()).is_null());
}

// With "/", "." or "-" the day comes first; year-first input is taken with "-" alone. The year
// needs four digits, and the day must exist in that month: 1900 has no 29 February, while 2000 and
// year 0 do.
TEST(TableCells, ParseDate) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"7/3/2024", "2024-03-07"},   {"07.03.2024", "2024-03-07"},  {"7-3-2024", "2024-03-07"},
      {"2024-3-7", "2024-03-07"},   {"2024/03/07", std::nullopt},  {"2024.03.07", std::nullopt},
      {"29/2/2023", std::nullopt},  {"29/2/2024", "2024-02-29"},   {"29/02/1900", std::nullopt},
      {"29/02/2000", "2000-02-29"}, {"31/4/2024", std::nullopt},   {"0/1/2024", std::nullopt},
      {"1/13/2024", std::nullopt},  {"7/3/24", std::nullopt},      {"2024-03-07-1", std::nullopt},
      {"2024--07", std::nullopt},   {"  7/3/2024 ", "2024-03-07"}, {"29-02-0000", "0000-02-29"},
      {"1/123/2024", std::nullopt}, {"31/12/9999", "9999-12-31"},  {"a/b/c", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_date(c.in), c.out) << c.in;
}

// Case and outer blanks don't matter, but the whole text must match: "có lẽ" begins with a yes
// word and is still false. Blank text, a no-break space included, is null rather than false, so an
// unset cell stays distinct from an unticked one.
TEST(TableCells, ParseValCheckbox) {
  Prop p = col("checkbox");
  for (const char* yes : {"X", "Yes", "CÓ", "✔", "✓", "TRUE", " 1 "})
    EXPECT_EQ(parse_val(p, yes, counting_ids()), true) << yes;
  for (const char* no : {"no", "0", "false", "có lẽ"}) EXPECT_EQ(parse_val(p, no, counting_ids()), false) << no;
  for (const char* none : {"", "   ", "\u00a0"}) EXPECT_TRUE(parse_val(p, none, counting_ids()).is_null()) << none;
}

// The empty piece is skipped, and the second "a" finds the option the first one created, so four
// pieces give two ids.
TEST(TableCells, ParseValMultiCreatesOptionsOnce) {
  Prop p = col("multi");
  auto ids = counting_ids();
  Json v = parse_val(p, "a, b, , a", ids);
  ASSERT_EQ(p.options.size(), 2u);
  EXPECT_EQ(v, Json::array({p.options[0].id, p.options[1].id}));
  EXPECT_EQ(p.options[0].name, "a");
  // Separators alone give null, not an empty array, and add no option.
  EXPECT_TRUE(parse_val(p, ", ,", ids).is_null());
  EXPECT_EQ(p.options.size(), 2u);
}

// Folding drops case and Vietnamese marks, đ to d included, so even the different word "Xóng"
// lands on "Xong" instead of making a new option.
TEST(TableCells, OptionForMatchesFoldedNames) {
  Prop p = col("select");
  p.options = {{"o1", "Chưa làm", "gray"}, {"o2", "Đang làm", "blue"}, {"o3", "Xong", "green"}};
  auto ids = counting_ids();
  EXPECT_EQ(option_for(p, "dang lam", ids), "o2");
  EXPECT_EQ(option_for(p, "ĐANG LÀM", ids), "o2");
  for (const char* x : {"xong", "XONG", "Xóng"}) EXPECT_EQ(option_for(p, x, ids), "o3");
  std::string id = option_for(p, "Mới", ids);
  ASSERT_EQ(p.options.size(), 4u);
  // The colour follows from the number of options already there: with three present, the new one
  // gets the fourth palette entry, green.
  EXPECT_EQ(p.options[3], (Opt{id, "Mới", "green"}));
  EXPECT_EQ(id.size(), 4u);
}

// The palette has nine colours, so the tenth option starts again at brown.
TEST(TableCells, NewOptionColoursCycleThroughPalette) {
  Prop p = col("select");
  auto ids = counting_ids();
  const char* expect[] = {"brown", "orange", "yellow", "green", "blue", "purple", "pink", "red", "gray", "brown"};
  for (int i = 0; i < 10; ++i) option_for(p, "opt" + std::to_string(i), ids);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.options[i].color, expect[i]) << i;
}

TEST(TableCells, LongOptionNamesAreCutAndFoundAgain) {
  Prop p = col("select");
  auto ids = counting_ids();
  std::string name;
  for (int i = 0; i < 120; ++i) name += "ă";
  option_for(p, name, ids);
  ASSERT_EQ(p.options.size(), 1u);
  EXPECT_EQ(p.options[0].name.size(), 200u);  // 100 two-byte characters
  // The name looked up has to be cut the same way before comparing; otherwise the 120-character
  // text would never equal the stored 100 characters, and each paste would add a duplicate.
  EXPECT_EQ(option_for(p, name, ids), p.options[0].id);
  EXPECT_EQ(p.options.size(), 1u);
}

TEST(TableCells, OptionIdsRedrawnWhileTaken) {
  Prop p = col("select");
  p.options = {{"abcd", "x", "gray"}};
  int n = 0;
  // The first five draws start with the taken "abcd" and the sixth with "ef01". An option id is
  // just the first four characters of what the generator returns. The counter is captured by
  // reference, so copies of the generator share it.
  NewId ids = [&n] { return std::string(n++ < 5 ? "abcd" : "ef01") + "00000000"; };
  EXPECT_EQ(option_for(p, "y", ids), "ef01");
}

TEST(TableCells, TextIsCutAtCharacters) {
  Prop p = col("text");
  std::string s;
  for (int i = 0; i < 10001; ++i) s += "é";
  Json v = parse_val(p, "  " + s + "  ", counting_ids());
  // Blanks are trimmed before the cut to 10,000 characters. Cutting first would count the two
  // leading blanks and leave 9,998 letters, 19,996 bytes.
  EXPECT_EQ(v.get<std::string>().size(), 20000u);
  EXPECT_EQ(parse_val(p, " hi ", counting_ids()), "hi");
}

// Null, the empty string and the empty array remove the key, while false, 0 and the empty object
// are real values and stay.
TEST(TableCells, SetV) {
  JsonMap m{{"a", 1}};
  set_v(m, "a", nullptr);
  EXPECT_FALSE(m.count("a"));
  m["a"] = 1;
  set_v(m, "a", "");
  EXPECT_FALSE(m.count("a"));
  m["a"] = 1;
  set_v(m, "a", Json::array());
  EXPECT_FALSE(m.count("a"));
  set_v(m, "b", false);
  set_v(m, "c", 0);
  set_v(m, "d", Json::object());
  EXPECT_EQ(m.size(), 3u);
  set_v(m, "zz", nullptr);  // nothing to remove
  EXPECT_EQ(m.size(), 3u);
}

TEST(TableCells, FmtNumber) {
  struct Case {
    JsonMap extra;
    double x;
    const char* vi;
    const char* en;
  } cases[] = {
      {{}, 1234.56789, "1.234,5679", "1,234.5679"},
      {{{"digits", 0}}, 2.5, "2", "2"},
      {{{"digits", 0}}, 3.5, "4", "4"},
      {{{"fmt", "usd"}}, 5, "5,00 US$", "$5.00"},
      {{{"fmt", "vnd"}}, 1500000, "1.500.000 ₫", "₫1,500,000"},
      {{{"fmt", "pct"}}, 0.5, "0,5%", "0.5%"},
      {{{"fmt", "pct"}}, 12.5, "12,5%", "12.5%"},
      {{{"fmt", "eur"}, {"digits", 1}}, 2, "2,0 €", "€2.0"},
      {{{"fmt", "star"}}, 3.5, "★★★★", "★★★★"},
      {{{"fmt", "star"}}, 2.49, "★★", "★★"},
      {{{"fmt", "star"}}, 9, "★★★★★", "★★★★★"},
      {{{"fmt", "star"}}, -3, "", ""},
      {{{"digits", 7}}, 1.123456, "1,1235", "1.1235"},
      {{{"digits", 2.0}}, 1.5, "1,5", "1.5"},
      {{{"digits", -1}}, 1.5, "1,5", "1.5"},
      {{{"fmt", 3}}, 1000, "1.000", "1,000"},
      {{{"fmt", "weird"}}, 1000, "1.000", "1,000"},
  };
  // Without usable "digits" a plain number shows at most four decimals; 7, -1 and the float 2.0
  // are ignored, as is an unknown or non-string "fmt". Percent adds the sign without multiplying
  // by 100. Stars round to a whole count held between 0 and 5.
  for (const auto& c : cases) {
    Prop p = col("number", c.extra);
    EXPECT_EQ(fmt_number(p, true, c.x), c.vi) << Json(c.extra).dump();
    EXPECT_EQ(fmt_number(p, false, c.x), c.en) << Json(c.extra).dump();
  }
}

// The first two arguments are the least and most decimals, and the third swaps the separators to
// the Vietnamese style. A value that rounds to zero loses its minus sign.
TEST(TableCells, Group) {
  EXPECT_EQ(group(0, 2, false, -0.004), "0");
  EXPECT_EQ(group(0, 2, false, -0.006), "-0.01");
  // Rounding has to come before grouping: 999.999 carries to 1000.00, which gains a separator and
  // then loses its optional zeros.
  EXPECT_EQ(group(0, 2, false, 999.999), "1,000");
  EXPECT_EQ(group(0, 4, false, 1234567.891), "1,234,567.891");
  EXPECT_EQ(group(2, 2, false, 1234.5), "1,234.50");
  EXPECT_EQ(group(0, 4, false, 1000), "1,000");
  EXPECT_EQ(group(0, 4, true, 1234567.891), "1.234.567,891");
  EXPECT_EQ(group(2, 2, true, 1234.5), "1.234,50");
  EXPECT_EQ(group(0, 4, true, 1000), "1.000");
  EXPECT_EQ(group(0, 0, false, 0.5), "0");  // ties to even
  EXPECT_EQ(group(0, 0, false, 1.5), "2");
  EXPECT_EQ(group(2, 2, false, -0.0), "0.00");
  EXPECT_EQ(group(0, 0, false, 1e20), "100,000,000,000,000,000,000");
}

// Numbers are written with the shortest digits that read back to the same double, never with an
// exponent. Integers that fit a signed 64-bit value stay exact; the largest unsigned one goes
// through a double and ends in 2000. Non-numbers give empty text.
TEST(TableCells, NumString) {
  EXPECT_EQ(num_string(3.0), "3");
  EXPECT_EQ(num_string(1e-7), "0.0000001");
  EXPECT_EQ(num_string(Json(18446744073709551615ull)), "18446744073709552000");
  EXPECT_EQ(num_string(0.1), "0.1");
  EXPECT_EQ(num_string(1e21), "1000000000000000000000");
  EXPECT_EQ(num_string(-2.5), "-2.5");
  EXPECT_EQ(num_string(Json(-42)), "-42");
  EXPECT_EQ(num_string(Json(9223372036854775807ull)), "9223372036854775807");
  EXPECT_EQ(num_string(123.456), "123.456");
  EXPECT_EQ(num_string("5"), "");
  EXPECT_EQ(num_string(nullptr), "");
}

// Whole values below 9e15 in magnitude become JSON integers, which also turns -0.0 into a plain 0.
// Infinity and NaN become null, since JSON has no form for them.
TEST(TableCells, NumVal) {
  EXPECT_TRUE(num_val(3.0).is_number_integer());
  EXPECT_EQ(num_val(-0.0).dump(), "0");
  EXPECT_TRUE(num_val(9e15).is_number_float());
  EXPECT_TRUE(num_val(-8999999999999999.0).is_number_integer());
  EXPECT_TRUE(num_val(2.5).is_number_float());
  EXPECT_TRUE(num_val(INFINITY).is_null());
  EXPECT_TRUE(num_val(NAN).is_null());
}

// The rearranging goes by byte position, without checking for digits: bytes 0-3 are the year, 5-6
// the month and 8-9 the day. Text that is too short, or that would be split inside a character,
// comes back unchanged.
TEST(TableCells, Dmy) {
  EXPECT_EQ(dmy("2024-03-07"), "07/03/2024");
  EXPECT_EQ(dmy("2024-03-07T10:00"), "07/03/2024");
  EXPECT_EQ(dmy("7/3/2024"), "7/3/2024");
  EXPECT_EQ(dmy("abcdefghij"), "ij/fg/abcd");
  EXPECT_EQ(dmy("2024-03-0é"), "2024-03-0é");  // byte 10 is inside "é"
  EXPECT_EQ(dmy("202é-03-07"), "202é-03-07");
}

TEST(TableCells, Plain) {
  Prop cb = col("checkbox"), num = col("number", {{"fmt", "usd"}}), date = col("date"), sel = col("select"),
       multi = col("multi"), text = col("text"), rel = col("relation");
  sel.options = multi.options = rel.options = {{"o1", "One", "gray"}, {"o2", "Two", "red"}};
  struct Case {
    const Prop* c;
    Json v;
    const char* out;
  } cases[] = {
      {&cb, true, "Có"},
      {&cb, false, ""},
      {&cb, 1, ""},
      {&cb, "x", ""},
      {&cb, Json::array({1}), ""},
      {&cb, Json::object({{"a", 1}}), ""},
      {&num, 12, "12,00 US$"},
      {&num, true, "true"},
      {&num, "abc", "abc"},
      {&num, Json::array({"a", 1}), "a, 1"},
      {&num, Json::object({{"a", 1}}), R"({"a":1})"},
      {&date, "2024-03-07", "07/03/2024"},
      {&date, 5, "5"},
      {&date, false, "false"},
      {&sel, "o2", "Two"},
      {&sel, "zz", ""},
      {&sel, 2.5, "2.5"},
      {&multi, Json::array({"o2", 3, "zz", "o1"}), "Two, One"},
      {&multi, "o1", "o1"},
      {&rel, Json::array({"o1"}), "One"},
      {&text, Json::array({"a", Json::array({1, 2}), nullptr}), "a, [1,2], null"},
      {&text, nullptr, ""},
      {&text, 1e21, "1000000000000000000000"},
  };
  // A checkbox shows text for a JSON true alone, not for 1 or "x". Select and multi cells drop ids
  // with no option, and multi keeps the order of the stored array. A value of the wrong kind for a
  // number or date column falls back to its general text form.
  for (const auto& c : cases) EXPECT_EQ(plain(*c.c, c.v), c.out) << c.c->type << " " << c.v.dump();
}

// The editor gets a form that can be parsed again: 1234.5 is shown as "1.234,5", whose mixed
// separators parse_number would reject. Dates likewise keep their stored year-first form.
TEST(TableCells, EditText) {
  EXPECT_EQ(edit_text(col("number"), 1234.5), "1234.5");
  EXPECT_EQ(plain(col("number"), 1234.5), "1.234,5");
  EXPECT_EQ(edit_text(col("checkbox"), "x"), "false");
  EXPECT_EQ(edit_text(col("checkbox"), true), "true");
  EXPECT_EQ(edit_text(col("checkbox"), nullptr), "");
  EXPECT_EQ(edit_text(col("date"), "2024-03-07"), "2024-03-07");
  EXPECT_EQ(edit_text(col("date"), 3), "3");
  EXPECT_EQ(edit_text(col("text"), "hello"), "hello");
}

TEST(TableCells, TypeLabels) {
  EXPECT_EQ(type_label("text", false), "Text");
  EXPECT_EQ(type_label("text", true), "Văn bản");
  EXPECT_EQ(type_label("multi", false), "Multi-select");
  EXPECT_EQ(type_label("files", true), "Tệp & ảnh");
  EXPECT_EQ(type_label("email", false), "Unknown");
  EXPECT_EQ(type_label("email", true), "Không rõ");
}

// Reading takes the key out of the map even when its value is not a string: 3 yields nothing, yet
// "b" is gone afterwards.
TEST(TableCells, SOfRemovesWhateverTheValue) {
  JsonMap m{{"a", "x"}, {"b", 3}};
  EXPECT_EQ(s_of(m, "a"), "x");
  EXPECT_EQ(s_of(m, "b"), std::nullopt);
  EXPECT_EQ(s_of(m, "c"), std::nullopt);
  EXPECT_TRUE(m.empty());
}
