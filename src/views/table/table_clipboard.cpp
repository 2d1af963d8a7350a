// Copy, cut and paste of cells as plain text; a tab-separated block pastes over the grid.
#include <cmath>

#include "platform/clipboard.h"
#include "views/table/cells.h"
#include "views/table/table_view.h"

namespace views::table {

namespace {

void clip_set(ViewCtx& ctx, const std::string& text) {
  if (ctx.clipboard) ctx.clipboard->set(std::nullopt, text);
}

// Lines of tab-separated cells; "\r\n" counts as "\n" and line feeds at the end are dropped.
std::vector<std::vector<std::string>> read_block(std::string_view text) {
  // A carriage return goes only when a line feed follows it; a lone one stays in the cell's text.
  std::string t;
  t.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) t += text[i];
  while (!t.empty() && t.back() == '\n') t.pop_back();
  // Starting with one line of one empty cell keeps back().back() valid and makes empty text a 1 by
  // 1 block. "a\tb\n\nc" gives {a, b}, {""}, {c}: a blank line inside the text still takes a
  // record.
  std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
  for (char c : t) {
    if (c == '\n') lines.emplace_back(1);
    else if (c == '\t') lines.back().emplace_back();
    else lines.back().back() += c;
  }
  return lines;
}

}  // namespace

void TableView::clip_command(ViewCtx& ctx, std::string_view name) {
  if (name == "selectAll") {
    if (edit) edit->field.select_all();
    else if (drop) drop->search.select_all();
    return;
  }
  if (name == "copy" || name == "cut") {
    if (edit) {
      Field& f = edit->field;
      // With nothing selected the clipboard keeps what it held.
      if (f.caret == f.anchor) return;
      clip_set(ctx, f.text.substr(f.lo(), f.hi() - f.lo()));
      if (name == "cut") f.insert("");
      return;
    }
    if (drop) return;
    auto ids = sel_ids();
    if (!ids) return;
    const Prop* col = table.prop(ids->second);
    std::optional<size_t> ri = row_of(ids->first);
    if (!col || !ri) return;
    clip_set(ctx, model::edit_text(*col, table.rows[*ri].get(col->id)));
    // In a read-only view a cut still copies; it only leaves the cell as it is.
    if (name == "cut" && !read_only) clear_cell(ctx);
    return;
  }
  // "paste" and "pastePlain"
  if (read_only || !ctx.clipboard) return;
  std::optional<std::string> text = ctx.clipboard->text();
  if (!text) return;
  if (drop) drop->search.insert(*text);
  else if (edit) edit->field.insert(*text);
  else paste_cells(ctx, *text);
}

void TableView::paste_cells(ViewCtx& ctx, std::string_view text) {
  if (!sel) return;
  const auto [r0, c0] = *sel;
  std::vector<std::vector<std::string>> block = read_block(text);
  // A single cell goes through set_cell; a larger block is written straight into the records and
  // reported once through changed_from.
  const model::NewId ids = fresh_ids();
  if (block.size() == 1 && block[0].size() == 1) {
    auto sid = sel_ids();
    if (!sid) return;
    Prop* col = table.prop(sid->second);
    if (!col || !col->editable()) return;
    // parse_val may change the column itself, so the earlier column is kept and passed on only
    // when the two differ.
    Prop copy = *col;
    Json value = model::parse_val(*col, block[0][0], ids);
    std::optional<Prop> before;
    if (!(*col == copy)) before = std::move(copy);
    set_cell(ctx, sid->first, sid->second, std::move(value), std::move(before));
    return;
  }
  // Has to be taken before the first edit, since changed_from gets it as the earlier state.
  auto before = before_change();
  const std::vector<Prop> cols_before = table.properties;
  // Target records by index: appending new ones leaves the others where they are.
  std::vector<size_t> targets(vis_rows.begin() + static_cast<long>(r0), vis_rows.end());
  // With 5 visible records, r0 = 3 and a block of 4 lines, records 3 and 4 are written over and
  // two are appended.
  if (targets.size() > block.size()) targets.resize(block.size());
  std::vector<char> same(table.rows.size(), 1);  // the records the paste leaves alone
  for (size_t i : targets) same[i] = 0;
  double pos = next_position(table);
  while (targets.size() < block.size()) {
    model::Row row;
    row.id = ids();
    row.position = pos++;
    targets.push_back(table.rows.size());
    table.rows.push_back(std::move(row));
  }
  for (size_t i = 0; i < block.size(); ++i) {
    model::Row& row = table.rows[targets[i]];
    // Cells past the last visible column are dropped. A column that can't be edited still uses up
    // its cell, so the cells after it stay under their own columns.
    for (size_t j = 0; j < block[i].size() && c0 + j < vis_cols.size(); ++j) {
      Prop& col = table.properties[vis_cols[c0 + j]];
      if (!col.editable()) continue;
      model::set_v(row.v, col.id, model::parse_val(col, block[i][j], ids));
    }
  }
  changed_from(&ctx, std::move(before), &same, table.properties == cols_before);
}

}  // namespace views::table
