#pragma once
// Editing operations on a document: text, fragments and blocks, formatting, tables.
// Every operation clamps the positions it receives and returns where the caret lands; none records
// undo or touches a selection. An operation that needs a paragraph and finds a document without
// any slot first appends an empty paragraph, so nothing fails on such a document.
#include "doc-core/edit_format.h"
#include "doc-core/edit_fragment.h"
#include "doc-core/edit_segment.h"
#include "doc-core/edit_table.h"
#include "doc-core/edit_text.h"
