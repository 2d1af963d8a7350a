/*
 * Holds a text as three pieces that give the whole when joined in order. With no idea cut out, the
 * first piece carries everything and the others are empty, which comparison relies on.
 */
#include "views/mindmap/kept_text.h"

namespace views::mindmap {

std::string KeptText::str() const {
  if (!idea_) return head_;
  std::string s;
  s.reserve(head_.size() + line_.size() + tail_.size());
  s += head_;
  s += line_;
  s += tail_;
  return s;
}

bool KeptText::operator==(std::string_view text) const {
  if (text.size() != head_.size() + line_.size() + tail_.size()) return false;
  return text.substr(0, head_.size()) == head_ && text.substr(head_.size(), line_.size()) == line_ &&
         text.substr(head_.size() + line_.size()) == tail_;
}

void KeptText::assign(std::string text, std::optional<size_t> idea, size_t at, size_t len) {
  idea_ = idea;
  // `at` is checked first, so the subtraction cannot wrap below zero.
  if (!idea || at > text.size() || len > text.size() - at) {
    idea_.reset();
    head_ = std::move(text);
    line_.clear();
    tail_.clear();
    return;
  }
  line_.assign(text, at, len);
  tail_.assign(text, at + len);
  // Cut only after the line and tail have been copied out.
  text.resize(at);
  head_ = std::move(text);
}

}  // namespace views::mindmap
