/*
 * Opens a table item as a view and keeps its state: visible order, selection, saving and undo. In
 * set_cell and changed the table is altered, an undo step is pushed, the kept JSON and order memo
 * learn what changed, the record is written, and the visible rows are ordered again. The caches
 * must be told before write, which takes its text from json_. The visible lists hold indices into
 * the table, while undo steps for cells use ids, which survive reordering. A failed write leaves
 * the change in memory with pending set, for a later try.
 */
#include "views/table/table_view.h"

#include <algorithm>

#include "base/tr.h"
#include "doc-core/undo_history.h"
#include "store/ids.h"
#include "store/store.h"
#include "views/table/cells.h"
#include "views/table/row_order.h"

namespace views::table {

namespace {

constexpr size_t kUndoLimit = 100;
constexpr auto kRetryDelay = std::chrono::seconds(2);

// The newest whole-table step of a list, which a new step shares its records with.
const Snapshot* last_whole(const std::vector<UndoStep>& steps) {
  // Searches from the back, as the newest step is the last; cell steps are passed over because
  // they hold no snapshot.
  for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    if (it->kind == UndoStep::Whole) return it->whole.get();
  return nullptr;
}

}  // namespace

model::NewId fresh_ids() {
  return [] { return store::new_id(); };
}

TableView::TableView(Table t, std::string source, bool locked)
    : table(std::move(t)), read_only(locked), locked(locked), source_(std::move(source)) {}

TableRead read_table(store::DataRead data, bool vi) {
  TableRead out;
  // A failed read counts as found. With no table parsed, open_table then locks the view instead of
  // writing a default table over a record that may exist.
  out.found = data.failed || data.text;
  if (data.text)
    out.table = Table::from_json(std::make_shared<const std::string>(std::move(*data.text)), fresh_ids(), vi);
  // Ordering here lets a caller on a worker thread do the sort there too. The memo describes this
  // very table, so the two must travel together.
  if (out.table) out.order = model::order(*out.table, 0, &out.memo);
  return out;
}

std::unique_ptr<View> open_table(std::string_view source, ViewCtx& ctx) {
  return open_table(read_table(ctx.store.read_data(ctx.id), shell::lang_vi()), source, ctx);
}

std::unique_ptr<View> open_table(TableRead read, std::string_view source, ViewCtx& ctx) {
  const bool vi = shell::lang_vi();
  std::unique_ptr<TableView> v;
  if (!read.found) {
    Table t = Table::new_default(fresh_ids(), vi);
    // Without an id there is no record to write, which counts as written, so pending stays false.
    const bool written = ctx.id.empty() || ctx.store.set_data(ctx.id, t.to_json());
    v = std::make_unique<TableView>(std::move(t), std::string(source));
    v->pending = !written;  // tried again with the first call that can write
  } else if (read.table) {
    v = std::make_unique<TableView>(std::move(*read.table), std::string(source));
    // Takes the order that came with the read; returning here skips the refresh(false) below,
    // which would sort again.
    v->refresh(std::move(read.order), std::move(read.memo));
    return v;
  } else {
    // Unreadable: show an empty grid, stay view-only and leave the stored text alone.
    Table empty;
    empty.properties.push_back(Prop::make("name", vi ? "Tên" : "Name", "title"));
    v = std::make_unique<TableView>(std::move(empty), std::string(source), true);
    if (ctx.host)
      ctx.host->status(tr("Không đọc được bảng này; bảng được giữ nguyên và chỉ xem.",
                          "This table can't be read; it is kept as stored and opened view-only."));
  }
  v->refresh(false);
  return v;
}

// For changes of unknown extent: both the kept text and the order memo are dropped, so everything
// is worked out afresh.
void TableView::refresh(bool keep) {
  json_.reset();
  order_memo_.reset();
  reorder(keep);
}

void TableView::refresh(std::vector<size_t> rows, model::OrderMemo memo) {
  json_.reset();
  order_memo_ = std::move(memo);
  order_cache_.reset();
  finish_refresh(false, std::move(rows));
}

// Keeps json_ and order_memo_, so the caller must already have told them what changed.
void TableView::reorder(bool keep) {
  order_cache_.reset();
  finish_refresh(keep, model::order(table, 0, &order_memo_));
}

void TableView::refresh_cell(size_t row, const std::string& pid) {
  // Works on a copy, because finish_refresh still needs the old vis_rows to find the selected
  // record. When the cache can't move the one row, a full ordering replaces the copy.
  std::vector<size_t> rows = vis_rows;
  if (!order_cache_.update(table, row, pid, rows)) rows = model::order(table, 0, &order_memo_);
  finish_refresh(true, std::move(rows));
}

void TableView::rows_changed(const std::vector<char>* same) {
  const bool all = same && same->size() == table.rows.size() &&
                   std::all_of(same->begin(), same->end(), [](char c) { return c != 0; });
  // The memo survives only if every record is flagged unchanged. With flags 1, 0, 1 for three
  // records it is dropped, while json_ still learns which record changed. Missing flags, or a
  // count that differs from the rows, also drop it.
  if (!all) order_memo_.reset();
  if (same) json_.rows_changed(table, *same);
  else json_.reset();
}

// The selection is a pair of visible positions, which mean something else once the lists are
// replaced. So the ids are taken first and looked up again afterwards. The column is followed in
// either case, the record only with keep.
void TableView::finish_refresh(bool keep, std::vector<size_t> rows) {
  std::optional<std::string> row_id, col_id;
  if (sel) {
    auto [r, c] = *sel;
    // The old index is looked up in the table as already changed, which may have fewer rows, hence
    // the second bound.
    if (keep && r < vis_rows.size() && vis_rows[r] < table.rows.size()) row_id = table.rows[vis_rows[r]].id;
    if (c < vis_cols.size() && vis_cols[c] < table.properties.size()) col_id = table.properties[vis_cols[c]].id;
  }
  vis_rows = std::move(rows);
  vis_cols.clear();
  const std::vector<std::string>* hidden = table.views.empty() ? nullptr : &table.views[0].hidden;
  for (size_t i = 0; i < table.properties.size(); ++i) {
    const Prop& p = table.properties[i];
    // A title column stays visible even when the view lists it as hidden.
    if (p.type == "title" || !hidden || std::find(hidden->begin(), hidden->end(), p.id) == hidden->end())
      vis_cols.push_back(i);
  }
  if (sel) {
    auto [r, c] = *sel;
    if (row_id)
      for (size_t i = 0; i < vis_rows.size(); ++i)
        if (table.rows[vis_rows[i]].id == *row_id) {
          r = i;
          break;
        }
    if (col_id)
      for (size_t j = 0; j < vis_cols.size(); ++j)
        if (table.properties[vis_cols[j]].id == *col_id) {
          c = j;
          break;
        }
    // With no rows or columns, size() - 1 would wrap around, so the selection is cleared first.
    // Otherwise a position past the end moves to the last one: row 5 of 3 becomes 2.
    if (vis_rows.empty() || vis_cols.empty()) sel.reset();
    else sel = std::pair{std::min(r, vis_rows.size() - 1), std::min(c, vis_cols.size() - 1)};
  }
  clamp_scroll();
}

void TableView::write(ViewCtx* ctx) {
  if (locked) return;
  if (!ctx) {
    pending = true;
    // The zero time point lets the next retry write without waiting.
    retry_at_ = {};
    return;
  }
  if (ctx->id.empty()) return;
  if (ctx->store.set_data(ctx->id, json_.text(table))) {
    pending = save_failed = false;
    return;
  }
  // The change stays in the view and is written again with the next change or attempt.
  bool first = !save_failed;
  // The flag was copied into first before being set here, so a run of failures shows one message;
  // a successful write clears it.
  pending = save_failed = true;
  // The delay holds back only retry; a new change or flush calls write directly.
  retry_at_ = std::chrono::steady_clock::now() + kRetryDelay;
  if (first && ctx->host) {
    ctx->host->status(std::string(tr("Không lưu được: ", "Couldn't save: ")) + ctx->store.last_error());
  }
}

void TableView::retry(ViewCtx& ctx) {
  if (pending && std::chrono::steady_clock::now() >= retry_at_) write(&ctx);
}

void TableView::push(UndoStep step) { undo::History{undo, redo, kUndoLimit}.push(std::move(step)); }

// The table must already hold the change; before is the state that undo brings back.
void TableView::changed(ViewCtx& ctx, Table before) {
  changed_from(&ctx, snapshot(std::move(before), last_whole(undo)));
}

std::shared_ptr<const Snapshot> TableView::before_change() const { return snapshot_of(table, last_whole(undo)); }

void TableView::reorder_rows(const std::vector<char>* same, bool columns_kept) {
  std::vector<size_t> rows = vis_rows;
  // One record can be moved alone only while the columns and views stand, since a change to those
  // may affect the place of every record.
  if (same && columns_kept && order_cache_.update_rows(table, *same, rows)) finish_refresh(true, std::move(rows));
  else reorder(true);
}

void TableView::changed_from(ViewCtx* ctx, std::shared_ptr<const Snapshot> before, const std::vector<char>* same,
                             bool columns_kept) {
  UndoStep s;
  s.kind = UndoStep::Whole;
  s.whole = std::move(before);
  push(std::move(s));
  // Must come before write, which would otherwise store the text kept from before the change.
  rows_changed(same);
  write(ctx);
  reorder_rows(same, columns_kept);
}

void TableView::set_cell(ViewCtx& ctx, const std::string& row_id, const std::string& prop_id, Json value,
                         std::optional<Prop> col_before) {
  set_cell_to(&ctx, row_id, prop_id, std::move(value), std::move(col_before));
}

void TableView::set_cell_to(ViewCtx* ctx, const std::string& row_id, const std::string& prop_id, Json value,
                            std::optional<Prop> col_before) {
  std::optional<size_t> ri = row_of(row_id);
  // A record that no longer exists is ignored, with no undo step and no write.
  if (!ri) return;
  model::Row& row = table.rows[*ri];
  Json old = row.get(prop_id);
  // JSON equality that tells integers from floats.
  auto same = [](const Json& a, const Json& b) {
    // Plain equality holds 1 and 1.0 to be equal, which would make an edit from one to the other
    // look like no change.
    if (a.is_number() && b.is_number() && a.is_number_float() != b.is_number_float()) return false;
    return a == b;
  };
  // With col_before the step is recorded even for an equal value, because the column itself has
  // changed.
  if (!col_before && same(old, value)) return;
  std::optional<Prop> col_after;
  // The caller has already changed the column, so the table now holds the state that redo must
  // restore.
  if (col_before)
    if (const Prop* p = table.prop(prop_id)) col_after = *p;
  model::set_v(row.v, prop_id, value);
  order_memo_.cells_changed(prop_id);
  json_.row_changed(table, *ri);
  UndoStep s;
  s.kind = UndoStep::Cell;
  s.row_id = row_id;
  s.prop_id = prop_id;
  s.col_before = std::move(col_before);
  s.col_after = std::move(col_after);
  s.old_v = std::move(old);
  s.new_v = std::move(value);
  // Read before the step is moved into the history, where s no longer holds it.
  const bool col_changed = s.col_before.has_value();
  push(std::move(s));
  write(ctx);
  // A changed column may shift any record, so all are ordered again; otherwise only this one can
  // move.
  if (col_changed) reorder(true);
  else refresh_cell(*ri, prop_id);
}

// Leaves json_ and the visible rows to the caller. A column or record that is gone is skipped.
void TableView::apply_cell(const std::string& row_id, const std::string& prop_id, const Json& value,
                           const std::optional<Prop>& col) {
  order_memo_.cells_changed(prop_id);
  if (col)
    if (Prop* p = table.prop(prop_id)) *p = *col;
  if (std::optional<size_t> ri = table.row_idx(row_id)) model::set_v(table.rows[*ri].v, prop_id, value);
}

std::optional<std::pair<std::string, std::string>> TableView::sel_ids() const {
  if (!sel || sel->first >= vis_rows.size() || sel->second >= vis_cols.size()) return std::nullopt;
  return std::pair{table.rows[vis_rows[sel->first]].id, table.properties[vis_cols[sel->second]].id};
}

std::optional<size_t> TableView::row_of(const std::string& row_id) const {
  if (sel && sel->first < vis_rows.size() && table.rows[vis_rows[sel->first]].id == row_id) return vis_rows[sel->first];
  return table.row_idx(row_id);
}

std::optional<std::pair<size_t, size_t>> TableView::visible_cell(const std::string& row_id,
                                                                 const std::string& prop_id) const {
  std::optional<size_t> ri = row_of(row_id), pi = table.prop_idx(prop_id);
  if (!ri || !pi) return std::nullopt;
  // Turns a table index into a visible one: with vis_cols 0, 2, 3, column 2 stands at position 1.
  // A hidden column gives none.
  auto j = std::find(vis_cols.begin(), vis_cols.end(), *pi);
  if (j == vis_cols.end()) return std::nullopt;
  const size_t col = static_cast<size_t>(j - vis_cols.begin());
  if (sel && sel->first < vis_rows.size() && vis_rows[sel->first] == *ri) return std::pair{sel->first, col};
  auto r = std::find(vis_rows.begin(), vis_rows.end(), *ri);
  if (r == vis_rows.end()) return std::nullopt;
  return std::pair{static_cast<size_t>(r - vis_rows.begin()), col};
}

void TableView::undo_redo(ViewCtx& ctx, bool is_undo) {
  // While a cell is being edited, undo puts back the text it opened with and redo does nothing;
  // the table's own history is left alone.
  if (edit) {
    if (is_undo) {
      edit->field = Field::at_end(edit->orig);
    }
    return;
  }
  if (read_only) return;
  drop.reset();
  menu.reset();
  bool step_whole = false;
  std::vector<char> same;  // whole steps: the records the restored table shares with the current one
  bool columns_kept = false;
  // Applies one step and returns the step that reverses it. A whole step is exchanged for the
  // current table, while a cell step holds both old and new values and is returned as it is.
  auto swap = [&](UndoStep step) {
    step_whole = step.kind == UndoStep::Whole;
    if (step_whole) {
      UndoStep current;
      current.kind = UndoStep::Whole;
      current.whole = swap_in(table, *step.whole, &same);
      columns_kept = table.properties == current.whole->properties && table.views == current.whole->views;
      rows_changed(&same);
      return current;
    }
    const std::optional<Prop>& col = is_undo ? step.col_before : step.col_after;
    apply_cell(step.row_id, step.prop_id, is_undo ? step.old_v : step.new_v, col);
    std::optional<size_t> ri = table.row_idx(step.row_id), pi = table.prop_idx(step.prop_id);
    if (ri) json_.row_changed(table, *ri);
    else json_.reset();
    if (ri && pi) {
      // A restored column calls for a full ordering; otherwise the cache tries to move the single
      // row within vis_rows. The selection then goes to the changed cell if it is visible.
      if (col || !order_cache_.update(table, *ri, step.prop_id, vis_rows)) reorder(true);
      auto r = std::find(vis_rows.begin(), vis_rows.end(), *ri);
      auto c = std::find(vis_cols.begin(), vis_cols.end(), *pi);
      if (r != vis_rows.end() && c != vis_cols.end())
        sel = std::pair{static_cast<size_t>(r - vis_rows.begin()), static_cast<size_t>(c - vis_cols.begin())};
    } else {
      reorder(true);
    }
    return step;
  };
  undo::History history{undo, redo, kUndoLimit};
  if (!(is_undo ? history.undo(swap) : history.redo(swap))) return;
  write(&ctx);
  // A whole step has only noted its flags so far, so its rows are ordered here, after the write. A
  // cell step has already settled vis_rows and needs just the columns, selection and scroll
  // repaired.
  if (step_whole) reorder_rows(&same, columns_kept);
  else finish_refresh(true, vis_rows);
  reveal();
}

bool TableView::command(ViewCtx& ctx, std::string_view name) {
  if (name == "undo" || name == "redo") {
    undo_redo(ctx, name == "undo");
    return true;
  }
  if (name == "cut" || name == "copy" || name == "paste" || name == "pastePlain" || name == "selectAll") {
    clip_command(ctx, name);
    return true;
  }
  return false;
}

std::string TableView::status() const {
  std::string s = " — " + std::to_string(table.rows.size()) + " " + std::string(tr("dòng", "rows"));
  if (locked) s += " · " + std::string(tr("Không đọc được bảng", "Couldn't read the table"));
  else if (save_failed) s += " · " + std::string(tr("Không lưu được", "Couldn't save"));
  return s;
}

void TableView::flush(ViewCtx& ctx) {
  // Text that commit refuses is dropped here, so no editor is left open by it.
  if (edit && !commit(ctx)) {
    edit.reset();
    caret_box.reset();
    edit_box.reset();
  }
  drop.reset();
  menu.reset();
  // Writes at once, whatever time retry_at_ holds.
  if (pending) write(&ctx);
}

void TableView::set_read_only(bool flag) {
  // The open editor keeps what was typed: it is committed (and written at the next call that can
  // write), and dropped only when its text is refused.
  if ((flag || locked) && edit && !commit_to(nullptr)) edit.reset();
  // A locked view stays view-only even when asked to become writable.
  read_only = flag || locked;
  if (!read_only) return;
  edit.reset();
  caret_box.reset();
  edit_box.reset();
  selecting = false;
  drop.reset();
  menu.reset();
  sizing.reset();
}

void TableView::set_focused(bool focused) {
  if (!focused) menu.reset();
}

bool TableView::composing() const { return (edit && edit->field.preedit) || (drop && drop->search.preedit); }

std::optional<CaretView> TableView::caret_view(ViewCtx&) {
  // The caret box alone is not enough: without an open editor or drop-down it is ignored.
  if ((!edit && !drop) || !caret_box) return std::nullopt;
  return CaretView{caret_box->x, caret_box->y, caret_box->h};
}

}  // namespace views::table
