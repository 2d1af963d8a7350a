#pragma once
// The bounded undo and redo lists of an editor's whole-state snapshots, oldest first. The editor
// keeps both lists as its own fields (any sequence with push_back, pop_back and erase: a deque, or
// a vector when the limit is small); a history works on them in place. A snapshot that shares
// unchanged parts with its neighbours carries that sharing itself.
#include <cstddef>
#include <utility>

namespace undo {

template <typename Undo, typename Redo>
struct History {
  Undo& undo_list;
  Redo& redo_list;
  size_t limit;

  // Records the state before a change: the oldest step past the limit is dropped and what was
  // undone is forgotten.
  template <typename Snap>
  void push(Snap&& s) {
    undo_list.push_back(std::forward<Snap>(s));
    while (undo_list.size() > limit) undo_list.erase(undo_list.begin());
    redo_list.clear();
  }
  // Hands the newest undo step to `swap`, which makes it current and returns the state it
  // replaced; that state goes onto the redo list. False when there is nothing to undo.
  template <typename Swap>
  bool undo(Swap&& swap) {
    return step(undo_list, redo_list, swap);
  }
  // The mirror image. The state put back onto the undo list is not bounded: together with the
  // redo list it never holds more than the limit did.
  template <typename Swap>
  bool redo(Swap&& swap) {
    return step(redo_list, undo_list, swap);
  }
  void clear() {
    undo_list.clear();
    redo_list.clear();
  }

 private:
  template <typename From, typename To, typename Swap>
  static bool step(From& from, To& to, Swap& swap) {
    if (from.empty()) return false;
    auto s = std::move(from.back());
    from.pop_back();
    to.push_back(swap(std::move(s)));
    return true;
  }
};

template <typename Undo, typename Redo>
History(Undo&, Redo&, size_t) -> History<Undo, Redo>;

}  // namespace undo
