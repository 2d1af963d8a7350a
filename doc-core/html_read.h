#pragma once
// HTML to the document model: the stored source text of a document back into a `model::Doc`, and
// any HTML fragment (paste, imported files) into blocks. Forgiving: what cannot be mapped becomes
// plain text, a line break or nothing; it never fails.
#include <optional>
#include <string_view>
#include <vector>

#include "doc-core/html_tree.h"
#include "doc-core/model.h"

namespace html {

// Block walk: containers are entered while the depth is at most this.
inline constexpr int kMaxBlockDepth = 47;
// Inline elements are interpreted while the inline depth is at most this.
inline constexpr int kMaxInlineDepth = 48;

using NodeRefs = std::vector<const Node*>;

// Title, page size and blocks of a stored source text.
model::Doc parse_source(std::string_view text);
// The blocks of an HTML fragment; never empty.
std::vector<model::Block> parse_body(std::string_view text);
// The same for a tree already parsed.
std::vector<model::Block> blocks_of(const El& root);
// Sets `doc`'s title and page size from a source text's header comment and gives the body after
// it (the whole text when there is no header).
std::string_view split_source(std::string_view source, model::Doc& doc);

// Appends the blocks for a sequence of sibling nodes.
void blocks_into(const Nodes& nodes, int depth, std::vector<model::Block>& out);
// Appends the paragraphs of one "ul" or "ol" element and its nested lists.
void list_into(const El& list, int level, bool check, std::vector<model::Block>& out);
// One paragraph of the given type from inline nodes.
model::Para para_from(model::PType ptype, const NodeRefs& nodes, const model::Marks& marks, bool pre);
model::Para para_from(model::PType ptype, const Nodes& nodes, const model::Marks& marks, bool pre);
// Appends the runs for a sequence of nodes (`inline` in the format's terms; the name is a keyword).
void inline_runs(const Nodes& nodes, const model::Marks& marks, int depth, bool pre, std::vector<model::Run>& out);
// A table block from a "table" element, or none when it has no row with cells.
std::optional<model::Block> table_from(const El& table);
// Whether the node is a block element or holds one.
bool has_block(const Node& node);

}  // namespace html
