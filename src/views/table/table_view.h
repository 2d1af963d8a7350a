#pragma once
// The editor of a database table item: a grid of the first saved view with a one-line cell
// editor, an option drop-down, pop-up menus, column sizing, clipboard and undo. Every change is
// written at once into the item's data record.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/store.h"
#include "views/table/field.h"
#include "views/table/json_cache.h"
#include "views/table/order_cache.h"
#include "views/table/table_doc.h"
#include "views/table/undo_step.h"
#include "views/view.h"

namespace views::table {

using model::Json;
using model::Prop;
using model::Table;

// What the open editor writes to: one cell, or the name of a column.
struct Target {
  enum Kind : uint8_t { Cell, Header } kind = Cell;
  std::string row_id;  // empty for a header
  std::string prop_id;
};

struct Edit {
  Field field;
  std::string orig;  // the text the editor opened with
  Target target;
  float scroll = 0;      // horizontal scroll of the text inside the box
  bool invalid = false;  // the last commit refused the text
};

// What a menu entry or a tool-bar chip does.
struct Act {
  enum Kind : uint8_t {
    Noop,
    Rename,
    TypeMenu,
    SetType,
    SortBy,
    Hide,
    DeleteCol,
    AddCol,
    DupRow,
    DeleteRow,
    ClearSort,
    ShowHidden
  } kind = Noop;
  std::string id;     // column or row id
  std::string type;   // column type of SetType and AddCol
  bool desc = false;  // SortBy
  static Act of(Kind k, std::string id = {}, std::string type = {}, bool desc = false) {
    return Act{k, std::move(id), std::move(type), desc};
  }
  bool operator==(const Act&) const = default;
};

struct Item {
  std::string label;
  Act action;
  bool danger = false;
  bool mark = false;
};

struct Menu {
  std::optional<size_t> hot;
  std::vector<Item> entries;
  float x = 0, y = 0;
};

// The option drop-down of a select or multi-select cell.
struct Drop {
  Field search;
  std::string row_id, prop_id;
  size_t hot = 0, top = 0;
};

// An entry of the drop-down list.
struct DItem {
  enum Kind : uint8_t { Clear, Choose, Create } kind = Clear;
  size_t opt = 0;    // Choose: option index
  std::string name;  // Create
  static DItem of(Kind k, size_t opt = 0, std::string name = {}) { return DItem{k, opt, std::move(name)}; }
  bool operator==(const DItem&) const = default;
};

// What a point of the view is over.
struct Spot {
  enum Kind : uint8_t { Nothing, Chip, ColEdge, Head, NewCol, RowHead, GridCell, NewRow } kind = Nothing;
  Act act;
  size_t row = 0, col = 0;  // visible indices
};

struct Chip {
  float x = 0, y = 0, w = 0, h = 0;
  Act act;
};

struct EditBox {
  float x = 0, y = 0, w = 0, h = 0, text_x = 0;
};

struct CaretBox {
  float x = 0, y = 0, h = 0;
};

struct Sizing {
  size_t prop = 0;
  float start_x = 0, start_w = 0;
  std::shared_ptr<const Snapshot> copy;  // the table at the press
};

// Grid geometry shared by the pointer, the keys and painting.
inline constexpr float kBarH = 48, kHeadBottom = 82, kRowH = 34, kGutter = 44, kMenuW = 232, kEntryH = 30;

struct TablePalette;

class TableView final : public View {
 public:
  // `locked`: the stored table could not be read; the view shows `t`, stays view-only and never
  // writes, so the stored text is kept as it is.
  TableView(Table t, std::string source, bool locked = false);

