// The cell editor and the keyboard: opening and committing the editor, clearing a cell, and the
// keys and text of the menu, the drop-down, the editor and the grid.
#include <algorithm>
#include <cmath>

#include "base/text_keys.h"
#include "views/table/cells.h"
#include "views/table/table_view.h"
#include "views/table/utf8.h"

namespace views::table {

namespace {

// Rebuilds the text with runs of white space turned into single spaces and none at either end, so
// "  a \t b " gives "a b". A space is added only after a non-space character, which drops the
// leading ones; at most one can then trail.
std::string join_words(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    size_t len;
    int32_t cp = model::utf8::decode(s, i, len);
    std::string_view ch = s.substr(i, len);
    i += len;
    if (::utf8::is_space(static_cast<char32_t>(cp))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += ch;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

// `typed` is none when the current value is to be edited, and holds the text that started the edit
// otherwise; that text replaces the value shown. An empty string still counts as typed.
void TableView::begin_edit(ViewCtx& ctx, std::optional<std::string> typed) {
  if (read_only) return;
  auto ids = sel_ids();
  if (!ids) return;
  const Prop* col = table.prop(ids->second);
  if (!col || !col->editable()) return;
  if (col->type == "select" || col->type == "multi") {
    // The typed text goes into the search field, so it filters the options instead of becoming the
    // cell's value.
    Drop d;
    d.search = Field::at_end(typed.value_or(""));
    d.row_id = ids->first;
    d.prop_id = ids->second;
    drop = std::move(d);
  } else if (col->type == "checkbox") {
    // Typed text must not flip a checkbox; an opening without text does.
    if (!typed) toggle(ctx);
  } else {
    // `sel` counts visible rows, and `vis_rows` turns that into an index in `table.rows`.
    const model::Row& row = table.rows[vis_rows[sel->first]];
    std::string now = model::edit_text(*col, row.get(col->id));
    Edit e;
    e.field = Field::at_end(typed ? *typed : now);
    e.orig = std::move(now);
    e.target = Target{Target::Cell, ids->first, ids->second};
    edit = std::move(e);
  }
  reveal();
}

bool TableView::commit(ViewCtx& ctx) { return commit_to(&ctx); }

// Returns false only when a date or number cannot be read; the editor is then open again. With no
// editor open, or a column that has gone, there is nothing to write and the result is true.
bool TableView::commit_to(ViewCtx* ctx) {
  if (!edit) return true;
  // The editor is taken out and closed before anything is written, so the change below runs with
  // no edit in progress.
  Edit e = std::move(*edit);
  edit.reset();
  caret_box.reset();
  edit_box.reset();
  if (e.target.kind == Target::Header) {
    // An empty or unchanged name closes the editor without recording a change.
    std::string name(model::utf8::first_chars(join_words(e.field.text), 100));
    Prop* p = table.prop(e.target.prop_id);
    if (p && !name.empty() && name != p->name) {
      auto before = before_change();
      table.prop(e.target.prop_id)->name = name;
      changed_from(ctx, std::move(before));
    }
    return true;
  }
  Prop* col = table.prop(e.target.prop_id);
  if (!col) return true;
  // `t` points into `e.field.text`, so `e` must stay in place until the value has been parsed.
  std::string_view t = model::utf8::trim(e.field.text);
  Json value;
  bool refused = false;
  if (col->type == "date" && !t.empty()) {
    if (auto d = model::parse_date(t)) value = *d;
    else refused = true;
  } else if (col->type == "number" && !t.empty()) {
    if (auto n = model::parse_number(t)) value = model::num_val(*n);
    else refused = true;
  } else {
    // Empty date and number texts come here too, so emptying such a cell is not refused.
    value = model::parse_val(*col, t, fresh_ids());
  }
  // The same text goes back into the editor, marked invalid, and the table is untouched. False
  // also keeps `key_edit` from moving the selection away.
  if (refused) {
    e.invalid = true;
    edit = std::move(e);
    return false;
  }
  set_cell_to(ctx, e.target.row_id, e.target.prop_id, std::move(value), std::nullopt);
  return true;
}

// Does not look at `read_only` itself; `key_grid` tests it before calling. A checkbox is cleared
// to false, other columns to null.
void TableView::clear_cell(ViewCtx& ctx) {
  auto ids = sel_ids();
  if (!ids) return;
  const Prop* col = table.prop(ids->second);
  if (!col || !col->editable()) return;
  set_cell(ctx, ids->first, ids->second, col->type == "checkbox" ? Json(false) : Json(), std::nullopt);
}

// Offers the key to one receiver, in this order: menu, drop-down or editor, grid selection. False
// means the key was not used here.
bool TableView::key(ViewCtx& ctx, std::string_view name, Mods m) {
  retry(ctx);
  if (menu) return key_menu(ctx, name);
  if (drop || edit) {
    // Text is being edited: the Linux editing keys become the keys of the field.
    text_keys::EditorKey k = text_keys::translate(name, m, ctx.control);
    if (!k.command.empty()) return command(ctx, k.command);
    // In one line, the start and the end of the text are the line's ends.
    if (k.mods.command && (k.name == "ArrowUp" || k.name == "ArrowDown")) {
      k.name = k.name == "ArrowUp" ? "Home" : "End";
      k.mods.command = false;
    }
    return drop ? key_drop(ctx, k.name, k.mods) : key_edit(ctx, k.name, k.mods);
  }
  if (sel) return key_grid(ctx, name, m);
  // With nothing selected, the first such key selects the top left cell rather than moving. An
  // empty grid has no cell to select and leaves the key unused.
  if (name == "Tab" || name == "ArrowUp" || name == "ArrowDown" || name == "ArrowLeft" || name == "ArrowRight") {
    if (vis_rows.empty() || vis_cols.empty()) return false;
    sel = std::pair<size_t, size_t>{0, 0};
    reveal();
    return true;
  }
  return false;
}

// Returns true even for keys it ignores, so none reaches the grid while a menu is open.
bool TableView::key_menu(ViewCtx& ctx, std::string_view name) {
  const size_t n = menu->entries.size();
  if (name == "Escape") {
    menu.reset();
  } else if (name == "ArrowUp" && n > 0) {
    // Adding n before subtracting keeps the unsigned index from going below zero: with 3 entries,
    // up from 0 gives (0 + 3 - 1) % 3 = 2. The test for n > 0 prevents a division by zero.
    menu->hot = menu->hot ? (*menu->hot + n - 1) % n : n - 1;
  } else if (name == "ArrowDown" && n > 0) {
    menu->hot = menu->hot ? (*menu->hot + 1) % n : 0;
  } else if ((name == " " || name == "Enter") && menu->hot && *menu->hot < n) {
    // The action is copied because resetting the menu destroys its entries. The menu closes first,
    // since the action may open another one.
    Act a = menu->entries[*menu->hot].action;
    menu.reset();
    act(ctx, a);
  }
  return true;
}

bool TableView::key_drop(ViewCtx& ctx, std::string_view name, Mods m) {
  std::vector<DItem> items = drop_items();
  const size_t n = items.size();
  if (name == "Tab" || name == "Enter") {
    if (n == 0) {
      drop.reset();
    } else {
      DItem it = items[std::min(drop->hot, n - 1)];
      // Enter takes the highlighted entry; Tab does so only after something was typed, so tabbing
      // through a cell leaves its value alone. For a multi column `drop_choose` keeps the list
      // open, hence the reset for Tab below.
      if (!model::utf8::trim(drop->search.text).empty() || name == "Enter") drop_choose(ctx, it);
      else drop.reset();
    }
    if (name == "Tab") {
      drop.reset();
      move_sel(0, m.shift ? -1 : 1, true);
    }
    return true;
  }
  if (name == "Escape") {
    drop.reset();
    return true;
  }
  if (name == "ArrowUp" || name == "ArrowDown") {
    if (n == 0) return true;
    // The highlight wraps at both ends, and the window of 8 entries follows it: moving to 8 with
    // `top` at 0 sets `top` to 1, showing 1 to 8.
    drop->hot = name == "ArrowUp" ? (drop->hot + n - 1) % n : (drop->hot + 1) % n;
    if (drop->hot < drop->top) drop->top = drop->hot;
    else if (drop->hot >= drop->top + 8) drop->top = drop->hot - 7;
    return true;
  }
  const text_keys::EditorKey k = text_keys::translate(name, m, ctx.control);
  if (!k.command.empty()) return command(ctx, k.command);
  if (!drop->search.key(k.name, k.mods)) return false;
  // The search text may have changed and with it the list, so the old highlight could point at
  // another entry.
  drop->hot = drop->top = 0;
  return true;
}

bool TableView::key_edit(ViewCtx& ctx, std::string_view name, Mods m) {
  // Read now because a successful commit destroys `edit`.
  const bool cell = edit->target.kind == Target::Cell;
  if (name == "Tab") {
    // A refused value keeps the editor open and the selection in place. A column name has no
    // neighbouring cell to step to, so it is just committed.
    if (commit(ctx) && cell) move_sel(0, m.shift ? -1 : 1, true);
    return true;
  }
  if (name == "Enter") {
    commit(ctx);
    return true;
  }
  if (name == "Escape") {
    // Drops the typed text without writing anything.
    edit.reset();
    caret_box.reset();
    return true;
  }
  // In a cell these commit and step one row; in a column name they go on to the field.
  if (cell && (name == "ArrowUp" || name == "ArrowDown")) {
    if (commit(ctx)) move_sel(name == "ArrowUp" ? -1 : 1, 0, false);
    return true;
  }
  // The refusal mark lasts until the next key that reaches the text.
  edit->invalid = false;
  // The field edits text: the Linux text-editing keys become its own.
  const text_keys::EditorKey k = text_keys::translate(name, m, ctx.control);
  if (!k.command.empty()) return command(ctx, k.command);
  return edit->field.key(k.name, k.mods);
}

bool TableView::key_grid(ViewCtx& ctx, std::string_view name, Mods m) {
  // Signed counts, because the moves below negate them.
  const long rows = static_cast<long>(vis_rows.size()), cols = static_cast<long>(vis_cols.size());
  // A page is one row less than the whole rows that fit, so one row stays in sight as a reference:
  // room for 10.4 rows gives 9. It is at least 1, so the keys still move in a very low view.
  const long page = std::max(static_cast<long>(std::floor(rows_h() / kRowH)) - 1, 1L);
  if (name == " ") {
    auto ids = sel_ids();
    const Prop* col = ids ? table.prop(ids->second) : nullptr;
    if (col && col->type == "checkbox" && !read_only) {
      toggle(ctx);
      return true;
    }
    // Left unused, so the space can still arrive as text.
    return false;
  }
  if (name == "Tab") move_sel(0, m.shift ? -1 : 1, true);
  else if (name == "Enter") begin_edit(ctx, std::nullopt);
  else if (name == "Escape") sel.reset();
  else if (name == "Delete" || name == "Backspace") {
    if (read_only) return false;
    clear_cell(ctx);
  } else if (name == "Home") move_sel(m.command ? -rows : 0, -cols, false);
  else if (name == "End") move_sel(m.command ? rows : 0, cols, false);
  else if (name == "PageUp") move_sel(-page, 0, false);
  else if (name == "PageDown") move_sel(page, 0, false);
  else if (name == "ArrowUp") move_sel(m.command ? -rows : -1, 0, false);
  else if (name == "ArrowDown") move_sel(m.command ? rows : 1, 0, false);
  else if (name == "ArrowLeft") move_sel(0, m.command ? -cols : -1, false);
  else if (name == "ArrowRight") move_sel(0, m.command ? cols : 1, false);
  else return false;
  return true;
}

// Goes to the drop-down's search, the open editor or, with just a selection, a new edit whose text
// replaces the old value.
void TableView::type_text(ViewCtx& ctx, std::string_view text) {
  retry(ctx);
  if (read_only || text.empty() || menu) return;
  if (drop) {
    drop->search.insert(text);
    drop->hot = drop->top = 0;
  } else if (edit) {
    edit->field.insert(text);
    edit->invalid = false;
  } else if (sel) {
    begin_edit(ctx, std::string(text));
  }
}

// Shows text still being composed by an input method. Empty text does not open an editor by
// itself.
void TableView::compose_update(ViewCtx& ctx, std::string_view text) {
  if (read_only || menu) return;
  if (!drop && !edit) {
    if (text.empty() || !sel) return;
    // The empty string, unlike none, hides the old value and keeps a checkbox from being toggled.
    begin_edit(ctx, std::string());
  }
  // `begin_edit` may have opened nothing, as for a checkbox or a column that is not editable.
  Field* f = drop ? &drop->search : edit ? &edit->field : nullptr;
  if (!f) return;
  f->compose(text);
}

void TableView::compose_end(ViewCtx& ctx, std::string_view text) {
  if (drop) {
    drop->search.compose_end(text);
    drop->hot = 0;
  } else if (edit) {
    edit->field.compose_end(text);
  } else {
    // With no field open the finished text is treated as typed, which also applies the read-only
    // and menu checks.
    type_text(ctx, text);
  }
}

}  // namespace views::table
