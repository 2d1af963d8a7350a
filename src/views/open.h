#pragma once
// The columns of the table of kinds (store/kinds.h) that the views fill: the view an item of a
// kind opens in, and what a new item of a kind is stored as and starts with.
#include <memory>
#include <string>
#include <string_view>

#include "views/view.h"

namespace views {

// The view for an item of `kind` built from its source, the Markdown page ("note") and the
// document ("doc") among them; null for a kind no view opens. ctx.id is the item's id.
std::unique_ptr<View> open(std::string_view kind, std::string_view source, ViewCtx& ctx);

// A new item: the kind it is stored as and its first source.
struct Seed {
  std::string kind;
  std::string source;
};

// The new item the user asks for with a kind; a kind that is not created ("file", an unknown
// one) makes a page.
Seed seed(std::string_view kind);

}  // namespace views
