/*
 * Flattens a tree of folders and items into a list of rows, then scrolls, hit-tests and paints
 * that list between a header with buttons and a footer. `rebuild` fills `rows`, which `hit`,
 * `max_scroll`, `paint` and `paint_key` read, so it must run again after folders, items or the
 * `open` set change; `reveal` does this itself. The geometry is written as plain numbers in
 * several methods: rows are 28 high, and the list starts at 94 and ends 44 above the bottom. A
 * change to one of these must be made in `hit`, `max_scroll` and `paint` together.
 */
#include "shell/sidebar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "base/text.h"
#include "base/tr.h"
#include "doc-core/painter.h"
#include "render/fonts.h"
#include "shell/fit.h"
#include "store/kinds.h"

namespace shell {
namespace {

// True for an empty text too. Only ASCII blanks count, so a title made of a no-break space is kept
// as it is.
bool blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
  return true;
}

// Carries the sort position beside the row, which is built without it.
struct Candidate {
  double key;
  Row row;
};

// Appends the children of `parent`, each open folder followed at once by its own children, so
// `out` ends up in the order the tree is read from top to bottom. `seen` is shared by the whole
// walk: a folder id is expanded once, which ends the recursion even when repeated ids form a loop.
// Folders are gathered before items, and the stable sort keeps that order where positions are
// equal.
void walk(const Sidebar& sb, const std::optional<std::string>& parent, uint32_t depth, std::vector<Row>& out,
          std::unordered_set<std::string>& seen) {
  std::vector<Candidate> cands;
  for (const Folder& f : sb.folders)
    if (f.parent_id == parent)
      cands.push_back({f.position, {f.id, f.name, "folder", depth, true, sb.open.count(f.id) > 0}});
  for (const store::Item& it : sb.items)
    if (it.folder_id == parent) {
      std::string title = blank(it.title) ? std::string(tr("Chưa đặt tên", "Untitled")) : it.title;
      cands.push_back({it.position, {it.id, std::move(title), it.kind, depth, false, false}});
    }
  // Keys that do not compare (NaN) count as equal, which `<` already gives.
  std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
  for (Candidate& c : cands) {
    // `descend` and `id` are taken before the row is moved into `out`, since `c.row` can't be
    // relied on after that. A closed folder is not entered in `seen`.
    bool descend = c.row.is_folder && c.row.open && seen.insert(c.row.id).second;
    std::string id = c.row.id;
    out.push_back(std::move(c.row));
    if (descend) walk(sb, id, depth + 1, out, seen);
  }
}

// The palette: background, text, muted, selected, hover, border.
struct Colors {
  const char *bg, *text, *muted, *sel, *hover, *border;
};
constexpr Colors kLight{"#f7f7f5", "#2f2f2f", "#8b8b90", "#e6e6e3", "#eeeeec", "#e7e7e4"};
constexpr Colors kDark{"#202022", "#e4e4e7", "#8a8a92", "#34343a", "#2b2b30", "#2e2e33"};

// Joins neighbouring points, so four points give three lines; the shape closes only if the last
// point repeats the first.
void polyline(paint::Painter& p, const char* c, std::initializer_list<std::pair<float, float>> pts, float w) {
  const std::pair<float, float>* prev = nullptr;
  for (const auto& pt : pts) {
    if (prev) p.line(c, prev->first, prev->second, pt.first, pt.second, w);
    prev = &pt;
  }
}

// Each icon is drawn around the centre (`ix`, `m`), so a new one should keep its offsets balanced
// about that point to line up with the rest.
void row_icon(paint::Painter& p, const char* c, std::string_view kind, float ix, float m) {
  const store::KindIcon icon = store::kind(kind).icon;
  switch (icon) {
    case store::KindIcon::Folder:
      p.stroke_rect(c, ix - 7, m - 4, 14, 10, 1.3f);
      polyline(p, c, {{ix - 7, m - 4}, {ix - 6, m - 6.5f}, {ix - 1.5f, m - 6.5f}, {ix, m - 4}}, 1.3f);
      break;
    case store::KindIcon::Page:
      p.stroke_rect(c, ix - 5, m - 7, 10, 14, 1.3f);
      p.line(c, ix - 2.5f, m - 2.5f, ix + 2.5f, m - 2.5f, 1.1f);
      p.line(c, ix - 2.5f, m + 0.5f, ix + 2.5f, m + 0.5f, 1.1f);
      p.line(c, ix - 2.5f, m + 3.5f, ix + 0.5f, m + 3.5f, 1.1f);
      break;
    case store::KindIcon::Doc:
      p.stroke_rect(c, ix - 5, m - 7, 10, 14, 1.3f);
      p.rect(c, ix - 5, m - 7, 10, 3.5f);
      p.line(c, ix - 2.5f, m + 0.5f, ix + 2.5f, m + 0.5f, 1.1f);
      p.line(c, ix - 2.5f, m + 3.5f, ix + 2.5f, m + 3.5f, 1.1f);
      break;
    // Both kinds share the pair of angle brackets; what stands between them, a slash or a dot,
    // tells them apart.
    case store::KindIcon::Html:
    case store::KindIcon::Script:
      polyline(p, c, {{ix - 2.5f, m - 4.5f}, {ix - 6.5f, m}, {ix - 2.5f, m + 4.5f}}, 1.4f);
      polyline(p, c, {{ix + 2.5f, m - 4.5f}, {ix + 6.5f, m}, {ix + 2.5f, m + 4.5f}}, 1.4f);
      if (icon == store::KindIcon::Html) p.line(c, ix + 1.2f, m - 5.5f, ix - 1.2f, m + 5.5f, 1.2f);
      else p.rect(c, ix - 1, m - 1, 2, 2);
      break;
    case store::KindIcon::File:
      polyline(p, c,
               {{ix - 5, m - 7}, {ix + 2, m - 7}, {ix + 5, m - 4}, {ix + 5, m + 7}, {ix - 5, m + 7}, {ix - 5, m - 7}},
               1.3f);
      polyline(p, c, {{ix + 2, m - 7}, {ix + 2, m - 4}, {ix + 5, m - 4}}, 1.1f);
      break;
    case store::KindIcon::Board:
      p.stroke_rect(c, ix - 7, m - 5.5f, 6, 4.5f, 1.2f);
      p.stroke_rect(c, ix + 1, m + 1, 6, 4.5f, 1.2f);
      polyline(p, c, {{ix - 4, m - 1}, {ix - 4, m + 3.2f}, {ix + 1, m + 3.2f}}, 1.1f);
      break;
    case store::KindIcon::Mindmap:
      p.rect(c, ix - 2, m - 2, 4, 4);
      // The two signs give the four branch ends, 6 to either side of the centre and 4.5 above or
      // below it.
      for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
          float ex = ix + 6 * sx, ey = m + 4.5f * sy;
          p.line(c, ix, m, ex, ey, 1.1f);
          p.rect(c, ex - 1.3f, ey - 1.3f, 2.6f, 2.6f);
        }
      break;
    case store::KindIcon::Table:
      p.stroke_rect(c, ix - 6.5f, m - 5.5f, 13, 11, 1.3f);
      p.line(c, ix - 6.5f, m - 1.8f, ix + 6.5f, m - 1.8f, 1.1f);
      p.line(c, ix - 6.5f, m + 1.9f, ix + 6.5f, m + 1.9f, 1.1f);
      p.line(c, ix - 2, m - 5.5f, ix - 2, m + 5.5f, 1.1f);
      break;
    case store::KindIcon::Other:
      p.stroke_rect(c, ix - 6, m - 6, 12, 12, 1.3f);
      p.rect(c, ix - 1.5f, m - 1.5f, 3, 3);
      break;
  }
}

