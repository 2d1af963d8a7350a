#pragma once
// The code view's lines: a list of texts kept in shared chunks, so that undo snapshots copy only
// chunk pointers and share every chunk an edit did not touch.
#include <memory>
#include <string>
#include <vector>

namespace views::code {

class Lines {
 public:
  Lines();  // one empty line
  explicit Lines(std::vector<std::string> lines);

  size_t size() const { return n_; }
  const std::string& operator[](size_t i) const;
  // The line for writing; copies its chunk first when a snapshot shares it.
  std::string& mut(size_t i);
  // Inserts lines before index `at` (at == size() appends).
  void insert(size_t at, std::vector<std::string> lines);
  // Removes lines [first, last).
  void erase(size_t first, size_t last);
  std::vector<std::string> to_vector() const;
  // Index of the first line that differs between two texts (the shorter length when one is a
  // prefix of the other, the length when equal).
  static size_t first_difference(const Lines& a, const Lines& b);
  // How many last lines the two texts share, at most `limit`.
  static size_t common_suffix(const Lines& a, const Lines& b, size_t limit);

 private:
  using Chunk = std::vector<std::string>;
  static constexpr size_t kChunk = 64;
  std::vector<std::shared_ptr<Chunk>> chunks_;
  std::vector<size_t> starts_;  // index of each chunk's first line
  size_t n_ = 0;

  size_t chunk_of(size_t i) const;
  void own(size_t c);
  void rebuild_index();
  void split_big(size_t c);
};

}  // namespace views::code
