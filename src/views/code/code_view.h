#pragma once
// The code editor: lines, caret and selection, editing primitives, caret moves and undo, and the
// view the shell drives (keys, typing, painting, pointer, scrolling, preview). It edits HTML pages
// and function scripts and is the read-only viewer of text files.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-core/undo_history.h"
#include "views/code/lexer.h"
#include "views/code/lines.h"
#include "views/view.h"

namespace views::code {

struct LinePos {
  uint64_t line = 0;
  uint64_t col = 0;  // byte offset, on a character boundary
  bool operator==(const LinePos&) const = default;
  auto operator<=>(const LinePos&) const = default;
};

// One undo step: the whole text (sharing unchanged chunks) and the selection.
struct Snap {
  Lines lines;
  LinePos caret;
  LinePos anchor;
};

struct Preedit {
  uint64_t line = 0;
  uint64_t start = 0;
  uint64_t len = 0;
};

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
};

enum class Kind : uint8_t { HtmlPage = 0, Script = 1 };

inline constexpr size_t kUndoLimit = 300;
inline constexpr float kHeaderH = 36;

// Indents (or outdents) each of `lines` by `unit` in place; gives each line's change in bytes.
std::vector<int64_t> shift_lines(std::vector<std::string>& lines, std::string_view unit, bool outdent);
// Puts plain text on the clipboard; false when there is none or it refused the text.
bool clip_set(platform::Clipboard* clipboard, std::string_view text);

class CodeView final : public View {
 public:
  static CodeView build(Kind kind, Lang lang, std::string_view text, bool header);
  // Read-only viewer of an uploaded text file; the language follows the file's extension.
  static CodeView viewer(std::string_view file_name, std::string_view text);

  // Text and selection
  Lines lines;
  bool crlf = false;
  std::string indent = "  ";
  LinePos caret;
  LinePos anchor;
  std::optional<float> goal_col;
  std::optional<Preedit> preedit;

  // Undo
  std::deque<Snap> undo_stack;
  std::vector<Snap> redo_stack;
  bool typing = false;

  // Derived data: lexer state at the start of each covered line, and the widest line.
  std::vector<St> states;
  std::optional<uint64_t> widest;

  // What the view is
  Kind kind = Kind::Script;
  Lang lang = Lang::Js;
  bool header = false;
  bool read_only = false;
  bool preview = false;

  // Change reporting
  bool dirty = false;
  bool reveal = false;

  // Presentation state
  float width = 800, height = 600;
  float scroll_x = 0, scroll_y = 0;
  float font_size = 13;
  float char_w = 7.8f;
  float measured = 0;
  bool focused = true;
  bool drag = false;
  float drag_x = 0, drag_y = 0;
  std::optional<std::string> notice;
  uint64_t web_generation = 0;
  std::optional<Box> run_chip, mode_chip;
  bool run_hover = false, mode_hover = false;
  std::optional<bool> mode_request;

  bool has_selection() const { return caret != anchor; }
  // The selection's ends in text order.
  std::pair<LinePos, LinePos> ordered() const;

  // Editing primitives: they take no snapshot and do not set `dirty`.
  void delete_sel();
  void insert_raw(std::string_view text);
  // Replaces lines [first, first + count) by `repl`, keeping the caches in step. Every change of
  // the text goes through here or `set_line`.
  void splice(size_t first, size_t count, std::vector<std::string> repl);
  void set_line(size_t i, std::string text);

  // Caret moves: they compute a position and change nothing.
  static LinePos next_pos(const Lines& lines, size_t count, LinePos p);
  static LinePos prev_pos(const Lines& lines, size_t count, LinePos p);
  static LinePos word_right(const Lines& lines, size_t count, LinePos p);
  static LinePos word_left(const Lines& lines, size_t count, LinePos p);
  LinePos home() const;
  LinePos vertical(int step);

  // Undo
  void snapshot();
  void undo();
  void redo();

  std::string status_text(bool vietnamese) const;

