// Named commands of the whiteboard and the operations on many nodes behind them: copy, cut and
// paste through the clipboard, duplicate, delete and setting one key on the selection.
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "doc-core/utf8.h"
#include "platform/clipboard.h"
#include "store/ids.h"
#include "views/board/board_util.h"
#include "views/board/board_view.h"
#include "views/board/palette.h"

namespace views::board {

namespace {

// Maps command names to board operations and carries out those that work on many nodes. Copying
// widens the selection to the nodes that belong with it and writes them as JSON text; pasting
// knows that text by its marker and turns other text into sticky notes, one per line. Paste and
// duplicate meet in paste_nodes, which gives the copies new ids and rewires their references.
// Paste, duplicate, delete and set_all call checkpoint() before their first change, while the
// helpers paste_nodes and remove_ids leave that to their callers. last_clip_ and paste_count_ tie
// a copy to later pastes.
constexpr std::string_view kClipOpen = "{\"$vorn\":\"board-clip\",\"nodes\":[";
constexpr float kStep = 24;

// A node's box as it stands alone: text nodes grow to their text.
doc::Bx box_alone(Fonts& fonts, const Node& n) {
  // Only a text node's box depends on its layout. The width is the laid-out one and the height
  // never falls below the stored one: three lines of 24 with a stored height of 28 give 72.
  doc::Bx b = doc::box_of(n);
  if (n.ty() != "text") return b;
  auto l = lay_node(fonts, n, n.text("text"), nullptr);
  if (!l) return b;
  float tall = l->line_height * static_cast<float>(l->lines.size());
  return {b.x, b.y, l->w, std::isnan(tall) ? b.h : std::max(b.h, tall)};
}

// std::round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
float round_half_away(float v) { return std::round(v); }

}  // namespace

bool BoardView::command(ViewCtx& ctx, std::string_view name) { return command_in(ctx.fonts, name, ctx.clipboard); }

// Returns true for every known name, even when the command changed nothing, such as a delete on a
// read-only board. False means only that the name is unknown.
bool BoardView::command_in(Fonts& fonts, std::string_view name, platform::Clipboard* clipboard) {
  settle(fonts);
  if (name == "undo" || name == "redo") {
    finish_edit(fonts);
    undo_step(name == "redo");
  } else if (name == "copy" || name == "cut") {
    copy(clipboard, name == "cut");
  } else if (name == "paste" || name == "pastePlain") {
    // Stays empty without a clipboard or without text on it; on the board that yields no lines and
    // changes nothing.
    std::string text;
    if (clipboard)
      if (auto t = clipboard->text()) text = std::move(*t);
    // During an edit the text goes in as it is, even if it is a board clip.
    if (edit_) edit_insert(text);
    else if (!read_only_) paste_text(fonts, text);
  } else if (name == "delete") {
    if (!read_only_) delete_sel();
  } else if (name == "selectAll") {
    if (edit_) {
      edit_->caret = edit_->text.size();
    } else {
      selection_.clear();
      // Locked nodes are selected too; delete_sel passes over them later.
      for (const Node& n : doc_.nodes) selection_.push_back(n.id());
    }
  } else if (name == "duplicate") {
    duplicate(fonts);
  } else if (name == "zoomIn") {
    // One step in and one out cancel, except at the limits: 3.5 would become 4.375 and stops at 4.
    zoom_centre(std::clamp(zoom_ * 1.25f, 0.1f, 4.0f));
  } else if (name == "zoomOut") {
    zoom_centre(std::clamp(zoom_ / 1.25f, 0.1f, 4.0f));
  } else if (name == "zoom100") {
    zoom_centre(1);
  } else if (name == "zoomFit" || name == "fit") {
    fit(fonts, 1.5f);
  } else {
    return false;
  }
  return true;
}

// --- copy --------------------------------------------------------------------------------------

std::string BoardView::clip_payload(const std::vector<Node>& nodes) {
  std::string out(kClipOpen);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i) out += ',';
    doc::node_json(nodes[i], out);
  }
  // Closes the array and the object that kClipOpen opened, so an empty list still gives valid
  // JSON.
  out += "]}";
  return out;
}

void BoardView::copy(platform::Clipboard* clipboard, bool cut) {
  if (edit_) {
    // Copying out of an edit leaves last_clip_ and paste_count_ alone.
    if (clipboard) clipboard->set(std::nullopt, edit_->text);
    return;
  }
  std::vector<Node> nodes = clip_nodes(selection_);
  if (nodes.empty()) return;
  std::string payload = clip_payload(nodes);
  // Only a payload the clipboard took counts as copied, and only then does a cut remove anything.
  if (!clipboard || !clipboard->set(std::nullopt, payload)) return;
  last_clip_ = std::move(payload);
  // The first paste of this payload then counts as 1 and lands one step away.
  paste_count_ = 0;
  // On a read-only board a cut is just a copy.
  if (cut && !read_only_) delete_sel();
}