// Each bar is placed by its top left corner, and the two must share a centre. In the first call
// below, 74.4 + 0.6 and 71.5 + 3.5 both give y = 75.
void plus(paint::Painter& p, const char* c, float hx, float hy, float vx, float vy) {
  p.rect(c, hx, hy, 7, 1.2f);
  p.rect(c, vx, vy, 1.2f, 7);
}

// `i` is the button's slot from the left, numbered as in `hit`. Heights are fixed within the
// button band, so only the centre `cx` moves.
void button_icon(paint::Painter& p, const char* c, int i, float cx) {
  switch (i) {
    case 0:
    case 1:
      p.stroke_rect(c, cx - 5, 63, 10, 14, 1.3f);
      if (i == 1) p.rect(c, cx - 5, 63, 10, 3.5f);
      plus(p, c, cx + 2.5f, 74.4f, cx + 5.4f, 71.5f);
      break;
    case 2:
      p.stroke_rect(c, cx - 7, 66, 14, 10, 1.3f);
      polyline(p, c, {{cx - 7, 66}, {cx - 6, 63.5f}, {cx - 1.5f, 63.5f}, {cx, 66}}, 1.3f);
      plus(p, c, cx + 3.5f, 74.9f, cx + 6.4f, 72);
      break;
    default: p.rect(c, cx - 6, 69.3f, 12, 1.4f); p.rect(c, cx - 0.7f, 64, 1.4f, 12);
  }
}

