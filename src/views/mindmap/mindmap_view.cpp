#include "views/mindmap/mindmap_view.h"

#include <algorithm>

#include "base/tr.h"
#include "render/fonts.h"

namespace views::mindmap {

namespace {

// The layout's text measuring on the shared font service.
struct FontMeasure final : Measure {
  Fonts& fonts;
  explicit FontMeasure(Fonts& f) : fonts(f) {}
  float width(std::string_view font, std::string_view text) override { return fonts.shape(font, text).width; }
  std::vector<float> stops(std::string_view font, std::string_view text) override { return fonts.stops(font, text); }
};

// Whether an idea is still part of the tree: every link up to the root is listed by its parent.
bool reachable(const doc::Map& m, size_t idx) {
  if (idx >= m.nodes.size()) return false;
  for (size_t steps = 0; steps <= m.nodes.size(); ++steps) {
    if (idx == m.root) return true;
    const std::optional<size_t>& p = m.nodes[idx].parent;
    if (!p || *p >= m.nodes.size()) return false;
    const auto& sib = m.nodes[*p].children;
    if (std::find(sib.begin(), sib.end(), idx) == sib.end()) return false;
    idx = *p;
  }
  return false;
}

// An idea's indentation in the written outline: 0 for the root's children.
size_t depth_of(const doc::Map& m, size_t idx) {
  size_t depth = 0;
  for (size_t i = idx; i != m.root && m.nodes[i].parent && depth <= m.nodes.size(); i = *m.nodes[i].parent) ++depth;
  return depth == 0 ? 0 : depth - 1;
}

}  // namespace

MindmapView::MindmapView(std::string_view source, bool dark_theme)
    : map(doc::Map::parse(source)), kept(source), dark(dark_theme) {}

void MindmapView::changed() {
  if (edit) edited.push_back(edit->node);
  // An edit made while an idea is dragged (a key, an undo) ends the drag where the idea is.
  if (drag.kind == Ptr::Move) drag = Ptr{};
  idea_count_.reset();
  write(edit ? std::optional<size_t>(edit->node) : std::nullopt);
  stale = true;
}

void MindmapView::changed_idea(size_t idx) {
  if (edit) edited.push_back(edit->node);
  // An idea dragged meanwhile has moved unwritten: the whole text is written then.
  const bool moved = drag.kind == Ptr::Move && drag.moved;
  if (drag.kind == Ptr::Move) drag = Ptr{};
  if (kept.idea() != idx || moved) {
    write(idx);
  } else {
    // Only this idea's line changed since the text was last written.
    std::string line = map.idea_line(idx, depth_of(map, idx));
    if (line != kept.line()) {
      kept.set_line(std::move(line));
      dirty = true;
    }
  }
  edited.push_back(idx);
  text_stale = true;
}

void MindmapView::write(std::optional<size_t> cut) {
  // The text is cut around the line of the idea being changed, which the next keys change.
  const size_t mark = cut && reachable(map, *cut) ? *cut : SIZE_MAX;
  size_t at = SIZE_MAX;
  std::string text = map.serialize(mark, at);
  if (!(kept == text)) dirty = true;
  if (at == SIZE_MAX) {
    kept.assign(std::move(text));
  } else {
    const size_t len = map.idea_line(mark, depth_of(map, mark)).size();
    kept.assign(std::move(text), mark, at, len);
  }
}

Snap MindmapView::snap() const {
  const Snap* like = undo.empty() ? nullptr : &undo.back();
  Snap s{selected, {}, map.root, map.layout};
  s.nodes.reserve(map.nodes.size());
  for (size_t i = 0; i < map.nodes.size(); ++i) {
    if (like && i < like->nodes.size() && *like->nodes[i] == map.nodes[i]) s.nodes.push_back(like->nodes[i]);
    else s.nodes.push_back(std::make_shared<const doc::Node>(map.nodes[i]));
  }
  return s;
}

void MindmapView::push_undo(Snap s) { history().push(std::move(s)); }

void MindmapView::undo_redo(bool redo_it) {
  // Viewing mode changes nothing, undo included.
  if (read_only) return;
  commit_edit(false);
  Snap s;
  // The current state is taken after the step leaves its list, so it shares with the step before.
  auto take = [&](Snap step) {
    s = std::move(step);
    return snap();
  };
  if (!(redo_it ? history().redo(take) : history().undo(take))) return;
  std::vector<doc::Node> nodes;
  nodes.reserve(s.nodes.size());
  for (const auto& n : s.nodes) nodes.push_back(*n);
  // Folding is not part of the history: the current folds stay.
  for (size_t i = 0; i < nodes.size() && i < map.nodes.size(); ++i) nodes[i].folded = map.nodes[i].folded;
  map.nodes = std::move(nodes);
  map.root = s.root;
  map.layout = s.layout;
  edited_all = true;
  selected = s.selected && reachable(map, *s.selected) ? s.selected : std::nullopt;
  if (hovered && !reachable(map, *hovered)) hovered.reset();
  changed();
}

void MindmapView::select(Fonts& fonts, size_t idx, bool scroll) {
  selected = idx;
  if (!scroll) return;
  ensure_layout(fonts);
  scroll_into_view(idx);
}

void MindmapView::scroll_into_view(size_t idx) {
  const Geo* g = geo(idx);
  if (!g) return;
  constexpr float kMargin = 40;
  bool moved = false;
  auto axis = [&](float lo, float hi, float extent, float& pan) {
    const float a = lo * zoom + pan, b = hi * zoom + pan;
    if (a < kMargin) {
      pan += kMargin - a;
      moved = true;
    } else if (b > extent - kMargin) {
      const float d = std::min(b - (extent - kMargin), a - kMargin);
      if (d > 0) {
        pan -= d;
        moved = true;
      }
    }
  };
  axis(g->x, g->x + g->w, view_w, pan_x);
  axis(g->y, g->y + g->h, view_h, pan_y);
  if (moved) fitted = false;
}

void MindmapView::ensure_layout(Fonts& fonts) {
  if (!stale && !text_stale) return;
  FontMeasure fm(fonts);
  // After changes to ideas' texts alone, only what those move is placed again.
  lay_out(map, fm, dark, shell::lang_vi(), lay, edited_all ? nullptr : &edited, !stale && !edited_all);
  // What the kept layer must paint again, and where the ideas laid out anew paint now.
  if (lay.changed_all || layer_changed_.size() + lay.changed.size() > 512) {
    layer_all_ = true;
    layer_changed_.clear();
  } else if (!layer_all_) {
    layer_changed_.insert(layer_changed_.end(), lay.changed.begin(), lay.changed.end());
  }
  if (lay.changed_all || lay.changed.size() > 512 || grid_.entries() > 4 * lay.order.size() + 1024) {
    grid_.clear();
  } else if (!grid_.empty()) {
    for (size_t i : lay.changed) {
      file_in_grid(i);
      // The connectors to its ideas start at its box.
      for (uint32_t k = lay.placed.kid_at[i]; k < lay.placed.kid_end[i]; ++k) file_in_grid(lay.placed.kids[k]);
    }
  }
  edited.clear();
  edited_all = false;
  stale = text_stale = false;
  if (fitted && view_w > 0) do_fit();
}

void MindmapView::file_in_grid(size_t idx) {
  const Spot& s = lay.spots[idx];
  grid_.add(lay.placed.pos[idx], s, s.parent == Spot::kNone ? nullptr : &lay.spots[s.parent]);
}

void MindmapView::set_dark(bool d) {
  if (d != dark) stale = true;
  dark = d;
}

void MindmapView::set_read_only(bool ro) {
  if (ro) {
    // A drag cut short puts the idea back: viewing mode changes nothing.
    if (drag.kind == Ptr::Move && drag.moved) {
      map.nodes[drag.idx].offset = drag.offset;
      stale = true;
    }
    drag = Ptr{};
    commit_edit(false);
  }
  read_only = ro;
}

std::string MindmapView::status() const {
  if (!idea_count_) idea_count_ = map.all(map.root).size() - 1;
  return " — " + std::to_string(*idea_count_) + " " + std::string(tr("ý", "ideas"));
}

}  // namespace views::mindmap
