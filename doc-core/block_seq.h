#pragma once
// A sequence of immutable shared blocks held in chunks that copies of the sequence share. Undo
// steps hold one each: copying a sequence costs a pointer per chunk, and replacing a stretch of
// blocks copies only the chunks the stretch lies in, so a step costs what its edit touched.
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "doc-core/model.h"

namespace editor {

using BlockPtr = std::shared_ptr<const model::Block>;

class BlockSeq {
 public:
  // Chunks hold at most this many blocks, and at least half as many unless the sequence is shorter.
  static constexpr std::size_t kChunk = 128;

  BlockSeq() = default;
  explicit BlockSeq(std::vector<BlockPtr> blocks) { replace(0, 0, std::move(blocks)); }
  BlockSeq(std::initializer_list<BlockPtr> blocks) : BlockSeq(std::vector<BlockPtr>(blocks)) {}

  std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
  bool empty() const { return size() == 0; }
  const BlockPtr& operator[](std::size_t i) const;

  // Replaces the blocks [pos, pos + count) with `with`. Chunks outside the stretch stay shared
  // with the copies that hold them.
  void replace(std::size_t pos, std::size_t count, std::vector<BlockPtr> with);

  // How many blocks at the start (at the end, at most `limit`) are the same pointers in both;
  // chunks the two share are passed over whole.
  std::size_t same_prefix(const BlockSeq& o) const;
  std::size_t same_suffix(const BlockSeq& o, std::size_t limit) const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = BlockPtr;
    using difference_type = std::ptrdiff_t;
    using pointer = const BlockPtr*;
    using reference = const BlockPtr&;

    const_iterator() = default;
    reference operator*() const { return (*seq_->chunks_[chunk_])[at_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++at_ == seq_->chunks_[chunk_]->size()) {
        ++chunk_;
        at_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const const_iterator& o) const { return chunk_ == o.chunk_ && at_ == o.at_; }

   private:
    friend class BlockSeq;
    const_iterator(const BlockSeq* seq, std::size_t chunk) : seq_(seq), chunk_(chunk) {}
    const BlockSeq* seq_ = nullptr;
    std::size_t chunk_ = 0, at_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, chunks_.size()}; }

 private:
  using Chunk = std::vector<BlockPtr>;
  std::size_t start_of(std::size_t chunk) const { return chunk == 0 ? 0 : ends_[chunk - 1]; }

  std::vector<std::shared_ptr<const Chunk>> chunks_;  // none empty
  std::vector<std::size_t> ends_;                     // index past each chunk's last block
};

}  // namespace editor
