#pragma once
// The text a mind map saves, as it was last written: whole, or cut around the line of one idea,
// so that a change to that idea alone rewrites its line and not the whole outline.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace views::mindmap {

class KeptText {
 public:
  explicit KeptText(std::string_view text) : head_(text) {}

  std::string str() const;
  bool operator==(std::string_view text) const;
  // The idea whose line is cut out, if any.
  std::optional<size_t> idea() const { return idea_; }
  const std::string& line() const { return line_; }

  // The whole text, cut around the line [at, at + len) of `idea` when one is given.
  void assign(std::string text, std::optional<size_t> idea = std::nullopt, size_t at = 0, size_t len = 0);
  // A new line for the idea that is cut out.
  void set_line(std::string line) { line_ = std::move(line); }

 private:
  std::string head_, line_, tail_;
  std::optional<size_t> idea_;
};

}  // namespace views::mindmap
