#pragma once
// The choice of view by item kind, and the first sources of two kinds of new items.
#include <memory>
#include <string>
#include <string_view>

#include "views/view.h"

namespace views {

// The view for an item of `kind` built from its source, the Markdown page ("note") and the
// document ("doc") among them; null for a kind no view opens. ctx.id is the item's id.
std::unique_ptr<View> open(std::string_view kind, std::string_view source, ViewCtx& ctx);

// The source of a new HTML page, in Vietnamese or English.
std::string html_template(bool vi);

// The source of a new diagram: a whiteboard holding one diagram frame.
std::string diagram_board();

}  // namespace views
