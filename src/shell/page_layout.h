#pragma once
// The layout, painting and pointer placement of a Markdown page as plain text rows: every line
// in one font, wrapped at the page column. It serves the page editor's caret movement through
// `md::PageGeometry` until the styled page layout takes its place.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <span>
#include <vector>

#include "md/md_editor.h"
#include "md/md_geometry.h"

class Fonts;
namespace paint {
class Painter;
}

namespace shell {

class PageLayout final : public md::PageGeometry {
 public:
  static constexpr float kRowH = 25;
  static constexpr float kTop = 56;
  static constexpr const char* kFont = "16px sans-serif";

  explicit PageLayout(Fonts& fonts) : fonts_(&fonts) {}

  void ensure_layout(md::MdEditor& ed) override;
  std::span<const md::Row> rows() const override { return rows_; }
  std::size_t line_count() const override { return line_rows_.size(); }
  std::pair<std::size_t, std::size_t> line_rows(std::size_t line) const override;
  float stop_x(std::size_t line, std::size_t column) const override;
  md::Pos pos_in_row(std::size_t row, float x) const override;

  // The page position under a view point.
  md::Pos pos_at(md::MdEditor& ed, float x, float y);
  // The link under a view point: the target of a Markdown link "[text](target)" or a bare web
  // address; none elsewhere.
  std::optional<std::string> link_at(md::MdEditor& ed, float x, float y);
  void paint(md::MdEditor& ed, paint::Painter& p);

 private:
  Fonts* fonts_;
  std::vector<md::Row> rows_;
  std::vector<std::pair<std::size_t, std::size_t>> line_rows_;
  std::vector<const std::vector<md::Stop>*> stops_;  // into stop_cache_
  // Caret stops by line text, so that a relayout after an edit shapes only the changed lines.
  // Emptied when it holds more than three times the line count plus 2,000 entries.
  std::unordered_map<std::string, std::vector<md::Stop>> stop_cache_;
  std::optional<uint64_t> gen_;
  float width_ = -1;
};

// Pointer input on a page: a press places the caret (shift extends the selection; a double
// press selects the line's word, a triple press the line) and starts a drag; motion extends it.
void page_pointer_down(md::MdEditor& ed, PageLayout& layout, float x, float y, bool shift, uint32_t clicks);
void page_pointer_move(md::MdEditor& ed, PageLayout& layout, float x, float y);

}  // namespace shell
