#pragma once
// The CSS subset that reaches a document: "style" attributes read as a whitelist of properties with
// strict value rules, applied to paragraphs and run formatting; and the filters that guard what a
// document may hold from any source: colours, link URLs and image sources.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-core/model.h"

namespace html {

// Ordered (name, value) pairs; lower-case names, each at most once, values already checked.
using Decls = std::vector<std::pair<std::string, std::string>>;
using Names = std::span<const std::string_view>;

// Styles of inline elements.
extern const std::vector<std::string_view> kInlineNames;
// Every block_decls call, before the caller's extra names.
extern const std::vector<std::string_view> kBlockNames;
// Styles of table cells.
extern const std::vector<std::string_view> kCellNames;

// The allowed declarations of a style text; the last of a name wins.
Decls css(const std::optional<std::string_view>& style, Names allowed);
// The declarations of an element's "align" and "style" attributes for the block names plus extra.
Decls block_decls(std::span<const std::pair<std::string, std::string>> attrs, Names extra);
// Alignment, indent and line height from the declarations; others are ignored.
void apply_block_css(model::Para& para, const Decls& decls);
// Run formatting from the declarations; others are ignored.
void apply_inline_css(model::Marks& marks, const Decls& decls);

// A colour a document may store: "#" and 3 to 8 hex digits, rgb()/rgba(), or a 3 to 20 letter name.
bool is_color(std::string_view text);
// A link URL that may be stored (http, https, mailto, "#…" or a path), cleaned of blanks and
// control characters and cut to 2000 characters; absent otherwise.
std::optional<std::string> safe_href(const std::optional<std::string_view>& url);
// An image source that may be stored (https, "docx-media:" names or a path); absent otherwise.
std::optional<std::string> safe_src(const std::optional<std::string_view>& src);

}  // namespace html
