#pragma once
// What the content area holds: nothing, the view of the open item, or the notice for a kind this
// program does not open.
#include <memory>
#include <string>
#include <variant>

#include "views/view.h"

namespace shell {

struct Unsupported {
  std::string kind;
};

struct Content {
  std::variant<std::monostate, std::unique_ptr<View>, Unsupported> v;

  bool empty() const { return std::holds_alternative<std::monostate>(v); }
  View* view() const {
    auto* p = std::get_if<std::unique_ptr<View>>(&v);
    return p ? p->get() : nullptr;
  }
  const Unsupported* unsupported() const { return std::get_if<Unsupported>(&v); }
};

}  // namespace shell
