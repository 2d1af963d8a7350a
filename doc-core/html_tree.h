#pragma once
// A small, forgiving HTML parser that turns any HTML text into an element tree, and the decoder of
// character references. It never fails: it repairs missing and stray end tags, drops what a
// document has no use for (comments, scripts, styles, forms, media) and keeps every stretch of
// text, white space included, as its own text node.
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace html {

struct Node;

using Attrs = std::pmr::vector<std::pair<std::string, std::string>>;
using Nodes = std::pmr::vector<Node>;

// One element: lower-case tag ("#root" for the root), attributes in written order with lower-case
// names (first occurrence wins) and decoded values, children in document order.
//
// A parsed tree keeps its attribute and child lists in one arena owned by the root, so that
// building and freeing a large tree costs a few big allocations instead of one per element.
// Elements below the root live as long as their root; a copy of an element owns its own lists.
struct El {
  std::shared_ptr<std::pmr::memory_resource> arena;  // set on the root of a parsed tree only
  std::string tag;
  Attrs attrs;
  Nodes children;

  El() = default;
  // Defined below Node: building a child list needs Node complete.
  explicit El(std::string tag_);
  El(std::string tag_, Attrs attrs_);
  El(std::string tag_, Attrs attrs_, Nodes children_);

  // The value of the attribute of that (lower-case) name, or nullptr.
  const std::string* attr(std::string_view name) const;
  bool has_attr(std::string_view name) const { return attr(name) != nullptr; }
};

// Decoded text between tags.
struct Text {
  std::string text;
};

struct Node {
  std::variant<El, Text> v;

  const El* el() const { return std::get_if<El>(&v); }
  const Text* text() const { return std::get_if<Text>(&v); }
  // The element when this is one with that tag.
  const El* el(std::string_view tag) const {
    const El* e = el();
    return e && e->tag == tag ? e : nullptr;
  }
};

inline El::El(std::string tag_) : tag(std::move(tag_)) {}
inline El::El(std::string tag_, Attrs attrs_) : tag(std::move(tag_)), attrs(std::move(attrs_)) {}
inline El::El(std::string tag_, Attrs attrs_, Nodes children_)
    : tag(std::move(tag_)), attrs(std::move(attrs_)), children(std::move(children_)) {}

// Open elements below the root beyond which new elements are added empty.
inline constexpr std::size_t kMaxOpen = 400;

// The "#root" element holding the top-level nodes of the text.
El parse_tree(std::string_view text);

// The text with its character references replaced: every named reference of the HTML standard
// (with ";", and the legacy names also without it), the names lt, gt, amp, quot, apos and nbsp in
// any case, and decimal or hexadecimal numeric references ending in ";"; anything else stays.
std::string decode(std::string_view text);
// The same for an attribute value, where a legacy name without ";" that is followed by "=", a
// letter or a digit stays as written, as in a link's "?a=1&copy=2".
std::string decode_attr(std::string_view text);

// A text node's text; for an element, its children's texts concatenated.
std::string text_of(const Node& node);
void text_of_into(const Node& node, std::string& out);

// The 36 block-level names (opening one may close an open paragraph; the document reader tells
// block from inline content by them).
bool is_block_tag(std::string_view tag);

}  // namespace html