// Returns copies in board order, not in selection order, which keeps their stacking. A selected
// section brings its direct children, a diagram all its descendants, and a connector comes along
// when both its ends do.
std::vector<Node> BoardView::clip_nodes(const std::vector<std::string>& ids) const {
  // s holds the ids asked for, sec the sections among them, desc what lies below the diagrams
  // taken, and k all nodes to copy other than connectors.
  std::unordered_set<std::string> s(ids.begin(), ids.end()), sec, desc, k;
  for (const std::string& id : ids)
    if (const Node* n = node(id); n && n->ty() == "section") sec.insert(id);
  for (const Node& n : doc_.nodes) {
    if (n.ty() != "diagram") continue;
    const std::string* p = parent_of(n);
    // A section reaches only its direct children, so a diagram inside it must add its own
    // descendants: for section S holding diagram D holding element E, selecting S takes D by its
    // parent and E through desc.
    if (s.contains(n.id()) || (p && sec.contains(*p)))
      for (std::string& d : descendants(n.id())) desc.insert(std::move(d));
  }
  // k has to be complete before the output pass, since a connector may stand in the list ahead of
  // the nodes it joins.
  for (const Node& n : doc_.nodes) {
    if (n.ty() == "connector") continue;
    std::string id = n.id();
    const std::string* p = parent_of(n);
    if (s.contains(id) || (p && sec.contains(*p)) || desc.contains(id)) k.insert(id);
  }
  std::vector<Node> out;
  for (const Node& n : doc_.nodes) {
    if (n.ty() != "connector") {
      if (k.contains(n.id())) out.push_back(n);
      continue;
    }
    End f = n.end("from"), t = n.end("to");
    auto in_k = [&](const End& e) { return e.kind == End::NodeRef && node(e.id) && k.contains(e.id); };
    if (in_k(f) && in_k(t)) {
      out.push_back(n);
      continue;
    }
    // A connector with an end outside the copied set is kept only if it was selected itself.
    if (!s.contains(n.id())) continue;
    Node copy = n;
    bool ok = true;
    // An end on a node that is not copied becomes a fixed point at that node's centre. A connector
    // with a missing end, or one naming a node that does not exist, is dropped.
    for (const char* key : {"from", "to"}) {
      End e = n.end(key);
      if (e.kind == End::None) ok = false;
      else if (e.kind == End::NodeRef && !in_k(e)) {
        const Node* other = node(e.id);
        if (!other) ok = false;
        else {
          End pt;
          pt.kind = End::Point;
          pt.pt = geom::center(*other);
          copy.set(key, pt.to_value());
        }
      }
    }
    if (ok) out.push_back(std::move(copy));
  }
  return out;
}

// --- paste -------------------------------------------------------------------------------------

void BoardView::paste_text(Fonts& fonts, std::string_view text) {
  // Nesting past the bound would not read back as a board; such a text pastes nothing.
  if (doc::too_deep(text)) return;
  // Parsing without exceptions gives a discarded value for malformed text. Text such as "12" is
  // valid JSON but no object, so it too ends up in paste_lines.
  Json v = Json::parse(text.begin(), text.end(), nullptr, false);
  if (!v.is_discarded() && v.is_object()) {
    auto marker = v.find("$vorn"), nodes = v.find("nodes");
    if (marker != v.end() && marker->is_string() && *marker == "board-clip" && nodes != v.end() && nodes->is_array()) {
      paste_payload(fonts, *nodes, text);
      return;
    }
  }
  paste_lines(text);
}

