#pragma once
// Classification of page lines: paragraph, heading, list item, quote, fence, code, rule.
// Only the open/closed state of a code fence carries from one line to the next.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "md/md_lines.h"

namespace md {

enum class Tag : uint8_t { Paragraph = 0, Heading = 1, List = 2, Quote = 3, Fence = 4, Code = 5, Rule = 6 };

struct Kind {
  Tag tag = Tag::Paragraph;
  uint8_t level = 0;       // heading level 1..6 (Heading only)
  std::size_t marker = 0;  // byte where a list item's content begins (List only)
  bool operator==(const Kind&) const = default;
};

// Classifies lines one after another, keeping the fence state between them.
struct KindScanner {
  bool in_fence = false;
  Kind next(std::string_view line);
};

std::vector<Kind> kinds(std::span<const std::string_view> lines);
std::vector<Kind> kinds(const std::vector<std::string>& lines);
std::vector<Kind> kinds(const Lines& lines);
// Kind of a line taken alone, outside any fence.
Kind kind_of(std::string_view line);

// Byte where a line's block marker ends: after a heading's number signs and space, a list
// item's marker, a quote's "> "; 0 for other kinds.
std::size_t block_marker_end(std::string_view line, const Kind& k);
// Byte after the first ">" plus its space (at most the line's length), 0 without ">".
std::size_t quote_marker_end(std::string_view line);

}  // namespace md