  // Keys, typing and commands.
  void tab(bool shift);
  void shift(bool outdent);
  void toggle_comment();
  // Copies the selection, or the caret's line with its line break; false when the clipboard refused it.
  bool copy(platform::Clipboard* clipboard) const;
  void enter();
  void erase(bool forward, Mods mods);
  // The caret's target one page up (-1) or down (+1); scrolls by the page.
  LinePos page(int dir);
  // Writes the page to the private folder and opens it in the browser.
  void run(ViewCtx& ctx);

  // Layout, measured for the current font size.
  void measure(Fonts& fonts);
  float line_h() const;
  float top() const { return header ? kHeaderH : 0; }
  float gutter() const;
  float text_x() const { return gutter() + 10; }
  float area_h() const { return height - top(); }
  std::string font() const;
  LinePos pos_at(float x, float y) const;
  std::pair<float, float> max_scroll();
  void clamp_scroll();

  // View
  void paint(ViewCtx& ctx, render::Canvas& p, bool caret) override;
  void resize(float w, float h) override {
    width = w;
    height = h;
  }
  bool key(ViewCtx& ctx, std::string_view name, Mods mods) override;
  void type_text(ViewCtx& ctx, std::string_view text) override;
  void compose_update(ViewCtx& ctx, std::string_view text) override;
  void compose_end(ViewCtx& ctx, std::string_view text) override;
  bool composing() const override { return preedit.has_value(); }
  void pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) override;
  void pointer_move(ViewCtx& ctx, float x, float y) override;
  void pointer_up(ViewCtx& ctx, float x, float y) override { drag = false; }
  bool dragging() const override { return drag; }
  Cursor hover(ViewCtx& ctx, float x, float y) override;
  void scroll_by(float dx, float dy) override;
  void zoom_at(float x, float y, float factor) override;
  bool take_dirty() override;
  std::string source() const override;
  void set_focused(bool f) override;
  void set_read_only(bool r) override;
  std::optional<CaretView> caret_view(ViewCtx& ctx) override;
  bool command(ViewCtx& ctx, std::string_view id) override;
  std::string status() const override;
  bool tick() override;
  std::optional<WebRect> web_rect() const override;
  uint64_t web_gen() const override { return web_generation; }
  bool has_preview() const override { return kind == Kind::HtmlPage && header; }
  ModeRequest take_mode_request() override;
  // The browser that "run" started failed: the notice says so.
  void open_failed(std::string_view why) override;

  // Lexer state at the start of line i (i at most the number of lines), extending the cache.
  St state_at(size_t i);
  // Widest line in display columns.
  uint64_t max_cols();
  // Display width of line k in columns.
  uint64_t line_cols(size_t k) const { return cols_[k]; }

 private:
  // Display width of each line and how many lines have each width, so the widest line is known
  // without a scan after every keystroke.
  std::vector<uint32_t> cols_;
  std::map<uint32_t, uint32_t> col_count_;

  void index_all();
  void index_add(size_t i);
  void index_remove(size_t i);
  void after_swap(const Lines& replaced);
  // Puts a snapshot's text in place and returns the text and selection it replaced.
  Snap swap_in(Snap s);
  auto history() { return undo::History{undo_stack, redo_stack, kUndoLimit}; }
  // The spans of the visible prefix of the last long line painted, kept while the text and the
  // line's start state stay the same, so scrolling a minified file does not lex it again.
  struct LongLex {
    uint64_t version = 0;
    size_t line = 0;
    St st;
    size_t limit = 0;
    std::vector<Span> spans;
  };
  std::optional<LongLex> long_lex_;
  uint64_t version_ = 0;  // changes with every change of the text

  // The key map on the keys as the editor understands them (after the Linux translation).
  bool key_map(std::string_view name, Mods mods);
  void paint_header(ViewCtx& ctx, render::Canvas& p);
  void paint_line(ViewCtx& ctx, render::Canvas& p, size_t k, St& st, float c0, float c1);

 public:
  LinePos clamp(LinePos p) const;
  void cut_states(size_t line);
  // Ends an edit: typing run closed, change reported, caret revealed, goal column dropped.
  void finish();
  // Ends a caret move to `to`; the anchor follows unless the selection is being extended.
  void move_to(LinePos to, bool extend);
};

}  // namespace views::code