  // View.
  void paint(ViewCtx& ctx, render::Canvas& p, bool caret) override;
  void resize(float w, float h) override;
  bool key(ViewCtx& ctx, std::string_view name, Mods mods) override;
  void type_text(ViewCtx& ctx, std::string_view text) override;
  void compose_update(ViewCtx& ctx, std::string_view text) override;
  void compose_end(ViewCtx& ctx, std::string_view text) override;
  bool composing() const override;
  void pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) override;
  void pointer_move(ViewCtx& ctx, float x, float y) override;
  void pointer_up(ViewCtx& ctx, float x, float y) override;
  bool dragging() const override { return sizing.has_value() || selecting; }
  Cursor hover(ViewCtx& ctx, float x, float y) override;
  void scroll_by(float dx, float dy) override;
  std::string source() const override { return source_; }
  void set_focused(bool focused) override;
  void set_read_only(bool read_only) override;
  std::optional<CaretView> caret_view(ViewCtx& ctx) override;
  bool command(ViewCtx& ctx, std::string_view name) override;
  std::string status() const override;
  void flush(ViewCtx& ctx) override;

  // State and saving.
  void refresh(bool keep);
  // refresh(false) with the order of the first view's records already worked out into `memo`
  // for this table.
  void refresh(std::vector<size_t> rows, model::OrderMemo memo);
  // The refresh after one cell of record `row` under column `pid` changed, the column unchanged.
  void refresh_cell(size_t row, const std::string& pid);
  void changed(ViewCtx& ctx, Table before);
  void push(UndoStep step);
  void set_cell(ViewCtx& ctx, const std::string& row_id, const std::string& prop_id, Json value,
                std::optional<Prop> col_before);
  void apply_cell(const std::string& row_id, const std::string& prop_id, const Json& value,
                  const std::optional<Prop>& col);
  std::optional<std::pair<std::string, std::string>> sel_ids() const;
  // The record with the id as an index into the rows, and where a record and a column stand among
  // the visible ones; the selected cell is tried first, so that painting the open editor or
  // drop-down costs the same for any number of records.
  std::optional<size_t> row_of(const std::string& row_id) const;
  std::optional<std::pair<size_t, size_t>> visible_cell(const std::string& row_id, const std::string& prop_id) const;
  void undo_redo(ViewCtx& ctx, bool undo);

  // Editing.
  void begin_edit(ViewCtx& ctx, std::optional<std::string> typed);
  bool commit(ViewCtx& ctx);
  void clear_cell(ViewCtx& ctx);

  // Clipboard.
  void paste_cells(ViewCtx& ctx, std::string_view text);

  // Geometry and pointer.
  float col_w(size_t j) const;
  std::pair<float, float> col_x(size_t j) const;
  std::optional<size_t> col_at(float x) const;
  Spot hit(float x, float y) const;
  void reveal();
  void move_sel(long dr, long dc, bool wrap);
  void toggle(ViewCtx& ctx);
  std::optional<size_t> add_row(ViewCtx& ctx);
  void clamp_scroll();
  float content_w() const;
  float content_h() const;
  float rows_h() const;

  // Menus and the drop-down.
  static Item item(std::string label, Act a);
  void header_menu(size_t j);
  void types_menu(const std::optional<std::string>& col, float ax, float ay);
  void open_menu(std::vector<Item> entries, float ax, float ay);
  void act(ViewCtx& ctx, const Act& a);
  std::vector<DItem> drop_items() const;
  std::optional<paint::Rect> drop_rect() const;
  // Outside: none; inside without an entry: a null entry; else the entry.
  std::optional<std::optional<DItem>> drop_hit(float x, float y) const;
  void drop_choose(ViewCtx& ctx, const DItem& entry);

  // Painting.
  void paint_field(render::Canvas& p, Fonts& fonts, const TablePalette& pal, bool caret, float x, float y, float w);

