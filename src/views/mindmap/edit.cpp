// Structural edits of the mind map: adding, removing, moving and copying ideas.
#include <algorithm>

#include "views/mindmap/doc.h"
#include "views/mindmap/text.h"

namespace views::mindmap::doc {

namespace {

// `idx` must have a parent, since the optional is dereferenced unchecked; callers turn the root
// away first. The reference lives inside the parent node, so it dies as soon as `nodes` grows.
std::vector<size_t>& siblings(Map& m, size_t idx) { return m.nodes[*m.nodes[idx].parent].children; }

// Gives `v.size()` when `idx` is not in the list, which `remove` takes as "not found".
size_t pos_in(const std::vector<size_t>& v, size_t idx) {
  return static_cast<size_t>(std::find(v.begin(), v.end(), idx) - v.begin());
}

}  // namespace

// Parent first, then its children in order: they are pushed in reverse so that the first child is
// popped next. Folded branches are walked too.
std::vector<size_t> Map::all(size_t start) const {
  std::vector<size_t> out, stack{start};
  while (!stack.empty()) {
    size_t i = stack.back();
    stack.pop_back();
    out.push_back(i);
    const auto& ch = nodes[i].children;
    stack.insert(stack.end(), ch.rbegin(), ch.rend());
  }
  return out;
}

size_t Map::add_child(size_t parent, std::string_view text) {
  Node n = Node::make(text);
  n.parent = parent;
  size_t idx = nodes.size();
  nodes.push_back(std::move(n));
  // The parent is looked up by index after the push, because growing `nodes` may move the nodes
  // and leave an earlier reference dangling.
  nodes[parent].children.push_back(idx);
  nodes[parent].folded = false;
  return idx;
}

size_t Map::add_sibling(size_t idx, bool before) {
  // The root has no siblings, so the request becomes a new last child of the root, whatever
  // `before` says.
  if (idx == root || !nodes[idx].parent) return add_child(root, "");
  Node n;
  n.parent = nodes[idx].parent;
  size_t id = nodes.size();
  nodes.push_back(std::move(n));
  // Fetched only after the push above, which may have moved the parent node.
  auto& sib = siblings(*this, idx);
  size_t p = pos_in(sib, idx);
  // With `idx` at position 2, "before" inserts at 2 and "after" at 3. The minimum keeps the
  // insertion within the list if `idx` was not found in it.
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(before ? p : std::min(p + 1, sib.size())), id);
  return id;
}

// Only unlinks the idea from its parent's list. The node and its branch stay in `nodes`, so the
// indices of other ideas remain valid. Returns a neighbour: the next sibling, else the previous
// one, else the parent.
std::optional<size_t> Map::remove(size_t idx) {
  if (idx == root || !nodes[idx].parent) return std::nullopt;
  size_t parent = *nodes[idx].parent;
  auto& sib = nodes[parent].children;
  size_t p = pos_in(sib, idx);
  if (p == sib.size()) return std::nullopt;
  sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(p));
  if (p < sib.size()) return sib[p];
  if (p > 0) return sib[p - 1];
  return parent;
}

bool Map::outdent(size_t idx) {
  if (idx == root || !nodes[idx].parent) return false;
  size_t parent = *nodes[idx].parent;
  // A child of the root cannot go further out, as that would make it a second root.
  if (!nodes[parent].parent) return false;
  size_t grand = *nodes[parent].parent;
  auto& sib = nodes[parent].children;
  sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(pos_in(sib, idx)));
  auto& up = nodes[grand].children;
  // Lands directly after its former parent: in [A, P, B], with P at 1, the idea goes to 2.
  up.insert(up.begin() + static_cast<std::ptrdiff_t>(pos_in(up, parent) + 1), idx);
  nodes[idx].parent = grand;
  return true;
}

bool Map::move_sib(size_t idx, long step) {
  if (idx == root || !nodes[idx].parent) return false;
  auto& sib = siblings(*this, idx);
  long p = static_cast<long>(pos_in(sib, idx));
  long q = p + step;
  // No wrapping round at the ends. The positions are signed so that a step below 0 is seen here.
  if (q < 0 || q >= static_cast<long>(sib.size())) return false;
  std::swap(sib[static_cast<size_t>(p)], sib[static_cast<size_t>(q)]);
  return true;
}

bool Map::reparent(size_t idx, size_t new_parent) {
  if (idx == root || !nodes[idx].parent || new_parent == idx || nodes[idx].parent == new_parent) return false;
  // Refuse a drop into the idea's own branch. The walk up is bounded by the node count.
  std::optional<size_t> up = new_parent;
  for (size_t steps = 0; up && steps <= nodes.size(); ++steps) {
    if (*up == idx) return false;
    up = nodes[*up].parent;
  }
  auto& sib = siblings(*this, idx);
  sib.erase(std::remove(sib.begin(), sib.end(), idx), sib.end());
  nodes[new_parent].folded = false;
  nodes[new_parent].children.push_back(idx);
  nodes[idx].parent = new_parent;
  // An offset is relative to the place the layout computes, which is a different one under the new
  // parent.
  nodes[idx].offset.reset();
  return true;
}

size_t Map::graft(const Map& src, size_t src_idx, size_t new_parent) {
  // Copies in the order a recursive walk would: each copy, then its children's copies in order.
  std::optional<size_t> first;
  std::vector<std::pair<size_t, size_t>> stack{{src_idx, new_parent}};
  while (!stack.empty()) {
    auto [s, parent] = stack.back();
    stack.pop_back();
    const Node& from = src.nodes[s];
    Node n;
    n.parent = parent;
    n.offset = from.offset;
    n.text = from.text;
    n.note = from.note;
    n.style = from.style;
    n.media = from.media;
    n.folded = from.folded;
    n.task = from.task;
    size_t idx = nodes.size();
    nodes.push_back(std::move(n));
    nodes[parent].children.push_back(idx);
    if (!first) first = idx;
    // Pushed in reverse so that copies are made, and appended to their parent's copy, in the
    // source order.
    for (auto c = from.children.rbegin(); c != from.children.rend(); ++c) stack.push_back({*c, idx});
  }
  return *first;
}

std::vector<size_t> Map::paste_outline(size_t target, std::string_view text) {
  // A throwaway heading gives the parser a root, so the pasted top-level lines become its
  // children.
  std::string joined = "# _\n";
  for (size_t a = 0; a <= text.size();) {
    size_t e = text.find('\n', a);
    if (e == std::string_view::npos) e = text.size();
    std::string_view line = text.substr(a, e - a);
    // A carriage return directly before a line feed goes with it.
    if (e < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    a = e + 1;
    // Bullets keep their indent and so their nesting; other lines with text become top-level
    // bullets, and blank ones stay blank.
    if (bullet(line)) joined += line;
    else if (!text::trim(line).empty()) joined += "- " + std::string(text::trim(line));
    joined += '\n';
  }
  Map tmp = Map::parse(joined);
  std::vector<size_t> out;
  // Each top-level idea is copied with its whole branch, in the order pasted.
  for (size_t c : tmp.nodes[tmp.root].children) out.push_back(graft(tmp, c, target));
  if (!out.empty()) nodes[target].folded = false;
  return out;
}

std::string Map::branch_markdown(size_t idx) const {
  std::string out;
  if (idx == root) {
    out = "# " + nodes[idx].text;
    // Starts from depth 0, like a lone branch below; `push_node` itself adds the line feed after
    // the heading.
    for (size_t c : nodes[idx].children) push_node(out, c, 0, false);
  } else {
    push_node(out, idx, 0, false);
  }
  return out;
}

}  // namespace views::mindmap::doc
