#pragma once
// The choice of view by item kind.
#include <memory>
#include <string>
#include <string_view>

#include "views/seeds.h"
#include "views/view.h"

namespace views {

// The view for an item of `kind` built from its source, the Markdown page ("note") and the
// document ("doc") among them; null for a kind no view opens. ctx.id is the item's id.
std::unique_ptr<View> open(std::string_view kind, std::string_view source, ViewCtx& ctx);

}  // namespace views
