#pragma once
// Pasting a fragment (a list of blocks) and inserting one block (rule, page break, table).
#include <vector>

#include "doc-core/model.h"

namespace edit {

// Pastes the blocks at the position; returns the caret after the pasted content.
model::Pos insert_fragment(model::Doc& doc, model::Pos pos, const std::vector<model::Block>& fragment);
// Inserts the block at the caret (never inside a table cell); returns the caret after it.
model::Pos insert_block(model::Doc& doc, model::Pos pos, model::Block block);

}  // namespace edit