// FNV-1a over the inputs; texts end with a terminator byte.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void flag(bool v) { bytes(&v, 1); }
  // Hashes the value as it lies in memory, so keys are comparable only between machines of the
  // same byte order.
  void num(uint64_t v) { bytes(&v, sizeof v); }
  void num(float v) { bytes(&v, sizeof v); }
  // The end byte keeps neighbouring texts apart: "ab" then "c" gives other input than "a" then
  // "bc".
  void str(std::string_view s) {
    bytes(s.data(), s.size());
    unsigned char end = 0xff;  // never part of UTF-8
    bytes(&end, 1);
  }
};

}  // namespace

void Sidebar::rebuild() {
  rows.clear();
  std::unordered_set<std::string> seen;
  walk(*this, std::nullopt, 0, rows, seen);
}

// Opens each folder above the item, climbing by parent id until the top level or an id that no
// folder has. An unknown item opens nothing, but the rows are still rebuilt. Only items are looked
// up, so a folder's id counts as unknown.
void Sidebar::reveal(const std::string& id) {
  auto it = std::find_if(items.begin(), items.end(), [&](const store::Item& i) { return i.id == id; });
  if (it != items.end()) {
    std::optional<std::string> fid = it->folder_id;
    std::unordered_set<std::string> seen;  // stops on a loop of parent ids
    while (fid && seen.insert(*fid).second) {
      open.insert(*fid);
      auto f = std::find_if(folders.begin(), folders.end(), [&](const Folder& x) { return x.id == *fid; });
      if (f == folders.end()) break;
      fid = f->parent_id;
    }
  }
  rebuild();
}

// A selected folder is its own target, and a selected item gives the folder that holds it. None
// can mean no selection, an id not found, or an item at the top level.
std::optional<std::string> Sidebar::target_folder() const {
  if (!sel) return std::nullopt;
  for (const Folder& f : folders)
    if (f.id == *sel) return f.id;
  for (const store::Item& i : items)
    if (i.id == *sel) return i.folder_id;
  return std::nullopt;
}

