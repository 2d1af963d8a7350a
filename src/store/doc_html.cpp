/*
 * Titles are read and changed through the document parser, so a rename writes the whole source
 * anew from the parsed document instead of patching the title in place.
 */
#include "store/doc_html.h"

#include "doc-core/html_read.h"
#include "doc-core/html_tree.h"
#include "doc-core/html_write.h"

namespace store::detail {

std::string decode_refs(std::string_view s) { return html::decode(s); }

std::string doc_title(std::string_view source) { return html::parse_source(source).title; }

std::string doc_rename(std::string_view source, std::string_view title) {
  model::Doc doc = html::parse_source(source);
  doc.title = std::string(title);
  return html::to_source(doc);
}

}  // namespace store::detail