void BoardView::paste_payload(Fonts& fonts, const Json& array, std::string_view text) {
  std::vector<Node> nodes;
  // Entries without a non-empty string id and type are skipped; the others are still pasted.
  for (const Json& e : array) {
    if (!e.is_object()) continue;
    auto id = e.find("id"), ty = e.find("type");
    if (id == e.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) continue;
    if (ty == e.end() || !ty->is_string() || ty->get_ref<const std::string&>().empty()) continue;
    nodes.emplace_back(e);
  }
  if (nodes.empty()) return;
  // The same text again takes the next step, any other text starts at 1. As the text is remembered
  // below, a clip from elsewhere steps on in the same way.
  uint32_t count = text == last_clip_ ? paste_count_ + 1 : 1;
  paste_count_ = count;
  last_clip_ = std::string(text);

  bool any = false;
  float l = 0, t = 0, r = 0, b = 0;
  for (const Node& n : nodes) {
    // Connectors stay out of the bounds: new_link gives them a zero box at the origin, which would
    // stretch the area.
    if (n.ty() == "connector") continue;
    doc::Bx bx = box_alone(fonts, n);
    if (!any) l = bx.x, t = bx.y, r = bx.x + bx.w, b = bx.y + bx.h, any = true;
    else l = std::min(l, bx.x), t = std::min(t, bx.y), r = std::max(r, bx.x + bx.w), b = std::max(b, bx.y + bx.h);
  }
  float dx = kStep, dy = kStep;
  if (any) {
    // The visible area in board units, undoing screen = pan + zoom * board. With pan -200, zoom 2
    // and a view 800 wide it runs from 100 to 500.
    float vl = -pan_.x / zoom_, vt = -pan_.y / zoom_;
    float vr = vl + view_size_.x / zoom_, vb = vt + view_size_.y / zoom_;
    if (l < vr && t < vb && vl < r && vt < b) {
      // While the original area is in view, each repeat moves on by another step: 24, 48, 72.
      dx = dy = kStep * static_cast<float>(count);
    } else {
      Pt c = centre();
      // Out of view, the middle of the clip moves to the middle of the view. Rounding the offset
      // keeps whole coordinates whole.
      dx = round_half_away(c.x - (l + r) / 2);
      dy = round_half_away(c.y - (t + b) / 2);
    }
  }
  checkpoint();
  std::vector<std::string> ids = paste_nodes(nodes, dx, dy);
  reparent();
  selection_ = std::move(ids);
}

void BoardView::paste_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // After a trailing newline start equals the size, which substr accepts and answers with an empty
  // line. Blank lines do not count towards the 100.
  while (start <= text.size() && lines.size() < 100) {
    size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? text.npos : lf - start);
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!line.empty() && ws(line.front())) line.remove_prefix(1);
    while (!line.empty() && ws(line.back())) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  if (lines.empty()) return;
  checkpoint();
  const size_t n = lines.size();
  // A grid about as wide as it is high: 5 lines give 3 columns and 2 rows.
  const size_t columns = static_cast<size_t>(std::ceil(std::sqrt(static_cast<float>(n))));
  Pt c = centre();
  // Notes are 160 wide and 180 apart. Three columns start 270 left of the centre, and the first
  // row is centred vertically on it.
  float x0 = c.x - static_cast<float>(columns) * 180 / 2, y0 = c.y - 80;
  std::vector<std::string> ids;
  for (size_t i = 0; i < n; ++i) {
    float col = static_cast<float>(i % columns), row = static_cast<float>(i / columns);
    Pairs p = base("sticky", x0 + 180 * col, y0 + 180 * row, 160, 160);
    p.emplace_back("color", "yellow");
    std::string_view line = lines[i];
    p.emplace_back("text", std::string(utf8::first_chars(line, 2000)));
    ids.push_back(add(doc::mk(std::move(p))));
  }
  reparent();
  selection_ = std::move(ids);
}

// Returns the new ids in input order, without those of dropped connectors. The selection is left
// to the caller.
std::vector<std::string> BoardView::paste_nodes(const std::vector<Node>& nodes, float dx, float dy) {
  // Every pasted node gets an id of its own; references to an id that several pasted nodes
  // share follow the last of them.
  std::vector<std::string> fresh;
  std::unordered_map<std::string, std::string> map;
  fresh.reserve(nodes.size());
  // All ids are mapped before any node is copied, because a child may come before its parent and a
  // connector before its ends.
  for (const Node& n : nodes) {
    fresh.push_back(store::new_id());
    map[n.id()] = fresh.back();
  }
  std::vector<Node> copies;
  std::vector<std::string> ids;
  for (size_t i = 0; i < nodes.size(); ++i) {
    Node c(nodes[i].map);
    c.set_str("id", fresh[i]);
    // A copy starts out unlocked even if its original is locked.
    c.remove("locked");
    if (c.get("t")) c.set("t", doc::now_ms());
    // A parent pasted along is replaced by its copy. Otherwise the link is cut, except for an "el"
    // node, which keeps naming its old parent and so can be duplicated within its diagram.
    if (const std::string* p = parent_of(c)) {
      auto it = map.find(*p);
      if (it != map.end()) c.set_str("parent", it->second);
      else if (c.ty() != "el") c.remove("parent");
    }
    if (c.ty() == "connector") {
      bool ok = true;
      for (const char* key : {"from", "to"}) {
        End e = c.end(key);
        if (e.kind == End::NodeRef) {
          // An end on a node moves with that node and needs only the new id; a fixed point has to
          // be shifted here. An end on a node outside the paste drops the connector.
          auto it = map.find(e.id);
          if (it == map.end()) ok = false;
          else e.id = it->second;
        } else if (e.kind == End::Point) {
          e.pt.x += dx;
          e.pt.y += dy;
        } else {
          ok = false;
        }
        if (ok) c.set(key, e.to_value());
      }
      if (!ok) continue;
    } else {
      c.set_num("x", c.x() + dx);
      c.set_num("y", c.y() + dy);
    }
    c.raw.reset();
    ids.push_back(fresh[i]);
    copies.push_back(std::move(c));
  }
  for (Node& c : copies) {
    std::string ty = c.ty();
    // Later nodes lie on top, so sections and diagrams go to the front of the list, behind the
    // rest.
    insert_node(ty == "section" || ty == "diagram" ? 0 : doc_.nodes.size(), std::move(c));
  }
  changed();
  return ids;
}