std::optional<Hit> Sidebar::hit(float height, float x, float y) const {
  // Written as a negation so that a NaN, which fails both comparisons, is also outside.
  if (!(x >= 0 && x < kSidebarWidth)) return std::nullopt;
  if (y < 52) return Hit{Hit::Header, {}};
  if (y < 88) {
    // Slots are 34 wide from x = 10: x = 80 gives 70 / 34, slot 2.
    float i = std::floor((x - 10) / 34);
    // The cast needs the four button kinds to follow one another in `Hit::Kind`, starting at
    // `PageButton`.
    if (i >= 0 && i <= 3) return Hit{static_cast<Hit::Kind>(Hit::PageButton + static_cast<int>(i)), {}};
    return Hit{x > 220 ? Hit::SearchButton : Hit::Blank, {}};
  }
  if (y > height - 44) return Hit{Hit::Footer, {}};
  // With `scroll` at 10, y = 160 gives (160 - 94 + 10) / 28 = 2.7, row 2. The gap above an
  // unscrolled list gives -1 and so counts as blank.
  float r = std::floor((y - 94 + scroll) / 28);
  if (r < 0 || !(r < static_cast<float>(rows.size()))) return Hit{Hit::Blank, {}};
  const Row& row = rows[static_cast<size_t>(r)];
  return Hit{row.is_folder ? Hit::FolderRow : Hit::ItemRow, row.id};
}

// The 138 is the 94 above the list plus the 44 below it, and the 12 leaves a gap after the last
// row. Thirty rows at height 600 give 840 - 462 + 12 = 390; a list that fits gives 0.
float Sidebar::max_scroll(float height) const {
  return std::max(0.0f, 28.0f * static_cast<float>(rows.size()) - (height - 138) + 12);
}

// The upper limit is applied last and is itself never below 0. A `dy` of 0 still pulls `scroll`
// back into range after the list has shrunk.
void Sidebar::scroll_by(float height, float dy) { scroll = std::min(std::max(0.0f, scroll + dy), max_scroll(height)); }

// Reads state and changes none of it, so `rows` and `scroll` must be up to date beforehand. The
// background goes first and each highlight before its text, since later drawing covers earlier.
void Sidebar::paint(Fonts& fonts, paint::Painter& p, float height) const {
  const Colors& c = dark ? kDark : kLight;
  p.transform(1, 0, 0);
  p.clip(paint::Rect{0, 0, kSidebarWidth, height});
  p.rect(c.bg, 0, 0, kSidebarWidth, height);
  p.rect(c.border, 263, 0, 1, height);

  auto is_hover = [&](Hit::Kind k) { return hover && hover->kind == k; };
  if (is_hover(Hit::Header)) p.rect(c.hover, 6, 8, 252, 38);
  std::string name = space ? space->name : "Vornic";
  p.text(fit(fonts, "bold 14px sans-serif", name, 208), "bold 14px sans-serif", c.text, 16, 31);
  polyline(p, c.muted, {{234, 23}, {238, 27}, {242, 23}}, 1.5f);

  for (int i = 0; i < 4; ++i) {
    float cx = 25 + 34.0f * static_cast<float>(i);
    if (is_hover(static_cast<Hit::Kind>(Hit::PageButton + i))) p.rect(c.hover, cx - 14, 57, 28, 26);
    button_icon(p, c.text, i, cx);
  }
  if (is_hover(Hit::SearchButton)) p.rect(c.hover, 222, 57, 28, 26);
  constexpr float kPi = 3.14159265358979f;
  // Twelve straight pieces of 30 degrees each make the ring of the search icon; the handle below
  // starts on its rim at 45 degrees.
  for (int k = 0; k < 12; ++k) {
    float a0 = static_cast<float>(k) * kPi / 6, a1 = static_cast<float>(k + 1) * kPi / 6;
    p.line(c.text, 234.5f + 5 * std::cos(a0), 68.5f + 5 * std::sin(a0), 234.5f + 5 * std::cos(a1),
           68.5f + 5 * std::sin(a1), 1.4f);
  }
  p.line(c.text, 238.1f, 72.1f, 242, 76, 1.6f);

  // Rows cut by the top or bottom edge are drawn whole, and this clip keeps them off the buttons
  // and the footer.
  p.clip(paint::Rect{0, 94, kSidebarWidth, std::max(0.0f, height - 138)});
  // Only the rows whose band meets the list viewport.
  size_t first = static_cast<size_t>(std::max(0.0f, std::floor(scroll / 28)));
  for (size_t r = first; r < rows.size(); ++r) {
    // With `scroll` at 70 the first row is 2, at y = 94 + 56 - 70 = 80, so its upper 14 pixels are
    // clipped.
    float y = 94 + 28 * static_cast<float>(r) - scroll;
    if (y > height - 44) break;
    if (y + 28 < 94) continue;
    const Row& row = rows[r];
    // Selection wins over hover, so a selected row looks the same under the pointer.
    if (sel && *sel == row.id) {
      p.rect(c.sel, 6, y + 1, 252, 26);
    } else if (hover && (hover->kind == Hit::FolderRow || hover->kind == Hit::ItemRow) && hover->id == row.id) {
      p.rect(c.hover, 6, y + 1, 252, 26);
    }
    // Each level indents by 14: at depth 2 `x0` is 42 and the title starts at 76.
    float m = y + 14, x0 = 14 + 14 * static_cast<float>(row.depth);
    if (row.is_folder) {
      float cx = x0 + 4;
      if (row.open) polyline(p, c.muted, {{cx - 3.5f, m - 1.5f}, {cx, m + 2}, {cx + 3.5f, m - 1.5f}}, 1.4f);
      else polyline(p, c.muted, {{cx - 1.5f, m - 3.5f}, {cx + 2, m}, {cx - 1.5f, m + 3.5f}}, 1.4f);
    }
    row_icon(p, c.muted, row.kind, x0 + 20, m);
    // The current row is marked by bold type alone, apart from the selection's background. The
    // title is fitted with the same font it is drawn in, as bold text is wider.
    const char* font = current && *current == row.id ? "bold 13px sans-serif" : "13px sans-serif";
    // A title that holds a line break shows on one line.
    p.text(fit(fonts, font, line_breaks_as_blanks(row.title), kSidebarWidth - (x0 + 34) - 12), font, c.text, x0 + 34,
           m + 4.5f);
  }

  // The list's clip ends where the footer begins, so it must be widened before the footer is
  // drawn.
  p.clip(paint::Rect{0, 0, kSidebarWidth, height});
  p.rect(c.border, 0, height - 44, 263, 1);
  if (is_hover(Hit::Footer)) p.rect(c.hover, 6, height - 38, 252, 32);
  p.text(fit(fonts, "13px sans-serif", footer, 232), "13px sans-serif", c.muted, 16, height - 17.5f);
  p.clip(std::nullopt);
}

