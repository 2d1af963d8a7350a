#pragma once
// The text of a page as a sequence of lines that copies cheaply: lines live in chunks that
// copies share until one of them writes (copy on write), so undo snapshots of a long page
// cost a chunk list plus the chunks an edit touched, not the whole text.
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace md {

class Lines {
  struct Chunk {
    std::vector<std::string> v;
    int refs = 1;
  };
  // Shared handle with a plain (single-threaded) reference count.
  class Ref {
   public:
    Ref() = default;
    explicit Ref(Chunk* c) : p_(c) {}
    Ref(const Ref& o) : p_(o.p_) { if (p_) ++p_->refs; }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }
    ~Ref() { if (p_ && --p_->refs == 0) delete p_; }
    Chunk* get() const { return p_; }
    Chunk* operator->() const { return p_; }
   private:
    Chunk* p_ = nullptr;
  };

 public:
  Lines() = default;
  explicit Lines(std::vector<std::string> v);
  // A copy or a moved-into value reports every line as changed (see take_changed_from).
  Lines(const Lines& o) : chunks_(o.chunks_), starts_(o.starts_), size_(o.size_) {}
  Lines(Lines&& o) noexcept
      : chunks_(std::move(o.chunks_)), starts_(std::move(o.starts_)), size_(o.size_) { o.size_ = 0; o.changed_from_ = 0; }
  Lines& operator=(const Lines& o) {
    if (this != &o) { chunks_ = o.chunks_; starts_ = o.starts_; size_ = o.size_; changed_from_ = 0; }
    return *this;
  }
  Lines& operator=(Lines&& o) noexcept {
    if (this != &o) {
      chunks_ = std::move(o.chunks_); starts_ = std::move(o.starts_); size_ = o.size_; changed_from_ = 0;
      o.chunks_.clear(); o.starts_.clear(); o.size_ = 0; o.changed_from_ = 0;
    }
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::string& operator[](std::size_t i) const;
  const std::string& back() const { return (*this)[size_ - 1]; }

  // Writable access to line i; copies its chunk first when another copy shares it.
  std::string& edit(std::size_t i);
  void set(std::size_t i, std::string s) { edit(i) = std::move(s); }
  // Inserts the lines before index i (i == size() appends).
  void insert(std::size_t i, std::vector<std::string> v);
  // Removes lines [a, b).
  void erase(std::size_t a, std::size_t b);

  // The first line index that may have changed since the last call (every edit lowers it;
  // npos when nothing changed), and starts a new watch. Lets one reader keep a per-line
  // cache of facts that depend only on the lines before it.
  std::size_t take_changed_from() { return std::exchange(changed_from_, npos); }
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  std::vector<std::string> to_vector() const;
  std::vector<std::string_view> views() const;
  std::string join() const;  // lines joined by line feeds

  bool operator==(const Lines& o) const;
  bool operator==(const std::vector<std::string>& o) const;

  // Number of chunks this value shares with another (for inspecting the sharing).
  std::size_t shared_chunks(const Lines& o) const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;
    const_iterator() = default;
    reference operator*() const { return (*owner_->chunks_[c_].get()).v[k_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++k_ == owner_->chunks_[c_]->v.size()) { ++c_; k_ = 0; }
      return *this;
    }
    const_iterator operator++(int) { auto t = *this; ++*this; return t; }
    bool operator==(const const_iterator& o) const { return c_ == o.c_ && k_ == o.k_; }
   private:
    friend class Lines;
    const_iterator(const Lines* o, std::size_t c, std::size_t k) : owner_(o), c_(c), k_(k) {}
    const Lines* owner_ = nullptr;
    std::size_t c_ = 0, k_ = 0;
  };
  const_iterator begin() const { return {this, 0, 0}; }
  const_iterator end() const { return {this, chunks_.size(), 0}; }

 private:
  static constexpr std::size_t kMax = 128;  // a chunk splits in two above this many lines
  std::size_t locate(std::size_t i) const;  // chunk holding line i
  Chunk& own(std::size_t c);
  void reindex(std::size_t from);

  std::vector<Ref> chunks_;          // never holds an empty chunk
  std::vector<std::size_t> starts_;  // index of each chunk's first line
  std::size_t size_ = 0;
  std::size_t changed_from_ = 0;
};

}  // namespace md
