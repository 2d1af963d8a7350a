#pragma once
// The mind map: a tree of ideas stored as a Markdown outline whose first heading is the central
// idea, with " %% " settings comments for styling and manual placement; and the structural edits
// the editor makes on it. Every walk over the tree uses an explicit stack, so outlines of any depth
// are read, written, copied and grafted without deep recursion.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace views::mindmap::doc {

struct Style {
  std::optional<std::string> shape, color, size, line, link, msize, mpos;
  bool bold = false;
  bool operator==(const Style&) const = default;
};

struct Media {
  std::string src;
  std::string alt;
  bool operator==(const Media&) const = default;
};

struct Node {
  std::optional<size_t> parent;
  std::optional<std::pair<double, double>> offset;
  std::string text;
  std::vector<size_t> children;
  std::string note;
  Style style;
  std::optional<Media> media;
  bool folded = false;
  uint8_t task = 2;  // 0 open task box, 1 done, 2 none

  // An idea from its text alone: only a leading task box is recognised.
  static Node make(std::string_view text);
  bool operator==(const Node&) const = default;
};

struct Map {
  std::vector<Node> nodes;
  size_t root = 0;
  uint8_t layout = 0;  // 0 both sides, 1 right, 2 down

  static Map parse(std::string_view text);
  std::string serialize() const;
  // The same text, with `at` set to the byte offset where the line of idea `mark` starts (left
  // as it was when that idea is not written).
  std::string serialize(size_t mark, size_t& at) const;
  // The line of one idea as `serialize` writes it, indented by `depth` (0 for the root's children).
  std::string idea_line(size_t idx, size_t depth) const;
  // Appends the lines of one idea's block (idea, image, note, then its branch) at `depth`, each
  // after a line feed unless the text so far is empty; where the line of idea `mark` starts goes
  // to `at`.
  void push_node(std::string& out, size_t idx, size_t depth, bool settings, size_t mark = SIZE_MAX,
                 size_t* at = nullptr) const;

  // Tree editing.
  std::vector<size_t> all(size_t start) const;
  size_t add_child(size_t parent, std::string_view text);
  size_t add_sibling(size_t idx, bool before);
  std::optional<size_t> remove(size_t idx);
  bool outdent(size_t idx);
  bool move_sib(size_t idx, long step);
  bool reparent(size_t idx, size_t new_parent);
  size_t graft(const Map& src, size_t src_idx, size_t new_parent);
  std::vector<size_t> paste_outline(size_t target, std::string_view text);
  std::string branch_markdown(size_t idx) const;
};

// The settings suffix of an idea: empty, or " %% " followed by its tokens.
std::string meta_of(const Node& n);
void append_meta(std::string& out, const Node& n);
// An idea from the text of one idea line: settings, offset and task box. `lead` is the number of
// whitespace characters that stood before the text on its line (after the bullet or the "#"):
// the writer puts two there, or two after a task box, when an idea with an empty text has
// settings, and such a line reads back as that empty idea instead of as a text starting "%%".
Node mk_line(std::string_view text, size_t lead = 0);
// A bullet line's indent in columns (a tab counts two) and the text after the bullet.
std::optional<std::pair<size_t, std::string_view>> bullet(std::string_view line);
bool is_num(std::string_view s);

// Link texts are kept decoded in memory and written percent-encoded.
std::string encode_link(std::string_view s);
std::string decode_link(std::string_view s);

}  // namespace views::mindmap::doc