// Hashes the state that `paint` draws from, together with `scale` and `top`, so equal keys mean an
// equal picture unless two hashes collide. Anything new that `paint` reads must be added here, or
// a change to it would leave the key as it was. Each optional value is preceded by a flag, which
// tells an absent text from an empty one.
uint64_t Sidebar::paint_key(float height, float scale, float top) const {
  Hasher h;
  h.flag(space.has_value());
  if (space) {
    h.str(space->id);
    h.str(space->name);
  }
  // The casts choose the integer overload of `num`; other integer types could fit the `float` one
  // equally well.
  h.num(static_cast<uint64_t>(rows.size()));
  for (const Row& r : rows) {
    h.num(static_cast<uint64_t>(r.depth));
    h.flag(r.is_folder);
    h.str(r.id);
    h.str(r.title);
    h.str(r.kind);
    h.flag(r.open);
  }
  h.flag(sel.has_value());
  if (sel) h.str(*sel);
  h.flag(current.has_value());
  if (current) h.str(*current);
  h.flag(hover.has_value());
  if (hover) {
    h.num(static_cast<uint64_t>(hover->kind));
    // Only row highlights depend on the id; for the other kinds the kind alone decides what is
    // drawn.
    if (hover->kind == Hit::FolderRow || hover->kind == Hit::ItemRow) h.str(hover->id);
  }
  h.str(footer);
  h.flag(dark);
  h.num(scroll);
  h.num(height);
  h.num(scale);
  h.num(top);
  return h.h;
}

}  // namespace shell
