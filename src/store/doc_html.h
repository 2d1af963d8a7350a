#pragma once
// The parts of titling that read document sources and HTML: a document's header title, renaming
// a document, and decoding character references. They follow the document formats' rules for the
// header comment and for references; the document body itself is left as written.
#include <string>
#include <string_view>

namespace store::detail {

// The text with the HTML character references amp, lt, gt, quot, apos, nbsp and numeric ones
// replaced; anything else that starts with "&" stays as written.
std::string decode_refs(std::string_view s);

// The title in a document source's header comment, at most 200 characters; empty when there is
// no header, its JSON cannot be read or it has no string "title".
std::string doc_title(std::string_view source);

// The document source with a header carrying the new title and the old page size, followed by
// the old body.
std::string doc_rename(std::string_view source, std::string_view title);

// A JSON string literal as the document header writes it ("<" and ">" escaped, so the header
// never holds "-->").
std::string json_quote(std::string_view s);

}  // namespace store::detail
