#pragma once
// JSON text read straight into the table document's values, without a tree of the whole text:
// the top-level members are read as values and the records one at a time. The reader takes only
// plain well-formed text and gives up on anything else (a byte order mark, a repeated key,
// surrogate escapes that do not pair, numbers out of range, invalid UTF-8, any error); the caller
// then reads the text through the JSON library, so both ways agree on every text.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "views/table/table_doc.h"

namespace views::table::model {

// One element of "rows" as read: when it is an object, its text "id" and "body", its number
// "position", its other members (without "id", "body" and "position" of other kinds), and the
// text of "v" and "values", with whether that text is exactly what the writer gives for the value
// it reads as (then the record can keep it as its cells).
struct RecordText {
  bool object = false;
  bool has_id = false;
  std::string id, body;
  std::optional<double> position;
  JsonMap members;
  struct Cells {
    bool present = false;
    bool canonical = false;
    std::string_view text;  // inside the document
  } v, values;
};

// Reads a document whose top level is an object: every member but "rows" into `top`; the
// elements of a "rows" array are handed to `row` with their index as they are read. False when
// the reader gives up (the text may still be valid JSON).
bool read_document(std::string_view text, JsonMap& top, const std::function<void(RecordText&&, std::size_t)>& row);

// The same read with the records in runs on threads of their own: the text is cut into up to
// `runs` pieces where a record of the form the writer gives starts, read by up to `threads`
// threads (this one among them; the first piece, this thread's, is a thread's share of the text,
// the others are taken in turn by whichever thread is free), and each run must end exactly where
// the next one starts, so that
// every record is read as the one-thread reader reads it. `row` gets each element with its run and
// its index within that run: the runs call it at the same time, each in its own order. `counts`
// gets the number of elements of each run. False when the reader gives up or a cut is not between
// records (text that is not the writer's own); the caller then reads the text by read_document,
// which has the last word.
using RunRow = std::function<void(RecordText&&, std::size_t run, std::size_t index)>;
bool read_document_runs(std::string_view text, JsonMap& top, std::size_t runs, std::size_t threads, const RunRow& row,
                        std::vector<std::size_t>& counts);

// Reads text that holds one JSON value, by the same rules.
bool read_value(std::string_view text, Json& out);

}  // namespace views::table::model
