// The pop-up menus (column, row and type menus), the actions they and the tool-bar chips carry,
// and the option drop-down of select and multi-select cells.
#include <algorithm>
#include <cmath>

#include "base/tr.h"
#include "views/table/cells.h"
#include "views/table/row_order.h"
#include "views/table/table_view.h"
#include "views/table/utf8.h"

namespace views::table {

namespace {

// The entries of the type menu, in this order. "title" is absent, so the menu can neither add a
// title column nor turn another column into one.
constexpr const char* kMenuTypes[] = {"text", "number", "select", "multi", "date", "checkbox", "url"};

}  // namespace

Item TableView::item(std::string label, Act a) { return Item{std::move(label), std::move(a), false, false}; }

// Replaces any open menu. The position is pulled in to stay 4 from the right edge, but never left
// of 4. A menu too tall for the space below `ay` moves up: with `view_h` 300, height 100 and `ay`
// 250 it starts at 196, though not above `kBarH`.
void TableView::open_menu(std::vector<Item> entries, float ax, float ay) {
  const float h = kEntryH * static_cast<float>(entries.size()) + 8;
  Menu m;
  m.x = std::max(4.0f, std::min(ax, view_w - kMenuW - 4));
  m.y = view_h < ay + h ? std::max(view_h - h - 4, kBarH) : ay;
  m.entries = std::move(entries);
  menu = std::move(m);
}

// `j` counts visible columns and must be within `vis_cols`. The title column gets no entries to
// change its type, hide it or delete it.
void TableView::header_menu(size_t j) {
  const Prop& p = table.properties[vis_cols[j]];
  const bool vi = shell::lang_vi();
  const bool title = p.type == "title";
  const model::Sort* first = !table.views.empty() && !table.views[0].sort.empty() ? &table.views[0].sort[0] : nullptr;
  std::vector<Item> e;
  e.push_back(item(std::string(tr("Đổi tên", "Rename")), Act::of(Act::Rename, p.id)));
  if (!title && p.editable())
    e.push_back(item(std::string(tr("Kiểu:", "Type:")) + " " + model::type_label(p.type, vi) + " ›",
                     Act::of(Act::TypeMenu, p.id)));
  for (bool desc : {false, true}) {
    Item it = item(std::string(desc ? tr("Xếp giảm dần", "Sort descending") : tr("Xếp tăng dần", "Sort ascending")),
                   Act::of(Act::SortBy, p.id, "", desc));
    // Marks the direction in force, judged by the first sort key of the first view.
    it.mark = first && first->pid == p.id && first->desc == desc;
    e.push_back(std::move(it));
  }
  if (!title) {
    e.push_back(item(std::string(tr("Ẩn cột", "Hide column")), Act::of(Act::Hide, p.id)));
    Item del = item(std::string(tr("Xoá cột", "Delete column")), Act::of(Act::DeleteCol, p.id));
    del.danger = true;
    e.push_back(std::move(del));
  }
  // A column scrolled partly under the gutter still gets its menu at the gutter's edge.
  open_menu(std::move(e), std::max(kGutter, col_x(j).first), 84);
}

// With a column id the entries change that column's type and its present type is marked; without
// one they add a new column.
void TableView::types_menu(const std::optional<std::string>& col, float ax, float ay) {
  const bool vi = shell::lang_vi();
  const Prop* p = col ? table.prop(*col) : nullptr;
  const std::string current = p ? p->type : "";
  std::vector<Item> e;
  for (const char* ty : kMenuTypes) {
    Item it = item(model::type_label(ty, vi), col ? Act::of(Act::SetType, *col, ty) : Act::of(Act::AddCol, "", ty));
    it.mark = col && current == ty;
    e.push_back(std::move(it));
  }
  open_menu(std::move(e), ax, ay);
}

// Renaming and the type menu only open something and return early. The other actions alter the
// table in the switch and then report it through `changed_from`, with the state from before.
void TableView::act(ViewCtx& ctx, const Act& a) {
  if (read_only) return;
  const bool vi = shell::lang_vi();
  const model::NewId ids = fresh_ids();
  // Actions that change nothing take no copy of the table.
  if (a.kind == Act::Noop) return;
  if (a.kind == Act::Rename || a.kind == Act::TypeMenu) {
    if (a.kind == Act::TypeMenu) {
      // The type menu takes the place of the menu it came from. `key_menu` has closed that one
      // already, so from the keyboard the fixed position is used.
      if (menu) types_menu(a.id, menu->x, menu->y);
      else types_menu(a.id, 44, 82);
    } else if (const Prop* p = table.prop(a.id)) {
      Edit e;
      e.field = Field::at_end(p->name);
      // With the caret at the end and the anchor at 0 the whole name is selected, so typing
      // replaces it.
      e.field.anchor = 0;
      e.orig = p->name;
      e.target = Target{Target::Header, "", p->id};
      edit = std::move(e);
    }
    return;
  }
  // Must come before the switch, which alters the table in place.
  auto before = before_change();
  bool change = false;
  bool rows_kept = false;     // every record is left as it was (some may be added at the end)
  bool columns_kept = false;  // and so are the columns and views
  // Counted before the switch, because a duplicated row makes the list longer.
  const size_t n_rows = table.rows.size();
  switch (a.kind) {
    case Act::Noop:
    case Act::Rename:
    case Act::TypeMenu: break;
    case Act::SetType: change = table.retype(a.id, a.type, ids); break;
    case Act::SortBy:
      if (!table.views.empty()) {
        // The new key replaces the whole sort list of the first view.
        table.views[0].sort = {model::Sort{a.id, a.desc}};
        change = rows_kept = true;
      }
      break;
    case Act::Hide:
      if (!table.views.empty()) {
        auto& hidden = table.views[0].hidden;
        // An id already in the list is not added twice, and no change is recorded.
        if (std::find(hidden.begin(), hidden.end(), a.id) == hidden.end()) {
          hidden.push_back(a.id);
          change = rows_kept = true;
        }
      }
      break;
    case Act::DeleteCol: change = table.delete_prop(a.id); break;
    case Act::AddCol: {
      std::string id = table.add_prop(a.type, ids, vi);
      // The new column is recorded first, then scrolled into view at the right end, and its name
      // opens for editing. `before` has been moved from, so this case returns instead of reaching
      // the common end.
      changed_from(&ctx, std::move(before));
      scroll_x = std::max(content_w() - view_w, 0.0f);
      clamp_scroll();
      act(ctx, Act::of(Act::Rename, id));
      return;
    }
    case Act::DupRow:
      if (std::optional<size_t> ri = table.row_idx(a.id)) {
        const model::Row& src = table.rows[*ri];
        std::optional<double> above;
        // Finds the nearest position above the source; a position that is not a number is passed
        // over. The copy goes halfway: with 1, 2 and 4, a copy of 2 gets 3, and a copy of 4,
        // having none above, gets 5.
        for (const auto& r : table.rows)
          if (!std::isnan(r.position) && r.position > src.position && (!above || r.position < *above))
            above = r.position;
        model::Row row;
        row.id = ids();
        row.body = src.body;
        row.v = src.v;
        row.position = above ? (src.position + *above) / 2 : src.position + 1;
        // Appending may move the records in memory and leave `src` dangling, so the new row is
        // complete by now.
        table.rows.push_back(std::move(row));
        change = rows_kept = columns_kept = true;
      }
      break;
    case Act::DeleteRow:
      if (std::optional<size_t> ri = table.row_idx(a.id)) {
        table.rows.erase(table.rows.begin() + static_cast<long>(*ri));
        // `rows_kept` stays false, because the records after the erased one move to other indexes.
        change = true;
      }
      break;
    case Act::ClearSort:
      if (!table.views.empty()) {
        table.views[0].sort.clear();
        change = rows_kept = true;
      }
      break;
    case Act::ShowHidden:
      if (!table.views.empty()) {
        table.views[0].hidden.clear();
        change = rows_kept = true;
      }
      break;
  }
  if (!change) return;
  // One flag for each record that was there before, set when all of them are unchanged. A null
  // pointer makes no such promise.
  const std::vector<char> same(rows_kept ? n_rows : 0, 1);
  changed_from(&ctx, std::move(before), rows_kept ? &same : nullptr, columns_kept);
}

// Builds the list afresh from the search text: clearing first, then matching options, creating
// last. Drawing position, hits and keys rely on this same order, as the highlight is an index into
// it.
std::vector<DItem> TableView::drop_items() const {
  std::vector<DItem> out;
  if (!drop) return out;
  const Prop* col = table.prop(drop->prop_id);
  if (!col) return out;
  std::optional<size_t> ri = row_of(drop->row_id);
  static const Json kNull;
  // `get` returns a value, and binding it to a const reference keeps it alive to the end of the
  // function.
  const Json& value = ri ? table.rows[*ri].get(col->id) : kNull;
  const std::string_view trimmed = model::utf8::trim(drop->search.text);
  // A created option keeps the first 100 characters of its name, so the query is that much of it.
  const std::string query = model::fold(model::utf8::first_chars(trimmed, 100));
  // Clearing is offered only for a select cell that holds something, and only before a search is
  // typed.
  if (query.empty() && col->type == "select" && !model::is_empty(value)) out.push_back(DItem::of(DItem::Clear));
  bool exact = false;
  for (size_t i = 0; i < col->options.size(); ++i) {
    std::string name = model::fold(col->options[i].name);
    // An exact match rules out creating a second option of that name: with "done" and "doing", the
    // search "do" lists both and offers to create "do", while "done" lists just the first.
    if (name == query) exact = true;
    if (query.empty() || name.find(query) != std::string::npos) out.push_back(DItem::of(DItem::Choose, i));
  }
  if (!trimmed.empty() && !exact) out.push_back(DItem::of(DItem::Create, 0, std::string(trimmed)));
  return out;
}

// None when the drop-down is closed or its cell is not visible.
std::optional<paint::Rect> TableView::drop_rect() const {
  if (!drop) return std::nullopt;
  std::optional<std::pair<size_t, size_t>> at = visible_cell(drop->row_id, drop->prop_id);
  if (!at) return std::nullopt;
  const auto [row, col] = *at;
  const size_t n = drop_items().size();
  // At most 8 entries are shown, the same window that `key_drop` scrolls; 12 items give the height
  // of 8.
  const float h = n == 0 ? 78 : kEntryH * static_cast<float>(std::min<size_t>(n, 8)) + 48;
  const float w = std::max(col_w(col), 260.0f);
  const float x = std::min(std::max(kGutter, col_x(col).first), std::max(0.0f, view_w - w - 4));
  const float t = kHeadBottom + kRowH * static_cast<float>(row) - scroll_y;
  // Opens below the cell, and above it only when the space below is too short and the list would
  // still clear the bar.
  const float y = t - h > kBarH && view_h < t + kRowH + h ? t - h : t + kRowH;
  return paint::Rect{x, y, w, h};
}

// The outer result is none outside the drop-down. Inside, the inner one is none when the point is
// on no entry, such as the search part above them.
std::optional<std::optional<DItem>> TableView::drop_hit(float x, float y) const {
  std::optional<paint::Rect> r = drop_rect();
  if (!r || x < r->x || x > r->x + r->w || y < r->y || y > r->y + r->h) return std::nullopt;
  // Rounding down matters just above the first entry: a small negative quotient becomes -1, where
  // cutting off the fraction would give 0 and hit that entry.
  const double i = std::floor((y - r->y - 40) / kEntryH);
  if (i < 0) return std::optional<DItem>();
  std::vector<DItem> items = drop_items();
  // `top` entries are scrolled out of sight, so with `top` at 4 the third one drawn is item 6.
  const size_t k = static_cast<size_t>(i) + drop->top;
  if (k >= items.size()) return std::optional<DItem>();
  return std::optional<DItem>(items[k]);
}

void TableView::drop_choose(ViewCtx& ctx, const DItem& entry) {
  if (!drop) return;
  std::optional<size_t> ri = row_of(drop->row_id);
  Prop* col = table.prop(drop->prop_id);
  if (!ri || !col) return;
  // Copied because `drop` is reset before these ids are used.
  const std::string row_id = drop->row_id, prop_id = drop->prop_id;
  if (entry.kind == DItem::Clear) {
    drop.reset();
    set_cell(ctx, row_id, prop_id, Json(), std::nullopt);
    return;
  }
  // Stays none when an existing option is chosen. For a created one it keeps the column as it was
  // before `option_for`, and is handed on with the cell's change.
  std::optional<Prop> before;
  std::string chosen;
  if (entry.kind == DItem::Choose) {
    // Guards against an index from an older list, when the column has fewer options now.
    if (entry.opt >= col->options.size()) return;
    chosen = col->options[entry.opt].id;
  } else {
    before = *col;
    chosen = model::option_for(*col, entry.name, fresh_ids());
  }
  if (col->type == "multi") {
    const Json& cur = table.rows[*ri].get(prop_id);
    // A cell that holds no list counts as an empty one. Choosing toggles: "a1" in ["a1","b2"]
    // leaves ["b2"], and choosing it again gives ["b2","a1"].
    Json next = cur.is_array() ? cur : Json::array();
    auto it = std::find(next.begin(), next.end(), Json(chosen));
    if (it != next.end()) next.erase(it);
    else next.push_back(chosen);
    // The drop-down stays open with an empty search, ready for another choice.
    drop->search = Field();
    drop->hot = drop->top = 0;
    set_cell(ctx, row_id, prop_id, std::move(next), std::move(before));
    return;
  }
  // A single choice replaces the old value and closes the list.
  drop.reset();
  set_cell(ctx, row_id, prop_id, Json(chosen), std::move(before));
}

}  // namespace views::table
