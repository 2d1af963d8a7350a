#pragma once
// Titles derived from item sources, sources rewritten to carry a new title, and HTML as plain text.
#include <string>
#include <string_view>

namespace store {

// The title of an item of the given kind, derived from its source text by the kind's title rule
// (store/kinds.h).
std::string title_of(std::string_view kind, std::string_view source);

// The source rewritten so that title_of gives the new title (trimmed) for the given kind.
std::string rename_source(std::string_view kind, std::string_view source, std::string_view title);

// HTML reduced to plain text: every tag becomes one blank, character references are decoded.
std::string strip_tags(std::string_view html);

}  // namespace store
