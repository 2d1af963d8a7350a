#pragma once
// The whiteboard document: a flat list of nodes, each an open JSON object that keeps the exact
// line it was read from until it changes, and the line-oriented file they are stored in.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace views::board::doc {

using Json = nlohmann::json;

// JSON equality that tells numbers apart by kind: the integer 1 and the float 1.0 differ.
bool same(const Json& a, const Json& b);
// The number rule for stored numbers: two decimals, an integer when whole and below 9e15.
Json num(double v);

struct Pt {
  float x = 0, y = 0;
  bool operator==(const Pt&) const = default;
};

struct Bx {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Bx&) const = default;
};

struct Node;

// One end of a connector: a node (with an optional side letter), a free point, or none.
struct End {
  enum Kind : uint8_t { None, NodeRef, Point } kind = None;
  std::string id;
  std::optional<char> side;
  Pt pt;

  Json to_value() const;
  bool operator==(const End&) const = default;
};

struct Node {
  std::optional<std::string> raw;  // the line it was read from, while unchanged
  Json map = Json::object();

  explicit Node(Json m = Json::object()) : map(std::move(m)) {}

  float x() const { return number("x"); }
  float y() const { return number("y"); }
  float w() const { return number("w"); }
  float h() const { return number("h"); }
  float number(std::string_view key) const;
  std::string id() const { return text("id"); }
  std::string ty() const { return text("type"); }
  // The member as a string, empty when missing or not a string.
  std::string text(std::string_view key) const;
  const Json* get(std::string_view key) const;
  End end(std::string_view key) const;

  void set(const std::string& key, Json value);
  void set_num(const std::string& key, double v) { set(key, num(v)); }
  void set_str(const std::string& key, std::string v) { set(key, Json(std::move(v))); }
  void remove(const std::string& key);
};

inline Bx box_of(const Node& n) { return {n.x(), n.y(), n.w(), n.h()}; }

Node mk(std::vector<std::pair<std::string, Json>> pairs);
uint64_t now_ms();

struct Doc {
  std::string name = "Whiteboard";
  std::vector<Node> nodes;
  std::optional<Json> meeting;
};

// Nesting deeper than this makes a text unreadable as a whiteboard.
inline constexpr int kMaxDepth = 200;
// True when the JSON text nests deeper than that.
bool too_deep(std::string_view text);

std::optional<Doc> parse(std::string_view text);
std::string serialize(const Doc& doc);
void node_json(const Node& node, std::string& out);
void write_obj(const Json& obj, const std::vector<std::string_view>& preferred, std::string& out);
void write_val(const Json& v, std::string_view key, std::string& out);
void js_str(std::string_view text, std::string& out);
// Shortest decimal that reads back as the same float, in plain positional notation.
std::string plain_number(double v);

}  // namespace views::board::doc
