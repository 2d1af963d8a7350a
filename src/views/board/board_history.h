#pragma once
// The whiteboard's undo and redo stacks. A snapshot shares every node that has not changed since
// the snapshot before it, so a long history of small changes costs little more than one board.
#include <memory>
#include <string>
#include <vector>

#include "doc-core/undo_history.h"
#include "views/board/doc.h"

namespace views::board {

class History {
 public:
  static constexpr size_t kLimit = 200;
  static constexpr size_t kChunk = 32;

  using NodePtr = std::shared_ptr<const doc::Node>;
  using Chunk = std::vector<NodePtr>;
  struct Snapshot {
    std::vector<std::shared_ptr<const Chunk>> chunks;
    std::vector<std::string> selection;
  };

  // What the view tells the history about changes to its live node list.
  void touched(size_t i);                    // node i changed in place
  void inserted(size_t i);                   // a node was inserted before position i
  void kept(const std::vector<bool>& keep);  // the nodes whose flag is false were removed
  void replaced(size_t n);                   // the whole list is new

  // Records the live state before a change; the oldest snapshot goes past the limit; redo empties.
  void checkpoint(const std::vector<doc::Node>& nodes, const std::vector<std::string>& selection);
  // Swaps the live state with the newest snapshot of the undo (or redo) stack; false when empty.
  bool step(bool redo, std::vector<doc::Node>& nodes, std::vector<std::string>& selection);

  size_t undo_size() const { return undo_.size(); }
  size_t redo_size() const { return redo_.size(); }
  const std::vector<Snapshot>& undo() const { return undo_; }

 private:
  auto lists() { return undo::History{undo_, redo_, kLimit}; }
  Snapshot take(const std::vector<doc::Node>& nodes, const std::vector<std::string>& selection);
  void dirty_from(size_t i);

  // The live list's nodes as last recorded (null when changed since), and its chunks (null when
  // one of their nodes changed or moved).
  std::vector<NodePtr> live_;
  std::vector<std::shared_ptr<const Chunk>> chunks_;
  std::vector<Snapshot> undo_, redo_;
};

}  // namespace views::board
