#pragma once
// A small, forgiving XML reader for the parts of a Word package, and the escaping that the Word
// export writes with. Names keep their prefixes ("w:p"); there are no namespaces, no DTD and no
// external entities.
//
// A parsed tree is lean: it owns one copy of the text, decodes references in place in it, and
// keeps every element and text node as a small fixed record in one pool, with names, texts and
// attribute values as slices of that copy. A part of n bytes costs about n plus 32 bytes per node.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-core/result.h"

namespace xml {

struct Pool;

// One node of a parsed tree: an element, or a piece of text (decoded text or CDATA content).
// Nodes live in their tree's pool and are valid as long as the tree.
struct X {
  class Children;

  const Pool* pool = nullptr;
  uint32_t name_at = 0, name_len = 0;  // the element's name, or the text node's text
  uint32_t first = kNone, next = kNone;
  uint32_t attr_at = 0;
  uint32_t attr_count : 31 = 0;
  uint32_t is_text : 1 = 0;

  static constexpr uint32_t kNone = UINT32_MAX;

  // This node when it is an element, else nullptr.
  const X* el() const { return is_text ? nullptr : this; }
  // The element's name ("" for a text node).
  std::string_view name() const;
  // The text node's text ("" for an element).
  std::string_view content() const;
  Children children() const;
  bool has_attrs() const { return attr_count != 0; }

  // First child element of that name.
  const X* child(std::string_view name) const;
  // First descendant element of that name, depth-first in document order (never this element).
  const X* find(std::string_view name) const;
  // The first attribute of that name, decoded.
  std::optional<std::string_view> attr(std::string_view name) const;
  // "w:val", else "val".
  std::optional<std::string_view> val() const;
  // Word's on/off property test.
  bool on(std::string_view name) const;
  // Every text node of the subtree, in order (a text node's own text).
  std::string text() const;
  // The attributes in written order.
  std::vector<std::pair<std::string_view, std::string_view>> attrs() const;
};

// The children of a node in document order.
class X::Children {
 public:
  class It {
   public:
    It(const Pool* pool, uint32_t at) : pool_(pool), at_(at) {}
    const X& operator*() const;
    It& operator++();
    bool operator==(const It& o) const { return at_ == o.at_; }

   private:
    const Pool* pool_;
    uint32_t at_;
  };
  Children(const Pool* pool, uint32_t first) : pool_(pool), first_(first) {}
  It begin() const { return {pool_, first_}; }
  It end() const { return {pool_, kNone}; }
  bool empty() const { return first_ == kNone; }

 private:
  const Pool* pool_;
  uint32_t first_;
};

// A parsed text: its root element, owning the pool every node of the tree lives in.
struct Tree : X {
  std::shared_ptr<const Pool> owner;
};

Result<Tree> parse(std::string_view text);
// The same, taking the text over instead of copying it.
Result<Tree> parse_owned(std::string text);
std::string escape(std::string_view text);
std::string unescape(std::string_view text);

}  // namespace xml
