#pragma once
// The page's word count: the pieces that splitting a line at whitespace (Unicode White_Space) gives
// and that hold at least one letter or digit (Unicode Alphabetic or Numeric). The count is kept
// per line and follows the lines' changes, so after an edit only the lines it touched are counted
// again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "md/md_lines.h"

namespace md {

uint64_t line_words(std::string_view line);

class WordCount {
 public:
  // The words of all the lines; counts only the lines changed since the last call.
  uint64_t count(const Lines& lines);

 private:
  std::vector<uint32_t> per_line_;
  uint64_t total_ = 0;
  uint64_t revision_ = 0;
  bool counted_ = false;
};

}  // namespace md
