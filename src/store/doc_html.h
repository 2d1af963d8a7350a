#pragma once
// The parts of titling that read document sources and HTML, done by the document formats' own
// reader and writer so that the store and the document editor agree on every title.
#include <string>
#include <string_view>

namespace store::detail {

// The text with HTML character references replaced (the document formats' decoder).
std::string decode_refs(std::string_view s);

// The title of a document source as the document reader finds it (at most 200 characters; empty
// when there is no header, its JSON cannot be read or it has no string "title").
std::string doc_title(std::string_view source);

// The document source read, given the new title and written back.
std::string doc_rename(std::string_view source, std::string_view title);

}  // namespace store::detail
