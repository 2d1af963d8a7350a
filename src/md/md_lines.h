#pragma once
// The text of a page as a sequence of lines that copies in constant time: the lines sit in
// the leaves of a balanced tree whose nodes copies share until one of them writes (path
// copying). An undo snapshot of a long page therefore costs the few nodes an edit touches,
// not the whole text, and an edit costs a walk down the tree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace md {

class Lines {
  struct Node;
  // Shared handle with a plain (single-threaded) reference count.
  class Ref {
   public:
    Ref() = default;
    explicit Ref(Node* n) : p_(n) {}
    Ref(const Ref& o) : p_(o.p_) {
      if (p_) ++p_->refs;
    }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Ref& operator=(Ref o) noexcept {
      std::swap(p_, o.p_);
      return *this;
    }
    ~Ref();
    Node* get() const { return p_; }
    Node* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

   private:
    Node* p_ = nullptr;
  };
  struct Node {
    int refs = 1;
    bool leaf = true;
    std::size_t size = 0;            // lines below this node
    std::vector<std::string> lines;  // a leaf's lines
    std::vector<Ref> kids;           // an inner node's children, never empty ones
    std::vector<std::size_t> sizes;  // line count of each child, kept beside them for fast walks
    Node() = default;
    Node(const Node& o) : leaf(o.leaf), size(o.size), lines(o.lines), kids(o.kids), sizes(o.sizes) {}
  };

 public:
  Lines() = default;
  explicit Lines(std::vector<std::string> v);
  // A copy or a moved-into value reports every line as changed (see take_changed_from and
  // changes_since), and so does a value copied or moved from, after that.
  Lines(const Lines& o) : root_(o.root_), revision_(o.revision_ + 1), floor_(revision_) { o.last_edit_ = nullptr; }
  Lines(Lines&& o) noexcept : root_(std::move(o.root_)), revision_(o.revision_ + 1), floor_(revision_) {
    o.forget();
    o.changed_from_ = 0;
    o.restart();
  }
  Lines& operator=(const Lines& o) {
    root_ = o.root_;
    forget();
    o.last_edit_ = nullptr;
    changed_from_ = 0;
    restart(o.revision_);
    return *this;
  }
  Lines& operator=(Lines&& o) noexcept {
    root_ = std::move(o.root_);
    o.root_ = Ref();
    forget();
    o.forget();
    changed_from_ = o.changed_from_ = 0;
    restart(o.revision_);
    o.restart();
    return *this;
  }

  std::size_t size() const { return root_ ? root_->size : 0; }
  bool empty() const { return size() == 0; }
  const std::string& operator[](std::size_t i) const;
  const std::string& back() const { return (*this)[size() - 1]; }

  // Writable access to line i; copies the nodes on its path that another copy shares.
  std::string& edit(std::size_t i);
  void set(std::size_t i, std::string s) { edit(i) = std::move(s); }
  // Inserts the lines before index i (i >= size() appends).
  void insert(std::size_t i, std::vector<std::string> v);
  // Removes lines [a, b).
  void erase(std::size_t a, std::size_t b);

  // The first line index that may have changed since the last call (every edit lowers it;
  // npos when nothing changed), and starts a new watch. Lets one reader keep a per-line
  // cache of facts that depend only on the lines before it.
  std::size_t take_changed_from() { return std::exchange(changed_from_, npos); }
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The revision: a number that every change of the lines increases. A reader that keeps a copy of
  // the lines notes the revision it read, and later asks which lines changed since: the lines
  // [from, to) (as indexed now) may differ from those at that revision; the lines before `from`
  // are unchanged, and so are the lines from `to` on, which were the last size() − to lines then
  // too. `known` is false when the reader must compare every line itself: for a revision this
  // value does not remember (the last kLogMax changes are kept), and for any revision before
  // this value was copied, assigned or moved. Asking changes nothing, so any number of readers
  // can follow the same lines.
  struct Span {
    bool known = false;
    std::size_t from = 0, to = 0;
  };
  uint64_t revision() const { return revision_; }
  Span changes_since(uint64_t revision) const;

  std::vector<std::string> to_vector() const;
  std::vector<std::string_view> views() const;
  std::string join() const;  // lines joined by line feeds

  bool operator==(const Lines& o) const;
  bool operator==(const std::vector<std::string>& o) const;

  // Number of leaves this value shares with another (for inspecting the sharing).
  std::size_t shared_leaves(const Lines& o) const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;
    const_iterator() = default;
    reference operator*() const { return path_.back().first->lines[path_.back().second]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      auto t = *this;
      ++*this;
      return t;
    }
    bool operator==(const const_iterator& o) const {
      if (path_.empty() || o.path_.empty()) return path_.empty() == o.path_.empty();
      return path_.back() == o.path_.back();
    }

   private:
    friend class Lines;
    void descend(const Node* n);
    std::vector<std::pair<const Node*, std::size_t>> path_;  // empty at the end
  };
  const_iterator begin() const;
  const_iterator end() const { return {}; }

 private:
  // Bounds of a leaf's lines and an inner node's children, and the size of the pieces an
  // overfull node splits into. A write after a snapshot copies one node per level, each
  // touching its children's counts, so nodes stay small; a 10,000-line page is three deep.
  static constexpr std::size_t kLeafMax = 32, kLeafPiece = 24;
  static constexpr std::size_t kKidsMax = 32, kKidsPiece = 24;
  static Node& own(Ref& r);
  static std::vector<Ref> insert_in(Ref& r, std::size_t i, std::vector<std::string>& v);
  static void erase_in(Ref& r, std::size_t a, std::size_t b);
  static std::vector<Ref> group(std::vector<Ref> kids);

  Ref root_;  // empty for no lines
  std::size_t changed_from_ = 0;
  // The change log: what each of the last changes did, oldest first, the revision after it, and the
  // oldest revision the log reaches back to. Repeated edits of one line are one entry.
  enum class Op : uint8_t { Edit, Insert, Erase };
  struct Change {
    uint64_t revision;
    Op op;
    std::size_t a, b;  // the line edited; the place and count inserted; the range erased
  };
  static constexpr std::size_t kLogMax = 64;
  uint64_t revision_ = 0, floor_ = 0;
  std::vector<Change> log_;
  void note(Op op, std::size_t a, std::size_t b);
  // Forgets the log: every revision before the next one becomes unknown.
  void restart(uint64_t other = 0) {
    revision_ = std::max(revision_, other) + 1;
    floor_ = revision_;
    log_.clear();
  }
  // The line that edit() last returned, while its whole path is still owned by this value
  // alone: repeated edits of one line (typing) skip the walk down the tree. Copies,
  // inserts and erases drop it.
  mutable std::string* last_edit_ = nullptr;
  std::size_t last_edit_line_ = 0;
  // The leaf that the last read found and the index of its first line, so that reads near
  // each other skip the walk too. Dropped whenever a write may have replaced the leaf.
  mutable const Node* read_leaf_ = nullptr;
  mutable std::size_t read_first_ = 0;
  void forget() const {
    last_edit_ = nullptr;
    read_leaf_ = nullptr;
  }
};

}  // namespace md
