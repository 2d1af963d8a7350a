#pragma once
// A small, forgiving XML reader for the parts of a Word package, and the escaping that the Word
// export writes with. Names keep their prefixes ("w:p"); there are no namespaces, no DTD and no
// external entities.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc-core/result.h"

namespace xml {

struct X;

// One child of an element: an element or a piece of text (decoded text or CDATA content).
struct XNode {
  std::variant<std::unique_ptr<X>, std::string> v;
  const X* el() const;
  const std::string* text() const;
};

struct X {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::vector<XNode> children;

  // First child element of that name.
  const X* child(std::string_view name) const;
  // First descendant element of that name, depth-first in document order (never this element).
  const X* find(std::string_view name) const;
  const std::string* attr(std::string_view name) const;
  // "w:val", else "val".
  const std::string* val() const;
  // Word's on/off property test.
  bool on(std::string_view name) const;
  // Every text node of the subtree, in order.
  std::string text() const;
};

Result<X> parse(std::string_view text);
std::string escape(std::string_view text);
std::string unescape(std::string_view text);

}  // namespace xml
