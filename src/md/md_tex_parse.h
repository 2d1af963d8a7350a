#pragma once
// TeX math: the text of one formula read into a tree of math nodes. The parser never fails:
// unknown commands show as their name, missing arguments are empty groups, unmatched braces
// are ignored. Nesting is bounded so that pathological input cannot exhaust the stack.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace md::tex {

// A heap-held child that copies deeply and compares by value.
template <class T>
class Own {
 public:
  Own() : p_(std::make_unique<T>()) {}
  Own(T v) : p_(std::make_unique<T>(std::move(v))) {}  // NOLINT: implicit by design
  // A moved-from holder copies as empty and compares equal only to another empty one.
  Own(const Own& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Own(Own&&) noexcept = default;
  Own& operator=(const Own& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Own& operator=(Own&&) noexcept = default;
  ~Own() = default;
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  bool operator==(const Own& o) const { return p_ && o.p_ ? *p_ == *o.p_ : p_ == o.p_; }

 private:
  std::unique_ptr<T> p_;
};

// Symbol styles and TeX atom classes.
enum Style : uint8_t { Italic = 0, Upright = 1, Bold = 2 };
enum Class : uint8_t { Ord = 0, Op = 1, Bin = 2, Rel = 3, Open = 4, Close = 5, Punct = 6 };

struct Node {
  struct Sym {
    std::string text;
    uint8_t style = Italic;
    uint8_t cls = Ord;
    bool operator==(const Sym&) const = default;
  };
  struct Group {
    std::vector<Node> items;
    bool operator==(const Group&) const = default;
  };
  struct Scripts {
    Own<Node> base;
    std::optional<Own<Node>> sup, sub;
    bool operator==(const Scripts&) const = default;
  };
  struct Frac {
    Own<Node> num, den;
    bool rule = true;
    bool operator==(const Frac&) const = default;
  };
  struct Sqrt {
    Own<Node> body;
    std::optional<Own<Node>> index;
    bool operator==(const Sqrt&) const = default;
  };
  struct BigOp {
    std::string text;
    bool integral = false;
    bool operator==(const BigOp&) const = default;
  };
  struct Func {
    std::string name;
    bool limits = false;
    bool operator==(const Func&) const = default;
  };
  struct LeftRight {
    std::string left, right;
    Own<Node> body;
    bool operator==(const LeftRight&) const = default;
  };
  struct Text {
    std::string text;
    bool operator==(const Text&) const = default;
  };
  struct Space {
    float em = 0;
    bool operator==(const Space&) const = default;
  };
  struct Accent {
    std::string mark;  // "bar", "hat", "vec", "dot", "ddot", "tilde", "under"
    Own<Node> body;
    bool operator==(const Accent&) const = default;
  };

  using V = std::variant<Sym, Group, Scripts, Frac, Sqrt, BigOp, Func, LeftRight, Text, Space, Accent>;
  V v = Group{};

  Node() = default;
  template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Node>>>
  Node(T&& x) : v(std::forward<T>(x)) {}  // NOLINT: implicit by design
  bool operator==(const Node&) const = default;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v);
  }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }
  template <class T>
  T* as() {
    return std::get_if<T>(&v);
  }
};

using NodeList = std::vector<Node>;

// Deepest nesting of groups and arguments the parser builds; deeper braces and arguments are
// read flat at this depth.
inline constexpr std::size_t kMaxDepth = 48;
// Longest chain of scripts on scripts ('x^a^b^c'); a longer chain starts again on an empty base.
inline constexpr std::size_t kMaxScriptChain = 8;

class Parser {
 public:
  explicit Parser(std::string_view src, std::size_t depth = 0) : src_(src), depth_(depth) {}

  std::optional<char32_t> peek() const;
  std::optional<char32_t> bump();
  void skip_ws();
  std::string command();
  NodeList list(bool stop_at_brace);
  std::optional<Node> atom();
  Node arg();
  std::string raw_group();
  std::string delim();
  static Node cmd(std::string text);

  std::size_t pos() const { return pos_; }

 private:
  std::optional<Node> command_node(const std::string& name);
  void add_script(NodeList& list, Node script, bool sup);
  bool at_right() const;

  std::string_view src_;
  std::size_t pos_ = 0;
  std::size_t left_depth_ = 0;
  std::size_t depth_ = 0;        // nesting of atoms in progress
  std::size_t flat_braces_ = 0;  // "{" read flat at the depth bound, still open
};

// The node list of a whole formula.
NodeList parse(std::string_view formula);

std::optional<std::pair<std::string, bool>> big_op(std::string_view name);
void restyle(Node& node, uint8_t style, bool double_struck);
char32_t double_struck(char32_t c);

}  // namespace md::tex