// --- duplicate, delete, set --------------------------------------------------------------------

void BoardView::duplicate(Fonts& fonts) {
  if (selection_.empty() || read_only_) return;
  std::vector<Node> nodes = clip_nodes(selection_);
  if (nodes.empty()) return;
  float dx = kStep, dy = kStep;
  bool section = false;
  std::vector<std::string> copied;
  for (const Node& n : nodes) {
    section = section || n.ty() == "section";
    copied.push_back(n.id());
  }
  if (section) {
    auto b = bbox_of(fonts, copied);
    // With a section among the nodes the copies go beside the originals instead of over them: a
    // width of 400 shifts them by 440.
    dx = (b ? b->w : 0) + 40;
    dy = 0;
  }
  std::vector<std::string> before = selection_;
  checkpoint();
  std::vector<std::string> ids = paste_nodes(nodes, dx, dy);
  reparent();
  std::unordered_set<std::string> was(before.begin(), before.end());
  selection_.clear();
  // This runs after reparent(), so it sees the final parents. A copy that now sits directly in a
  // previously selected node is left out of the new selection.
  for (const std::string& id : ids) {
    const Node* n = node(id);
    if (!n) continue;
    const std::string* p = parent_of(*n);
    if (!p || !was.contains(*p)) selection_.push_back(id);
  }
}

// Removes the given nodes, the descendants of diagrams and containers among them, and the
// connectors attached to anything removed.
void BoardView::remove_ids(const std::vector<std::string>& ids) {
  std::unordered_set<std::string> r(ids.begin(), ids.end());
  for (const std::string& id : ids)
    if (const Node* n = node(id); n && (n->ty() == "diagram" || doc::is_container(*n)))
      for (std::string& d : descendants(id)) r.insert(std::move(d));
  std::vector<bool> keep(doc_.nodes.size(), true);
  for (size_t i = 0; i < doc_.nodes.size(); ++i) {
    const Node& n = doc_.nodes[i];
    if (r.contains(n.id())) keep[i] = false;
    else if (n.ty() == "connector") {
      End f = n.end("from"), t = n.end("to");
      if ((f.kind == End::NodeRef && r.contains(f.id)) || (t.kind == End::NodeRef && r.contains(t.id))) keep[i] = false;
    }
  }
  keep_nodes(keep);
  // Children that stay although their parent went become free nodes. The loop runs on the
  // shortened list, so the positions from before keep_nodes no longer apply.
  for (size_t i = 0; i < doc_.nodes.size(); ++i)
    if (const std::string* p = parent_of(doc_.nodes[i]); p && r.contains(*p)) at_mut(i).remove("parent");
  std::erase_if(selection_, [&](const std::string& id) { return r.contains(id); });
  changed();
}

void BoardView::delete_sel() {
  std::vector<std::string> ids;
  for (const std::string& id : selection_)
    if (const Node* n = node(id); n && !is_locked(*n)) ids.push_back(id);
  // Checked before the checkpoint, so that a selection of locked nodes leaves no empty undo step.
  if (ids.empty()) return;
  checkpoint();
  remove_ids(ids);
  selection_.clear();
}

void BoardView::set_all(const std::string& key, const Json& value) {
  // One checkpoint covers the whole selection, so a single undo takes the value back from all
  // nodes.
  checkpoint();
  for (const std::string& id : selection_)
    if (Node* n = node_mut(id)) n->set(key, value);
  changed();
}

}  // namespace views::board
