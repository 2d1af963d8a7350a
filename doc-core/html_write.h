#pragma once
// The stored source text of a document (a header comment carrying the title and page size as
// JSON, then an HTML fragment with one line per block) and the HTML clipboard fragment. Pure
// functions of the model; the output is byte for byte fixed so stored documents stay stable.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc-core/model.h"

namespace html {

// The header line, a line feed, then the body.
std::string to_source(const model::Doc& doc);
// "<!--vorn:doc {json}-->", without a line feed.
std::string head_line(const model::Doc& doc);
// The block lines joined by line feeds (what copy puts on the pasteboard as HTML).
std::string to_body(const model::Doc& doc);
// One entry per block; a whole run of list paragraphs shares one entry.
std::vector<std::string> to_lines(const model::Doc& doc);

// One list element for a slice of list paragraphs at the given level.
std::string list_html_at(std::span<const model::Para* const> items, int level);
// The lists for a slice of list paragraphs, split where the kind changes at their lowest level.
std::string nested(std::span<const model::Para* const> items);
// The inline HTML of one paragraph.
std::string para_inner(const model::Para& para);
// ` style="..."` for alignment, line height and indent, or empty text.
std::string block_style(const model::Para& para);

std::string esc_text(std::string_view s);
std::string esc_attr(std::string_view s);

}  // namespace html
