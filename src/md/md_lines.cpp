/*
 * Finds, changes and walks lines in a counted tree whose nodes several values may share. A lookup
 * goes down by subtracting the line counts of the children it passes; a write does the same but
 * first clones each shared node on its way. Inserts and erases drop the cached pointers and log
 * the change before they alter the tree, and overfull nodes travel back up the recursion as
 * pieces. The log is what changes_since() replays for a reader. Iterators hold raw node pointers,
 * so they last only while the tree is not written.
 */
#include "md/md_lines.h"

#include <algorithm>
#include <set>

namespace md {

// Deleting a node destroys its child handles, so the release runs down the tree and stops at nodes
// that something else still holds.
Lines::Ref::~Ref() {
  if (p_ && --p_->refs == 0) delete p_;
}

Lines::Lines(std::vector<std::string> v) { insert(0, std::move(v)); }

// Must be applied from the root downwards: cloning a node copies its child handles and so raises
// the children's counts, which makes the next call one level down clone as well. The clone starts
// with a count of one, held by r.
Lines::Node& Lines::own(Ref& r) {
  if (r->refs > 1) r = Ref(new Node(*r.get()));
  return *r.get();
}

// The index must be below size(), as the walk has no end check. With two leaves of 20 and 10
// lines, index 25 becomes 5 in the second leaf, whose first line is then 25 − 5 = 20.
const std::string& Lines::operator[](std::size_t i) const {
  if (read_leaf_ && i >= read_first_ && i - read_first_ < read_leaf_->lines.size())
    return read_leaf_->lines[i - read_first_];
  const std::size_t line = i;
  const Node* n = root_.get();
  while (!n->leaf) {
    std::size_t k = 0;
    while (i >= n->sizes[k]) i -= n->sizes[k++];
    n = n->kids[k].get();
  }
  read_leaf_ = n;
  read_first_ = line - i;
  return n->lines[i];
}

void Lines::note(Op op, std::size_t a, std::size_t b) {
  ++revision_;
  // The merged entry takes the newest revision, so a reader who stopped between two edits of the
  // line still gets it reported.
  if (op == Op::Edit && !log_.empty() && log_.back().op == Op::Edit && log_.back().a == a) {
    log_.back().revision = revision_;
    return;
  }
  // The dropped entry's revision becomes the floor: a reader at exactly that revision has already
  // seen it and needs only later entries.
  if (log_.size() == kLogMax) {
    floor_ = log_.front().revision;
    log_.erase(log_.begin());
  }
  log_.push_back({revision_, op, a, b});
}

Lines::Span Lines::changes_since(uint64_t since) const {
  Span s;
  s.from = s.to = size();
  if (since == revision_) {
    s.known = true;
    return s;
  }
  if (since < floor_ || since > revision_) return s;
  // The changes after `since`, replayed over an empty span.
  std::size_t from = npos, to = 0;
  auto touch = [&](std::size_t a, std::size_t b) {
    if (from == npos) {
      from = a;
      to = b;
    } else {
      from = std::min(from, a);
      to = std::max(to, b);
    }
  };
  for (const Change& c : log_) {
    if (c.revision <= since) continue;
    switch (c.op) {
      case Op::Edit: touch(c.a, c.a + 1); break;
      case Op::Insert:
        // Lines at or after the place move down by the count inserted.
        if (from != npos) {
          from = std::min(from, c.a);
          if (to > c.a) to += c.b;
        }
        touch(c.a, c.a + c.b);
        break;
      case Op::Erase: {
        // Lines from the range's end on move up to its start; the range leaves an empty span.
        auto moved = [&](std::size_t v) { return v >= c.b ? v - (c.b - c.a) : std::min(v, c.a); };
        // With a span of [4, 9) and lines [2, 6) erased, 4 lies in the range and falls to 2, while
        // 9 becomes 5, giving [2, 5).
        if (from != npos) {
          from = moved(from);
          to = moved(to);
        }
        touch(c.a, c.a);
        break;
      }
    }
  }
  s.known = true;
  if (from != npos) {
    s.from = from;
    s.to = to;
  }
  return s;
}

// The change is logged even when the cached line is returned without a walk. Use the reference
// before the next copy, insert or erase: after a copy the leaf is shared, and a late write would
// show in both values.
std::string& Lines::edit(std::size_t i) {
  changed_from_ = std::min(changed_from_, i);
  note(Op::Edit, i, i + 1);
  if (last_edit_ && last_edit_line_ == i) return *last_edit_;
  const std::size_t line = i;
  read_leaf_ = nullptr;
  Node* n = &own(root_);
  while (!n->leaf) {
    std::size_t k = 0;
    while (i >= n->sizes[k]) i -= n->sizes[k++];
    n = &own(n->kids[k]);
  }
  last_edit_ = &n->lines[i];
  last_edit_line_ = line;
  read_leaf_ = n;
  read_first_ = line - i;
  return *last_edit_;
}

namespace {

// Splits n items into the fewest pieces of at most `piece` items, as even as possible.
std::vector<std::size_t> piece_sizes(std::size_t n, std::size_t piece) {
  // n must not be zero. 33 items in pieces of 24 give two pieces, of 17 and 16.
  std::size_t count = (n + piece - 1) / piece;
  std::vector<std::size_t> out(count, n / count);
  for (std::size_t i = 0; i < n % count; ++i) ++out[i];
  return out;
}

}  // namespace

// Groups nodes under new inner nodes of at most kKidsPiece children each.
std::vector<Lines::Ref> Lines::group(std::vector<Ref> kids) {
  std::vector<Ref> out;
  std::size_t at = 0;
  for (std::size_t n : piece_sizes(kids.size(), kKidsPiece)) {
    Node* p = new Node();
    p->leaf = false;
    for (std::size_t k = at; k < at + n; ++k) {
      // The counts are read first, since moving the handle leaves kids[k] null.
      p->size += kids[k]->size;
      p->sizes.push_back(kids[k]->size);
      p->kids.push_back(std::move(kids[k]));
    }
    at += n;
    out.emplace_back(p);
  }
  return out;
}

// Inserts v before line i of the subtree; returns the nodes that replace it when it grew
// past its bound, else nothing.
std::vector<Lines::Ref> Lines::insert_in(Ref& r, std::size_t i, std::vector<std::string>& v) {
  Node& n = own(r);
  const std::size_t added = v.size();
  n.size += added;
  if (n.leaf) {
    n.lines.insert(n.lines.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(v.begin()),
                   std::make_move_iterator(v.end()));
    if (n.lines.size() <= kLeafMax) return {};
    std::vector<Ref> out;
    std::size_t at = 0;
    for (std::size_t c : piece_sizes(n.lines.size(), kLeafPiece)) {
      Node* p = new Node();
      p->lines.assign(std::make_move_iterator(n.lines.begin() + static_cast<std::ptrdiff_t>(at)),
                      std::make_move_iterator(n.lines.begin() + static_cast<std::ptrdiff_t>(at + c)));
      p->size = c;
      at += c;
      out.emplace_back(p);
    }
    return out;
  }
  // A place on the border of two children goes to the end of the left one, unlike a read, which
  // takes the right one; the last child takes appends.
  std::size_t k = 0;
  while (k + 1 < n.kids.size() && i > n.sizes[k]) i -= n.sizes[k++];
  std::vector<Ref> pieces = insert_in(n.kids[k], i, v);
  if (pieces.empty()) {
    n.sizes[k] += added;
    return {};
  }
  // The child that split has had its contents moved out, so its pieces take its place in both kids
  // and sizes, which must stay parallel.
  const auto at = static_cast<std::ptrdiff_t>(k);
  n.kids.erase(n.kids.begin() + at);
  n.sizes.erase(n.sizes.begin() + at);
  for (std::size_t p = 0; p < pieces.size(); ++p)
    n.sizes.insert(n.sizes.begin() + at + static_cast<std::ptrdiff_t>(p), pieces[p]->size);
  n.kids.insert(n.kids.begin() + at, std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
  if (n.kids.size() <= kKidsMax) return {};
  return group(std::move(n.kids));
}

void Lines::insert(std::size_t i, std::vector<std::string> v) {
  if (v.empty()) return;
  changed_from_ = std::min(changed_from_, i);
  forget();
  if (!root_) root_ = Ref(new Node());
  i = std::min(i, size());
  note(Op::Insert, i, v.size());
  // Each round of grouping adds one level above all pieces, so leaves stay equally deep. 10,000
  // lines inserted into an empty value make 417 leaves, then 18 inner nodes, then one root.
  std::vector<Ref> pieces = insert_in(root_, i, v);
  if (pieces.empty()) return;
  while (pieces.size() > 1) pieces = group(std::move(pieces));
  root_ = std::move(pieces[0]);
}

void Lines::erase_in(Ref& r, std::size_t a, std::size_t b) {
  Node& n = own(r);
  n.size -= b - a;
  if (n.leaf) {
    n.lines.erase(n.lines.begin() + static_cast<std::ptrdiff_t>(a), n.lines.begin() + static_cast<std::ptrdiff_t>(b));
    return;
  }
  // Offsets count in the numbering before the erase, hence the saved ks. For children of 10, 10
  // and 10 lines, erasing [5, 20) cuts the first to 5, drops the second whole and leaves the third
  // untouched.
  std::size_t off = 0;
  for (std::size_t k = 0; k < n.kids.size() && off < b; ++k) {
    const std::size_t ks = n.sizes[k];
    if (off + ks > a) {
      const std::size_t ka = std::max(a, off) - off, kb = std::min(b, off + ks) - off;
      if (ka == 0 && kb == ks) n.kids[k] = Ref();
      else erase_in(n.kids[k], ka, kb);
      n.sizes[k] -= kb - ka;
    }
    off += ks;
  }
  std::size_t w = 0;
  for (std::size_t k = 0; k < n.kids.size(); ++k) {
    if (!n.kids[k]) continue;
    if (w != k) {
      n.kids[w] = std::move(n.kids[k]);
      n.sizes[w] = n.sizes[k];
    }
    ++w;
  }
  n.kids.resize(w);
  n.sizes.resize(w);
}

void Lines::erase(std::size_t a, std::size_t b) {
  b = std::min(b, size());
  if (a >= b) return;
  changed_from_ = std::min(changed_from_, a);
  forget();
  note(Op::Erase, a, b);
  // Erasing everything drops the root, so erase_in() need not leave a node without lines.
  if (a == 0 && b == size()) {
    root_ = Ref();
    return;
  }
  erase_in(root_, a, b);
  while (!root_->leaf && root_->kids.size() == 1) {
    // The handle is copied, not moved out, because a root reached in a later round may still be
    // shared and must keep its child.
    Ref only = root_->kids[0];
    root_ = std::move(only);
  }
}

void Lines::const_iterator::descend(const Node* n) {
  while (true) {
    path_.emplace_back(n, 0);
    if (n->leaf) return;
    n = n->kids[0].get();
  }
}

// Steps within the leaf, else climbs to the nearest ancestor with a further child and goes down
// its left edge. This relies on no leaf being empty; an emptied path equals end().
Lines::const_iterator& Lines::const_iterator::operator++() {
  if (++path_.back().second < path_.back().first->lines.size()) return *this;
  path_.pop_back();
  while (!path_.empty()) {
    auto& [n, k] = path_.back();
    if (++k < n->kids.size()) {
      descend(n->kids[k].get());
      return *this;
    }
    path_.pop_back();
  }
  return *this;
}

Lines::const_iterator Lines::begin() const {
  const_iterator it;
  if (root_ && root_->size > 0) it.descend(root_.get());
  return it;
}

std::vector<std::string> Lines::to_vector() const { return {begin(), end()}; }

std::vector<std::string_view> Lines::views() const {
  std::vector<std::string_view> out;
  out.reserve(size());
  for (const std::string& s : *this) out.emplace_back(s);
  return out;
}

// No line feed follows the last line, so no lines and one empty line both give an empty string.
std::string Lines::join() const {
  std::string out;
  bool first = true;
  for (const std::string& s : *this) {
    if (!first) out += '\n';
    first = false;
    out += s;
  }
  return out;
}

bool Lines::operator==(const Lines& o) const { return size() == o.size() && std::equal(begin(), end(), o.begin()); }

bool Lines::operator==(const std::vector<std::string>& o) const {
  return size() == o.size() && std::equal(begin(), end(), o.begin());
}

// Leaves are compared by address: equal text in separate nodes does not count.
std::size_t Lines::shared_leaves(const Lines& o) const {
  auto leaves = [](const Lines& l) {
    std::set<const Node*> out;
    std::vector<const Node*> todo;
    if (l.root_) todo.push_back(l.root_.get());
    while (!todo.empty()) {
      const Node* n = todo.back();
      todo.pop_back();
      if (n->leaf) out.insert(n);
      for (const Ref& k : n->kids) todo.push_back(k.get());
    }
    return out;
  };
  auto a = leaves(*this), b = leaves(o);
  std::size_t n = 0;
  for (const Node* p : a) n += b.count(p);
  return n;
}

}  // namespace md
