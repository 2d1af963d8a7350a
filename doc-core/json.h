#pragma once
// The document core's own small JSON module: a strict reader that tells where it failed (its
// messages are Vietnamese only), and the writers the document formats use for the source header
// and for the numbers of style declarations and font strings.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace json {

struct Json;
using Arr = std::vector<Json>;
// Keys ordered by their bytes; one entry per key.
using Object = std::map<std::string, Json>;

struct Null {
  bool operator==(const Null&) const = default;
};

// A parsed value. Alternatives in tag order: Null 0, Bool 1, Num 2, Str 3, Arr 4, Object 5.
struct Json {
  std::variant<Null, bool, double, std::string, Arr, Object> v;

  Json() = default;
  Json(Null n) : v(n) {}
  Json(bool b) : v(b) {}
  Json(double d) : v(d) {}
  Json(std::string s) : v(std::move(s)) {}
  Json(Arr a) : v(std::move(a)) {}
  Json(Object o) : v(std::move(o)) {}
  bool operator==(const Json&) const = default;

  bool is_null() const { return v.index() == 0; }
  const bool* as_bool() const { return std::get_if<bool>(&v); }
  const double* as_num() const { return std::get_if<double>(&v); }
  const std::string* as_str() const { return std::get_if<std::string>(&v); }
  const Arr* as_arr() const { return std::get_if<Arr>(&v); }
  const Object* as_obj() const { return std::get_if<Object>(&v); }
  // The member of that key when this is an object holding it; nullptr otherwise.
  const Json* get(const std::string& key) const;
};

// Either the value or a message text.
struct Parsed {
  std::variant<Json, std::string> r;
  bool ok() const { return r.index() == 0; }
  const Json& value() const { return std::get<Json>(r); }
  const std::string& error() const { return std::get<std::string>(r); }
};

// Reads exactly one JSON value (surrounded by optional white space).
Parsed parse(std::string_view text);

// Whether arrays and objects in a JSON text nest deeper than `limit`, counted outside strings.
// Readers ask it before parsing, so that no text can take a parser or a writer past its stack.
bool nesting_exceeds(std::string_view text, std::size_t limit);

// The reader's state: the input and the current byte position. Each step returns its result
// and, on failure, leaves the message in `err` (the first failure stops the reading).
struct Parser {
  std::string_view s;
  std::size_t i = 0;
  std::optional<std::string> err;

  Json value(int depth);
  std::string string();
  char16_t hex4();
  void skip_ws();
};

// The text as a JSON string literal, quotes included; "<" and ">" escaped so the result can sit
// inside an HTML comment.
std::string quote(std::string_view text);

// A number rounded to two decimals: whole values without fraction, never an exponent, "0" for
// values that are not finite.
std::string num(double x);

// A compact object writer: members in the order appended, no blanks.
struct Obj {
  std::string buf = "{";
  // Appends key: value; the value must already be JSON text.
  Obj& raw(std::string_view key, std::string_view value);
  // The finished object text.
  std::string finish() const { return buf + "}"; }
};

}  // namespace json