  Table table;
  std::vector<size_t> vis_rows;
  std::vector<size_t> vis_cols;
  std::optional<std::pair<size_t, size_t>> sel;
  std::optional<size_t> hover_row;
  std::optional<Edit> edit;
  std::optional<Drop> drop;
  std::optional<Menu> menu;
  std::vector<UndoStep> undo;
  std::vector<UndoStep> redo;
  std::vector<Chip> bar;
  std::optional<CaretBox> caret_box;
  std::optional<EditBox> edit_box;
  std::optional<Sizing> sizing;
  bool selecting = false;
  float view_w = 0, view_h = 0;
  float scroll_x = 0, scroll_y = 0;
  bool read_only = false;
  const bool locked;
  bool pending = false;      // the table holds changes the data record lacks
  bool save_failed = false;  // the last write failed (shown once, tried again later)

 private:
  // Writing goes through a context; without one (entering view-only mode commits the open editor)
  // the table is written at the next call that brings one.
  void write(ViewCtx* ctx);
  void retry(ViewCtx& ctx);
  // The table as it is now, for the undo step of a change about to be made; it shares the records
  // that the newest whole-table step already holds.
  std::shared_ptr<const Snapshot> before_change() const;
  // `same`: as JsonCache::rows_changed, when the caller knows which records it left alone;
  // `columns_kept`: the columns and views are as they were, so only those records move.
  void changed_from(ViewCtx* ctx, std::shared_ptr<const Snapshot> before, const std::vector<char>* same = nullptr,
                    bool columns_kept = false);
  // Puts the changed records of `same` where they now belong, or orders every record afresh.
  void reorder_rows(const std::vector<char>* same, bool columns_kept);
  // The records changed as `same` tells (as for JsonCache::rows_changed; none: any may have): the
  // kept text and what the order kept learn of it.
  void rows_changed(const std::vector<char>* same);
  void set_cell_to(ViewCtx* ctx, const std::string& row_id, const std::string& prop_id, Json value,
                   std::optional<Prop> col_before);
  bool commit_to(ViewCtx* ctx);
  void paint_grid(ViewCtx& ctx, render::Canvas& p, const TablePalette& pal, bool caret);
  void paint_drop(ViewCtx& ctx, render::Canvas& p, const TablePalette& pal, bool caret);
  void paint_menu(ViewCtx& ctx, render::Canvas& p, const TablePalette& pal);
  bool key_menu(ViewCtx& ctx, std::string_view name);
  bool key_drop(ViewCtx& ctx, std::string_view name, Mods m);
  bool key_edit(ViewCtx& ctx, std::string_view name, Mods m);
  bool key_grid(ViewCtx& ctx, std::string_view name, Mods m);
  void clip_command(ViewCtx& ctx, std::string_view name);

  // Orders the rows afresh after a change whose text is already written (refresh without
  // dropping the kept JSON text).
  void reorder(bool keep);
  // Repairs the selection, the visible columns and the scroll around a new visible row order.
  void finish_refresh(bool keep, std::vector<size_t> rows);

  OrderCache order_cache_;
  model::OrderMemo order_memo_;
  JsonCache json_;
  std::string source_;
  std::chrono::steady_clock::time_point retry_at_{};
};

// The position after the largest of the records' positions (NaN ignored); 0 without records.
double next_position(const Table& t);

// Fresh record, column and option ids from the store.
model::NewId fresh_ids();

// A "db" item's data record as read and parsed, which needs neither the view nor its thread.
struct TableRead {
  bool found = false;          // the record exists (else the default table is made)
  std::optional<Table> table;  // none when a found record cannot be read as a table
  // The table's records in the order of its first view, and what working it out kept.
  std::vector<size_t> order;
  model::OrderMemo memo;
};
TableRead read_table(store::DataRead data, bool vi);

// The view for a "db" item: the table from its data record, the default table (written at once)
// when it has none, or a locked view when the stored text cannot be read.
std::unique_ptr<View> open_table(std::string_view source, ViewCtx& ctx);
// The same from a record already read.
std::unique_ptr<View> open_table(TableRead read, std::string_view source, ViewCtx& ctx);

}  // namespace views::table
