// Painting of the code view: header with its chips, gutter, coloured lines, selection, caret and
// scroll thumbs; the layout measures and scrolling limits they share with the pointer.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/tr.h"
#include "render/fonts.h"
#include "views/code/code_view.h"
#include "views/code/columns.h"

namespace views::code {

namespace {

// Both palettes below are filled by position, so a new field must go into the same place in each.
// tokens is indexed by a span's class, which therefore has to stay below 12.
struct Palette {
  const char* bg;
  const char* header;
  const char* muted;
  const char* border;
  const char* accent;
  const char* selection;
  const char* chip;
  const char* text;
  const char* notice;
  const char* thumb;
  const char* tokens[12];
};

constexpr Palette kLight = {"#ffffff",
                            "#f6f6f7",
                            "#8b8b90",
                            "#e3e3e6",
                            "#2f6fec",
                            "rgba(47,111,236,0.22)",
                            "#f1f1f3",
                            "#1f1f1f",
                            "#d1242f",
                            "rgba(0,0,0,0.18)",
                            {"#1f1f1f", "#6e7781", "#116329", "#0550ae", "#0a3069", "#8c959f", "#cf222e", "#0550ae",
                             "#0550ae", "#8250df", "#953800", "#0550ae"}};
constexpr Palette kDark = {"#1b1b1d",
                           "#232326",
                           "#8a8a92",
                           "#34343a",
                           "#5b9dff",
                           "rgba(91,157,255,0.30)",
                           "#2a2a2e",
                           "#e8e8ea",
                           "#d1242f",
                           "rgba(255,255,255,0.18)",
                           {"#e8e8ea", "#8b949e", "#7ee787", "#79c0ff", "#a5d6ff", "#7d8590", "#ff7b72", "#79c0ff",
                            "#79c0ff", "#d2a8ff", "#ffa657", "#79c0ff"}};

// Lines longer than this are lexed only as far as the visible columns reach, plus a margin, so a
// minified file costs its visible part per frame and not its whole length.
constexpr size_t kLongLine = 16384;
// Four margins are lexed beyond the visible end, and the result is reused while at least one
// margin is left. If the view ends at byte 20000, lexing goes to about 36384 and is repeated only
// once the view passes 32288, not on every scrolled frame.
constexpr size_t kLexMargin = 4096;

// The shortest decimal text that reads back as the same float ("13", "13.5").
std::string plain_number(float v) {
  char buf[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}

// Zero counts as one digit.
int digits_of(uint64_t n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

float text_w(Fonts& fonts, std::string_view font, std::string_view text) { return fonts.shape(font, text).width; }

bool all_white(std::string_view s) {
  for (size_t i = 0; i < s.size();)
    if (!is_white(next_char(s, i))) return false;
  return true;
}

// The control ranges below space and from DEL to 0x9F. They take part in the column count but are
// not drawn.
bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

// Rounded to whole pixels so that rows do not drift apart as they are multiplied by the line
// number: size 13 gives 20.02 and so 20.
float CodeView::line_h() const { return std::round(font_size * 1.54f); }

float CodeView::gutter() const {
  // Room for at least two digits, so the text does not move sideways when a file grows from 9 to
  // 10 lines; it does at 100.
  int d = digits_of(std::max<uint64_t>(lines.size(), 99));
  return std::round(static_cast<float>(d) * char_w + 28);
}

std::string CodeView::font() const { return plain_number(font_size) + "px monospace"; }

// Must run before anything that uses char_w. It depends on the font size alone, so repeated calls
// for the same size return at once.
void CodeView::measure(Fonts& fonts) {
  if (measured == font_size) return;
  // Averaging over 64 letters evens out rounding in a single letter's width. If shaping gives no
  // usable width, 0.6 of the size stands in, so later divisions by char_w do not meet zero.
  float w = text_w(fonts, font(), std::string(64, 'M'));
  char_w = w > 1 ? w / 64 : font_size * 0.6f;
  measured = font_size;
}

std::pair<float, float> CodeView::max_scroll() {
  const float lh = line_h();
  float mx = (static_cast<float>(max_cols()) + 3) * char_w - (width - text_x());
  // Allows scrolling past the end until the last line is near the middle: 100 lines of height 20
  // in an area of 400 give 2000 + 8 + 20 - 200 = 1828, which puts the last line's top at 160.
  float my = static_cast<float>(lines.size()) * lh + 8 + lh - std::max(area_h(), 1.0f) / 2;
  return {std::max(mx, 0.0f), std::max(my, 0.0f)};
}

void CodeView::clamp_scroll() {
  auto [mx, my] = max_scroll();
  scroll_x = std::clamp(scroll_x, 0.0f, mx);
  scroll_y = std::clamp(scroll_y, 0.0f, my);
}

std::optional<CaretView> CodeView::caret_view(ViewCtx& ctx) {
  if (preview) return std::nullopt;
  // May be asked for before the first paint or after a zoom, so the character width is brought up
  // to date here too.
  measure(ctx.fonts);
  const float lh = line_h();
  // Uses the same origin and column arithmetic as paint_line; the two must change together or the
  // reported caret leaves the drawn text. The position is not limited to the visible area.
  float x = text_x() - scroll_x + static_cast<float>(col_of(lines[caret.line], caret.col)) * char_w;
  float y = static_cast<float>(caret.line) * lh + 8 + top() - scroll_y;
  return CaretView{x, y, lh};
}

void CodeView::paint_header(ViewCtx& ctx, render::Canvas& p) {
  const Palette& pal = ctx.dark ? kDark : kLight;
  p.rect(pal.header, 0, 0, width, kHeaderH);
  p.rect(pal.border, 0, 35, width, 1);
  std::string_view label = kind == Kind::HtmlPage ? tr("Trang HTML", "HTML page") : "Function · JavaScript";
  p.text(label, "bold 12px sans-serif", pal.text, 16, 23);
  const float left = 16 + text_w(ctx.fonts, "bold 12px sans-serif", label) + 12;
  float x = left;
  if (read_only && !preview) {
    std::string_view chip = tr("Chỉ xem", "View only");
    float w = text_w(ctx.fonts, "11px sans-serif", chip);
    p.round_rect(pal.chip, x, 9, w + 14, 18, 9);
    p.text(chip, "11px sans-serif", pal.muted, x + 7, 22);
    x += w + 26;
  }
  if (notice) p.text(*notice, "12px sans-serif", pal.notice, x, 23);
  constexpr std::string_view kFont = "12px sans-serif";
  if (kind == Kind::Script) {
    std::string_view note = tr("Function chạy trên vornic.app — máy này không chạy mã",
                               "Functions run on vornic.app — there is no local runtime");
    // The note is aligned to the right and dropped altogether if it would come within 20 pixels of
    // what stands at the left.
    float nx = width - 16 - text_w(ctx.fonts, kFont, note);
    if (nx > x + 20) p.text(note, kFont, pal.muted, nx, 23);
    return;
  }
  // The chips stand at the right; in a narrow view they never start left of the kind label's end
  // + 12: the mode chip first drops its shortcut, then the run chip keeps only its symbol, and a
  // chip that still has no room is left out.
  std::string_view run_label = tr("▶  Chạy trên trình duyệt", "▶  Run in browser");
  // The shortcut is that of the shell's menu command that switches the mode.
  std::string_view mode_label = preview ? tr("</>  Sửa mã   Ctrl+Shift+E", "</>  Edit code   Ctrl+Shift+E")
                                        : tr("◉  Xem trang   Ctrl+Shift+E", "◉  View page   Ctrl+Shift+E");
  float rw = text_w(ctx.fonts, kFont, run_label) + 24;
  float mw = text_w(ctx.fonts, kFont, mode_label) + 24;
  // Captures the widths by reference, so each call tests the sizes as they are after the latest
  // shortening.
  auto fits = [&] { return width - 12 - rw - 8 - mw >= left; };
  if (!fits()) {
    // Three spaces separate the shortcut from the label, while two follow the symbol; the search
    // relies on this difference in every translation.
    mode_label = mode_label.substr(0, mode_label.find("   "));
    mw = text_w(ctx.fonts, kFont, mode_label) + 24;
  }
  if (!fits()) {
    run_label = "▶";
    rw = text_w(ctx.fonts, kFont, run_label) + 24;
  }
  const float rx = width - 12 - rw;
  if (rx < left) return;
  p.round_rect(run_hover ? pal.accent : pal.bg, rx, 6, rw, 24, 6);
  p.stroke_round_rect(run_hover ? pal.accent : pal.border, rx + 0.5f, 6.5f, rw - 1, 23, 6, 1);
  p.text(run_label, kFont, run_hover ? "#ffffff" : pal.text, rx + 12, 22.5f);
  // The box is stored only once the chip is drawn. paint clears both boxes beforehand, so a chip
  // that was left out has no area for the pointer.
  run_chip = Box{rx, 6, rw, 24};
  const float mx = rx - 8 - mw;
  if (mx < left) return;
  p.round_rect(mode_hover ? pal.chip : pal.bg, mx, 6, mw, 24, 6);
  p.stroke_round_rect(pal.border, mx + 0.5f, 6.5f, mw - 1, 23, 6, 1);
  p.text(mode_label, kFont, pal.text, mx + 12, 22.5f);
  mode_chip = Box{mx, 6, mw, 24};
}

// st enters as the lexer state at the start of line k and leaves as that of line k + 1, so lines
// must be painted in ascending order with the same variable. c0 and c1 are the visible columns.
void CodeView::paint_line(ViewCtx& ctx, render::Canvas& p, size_t k, St& st, float c0, float c1) {
  const Palette& pal = ctx.dark ? kDark : kLight;
  const std::string& line = lines[k];
  const float lh = line_h(), tx = text_x();
  const float y = 8 + top() + static_cast<float>(k) * lh - scroll_y;
  const float base = y + lh / 2 + 0.36f * font_size;
  auto x_of = [&](float col) { return tx - scroll_x + col * char_w; };

  if (has_selection()) {
    auto [s, e] = ordered();
    if (k >= s.line && k <= e.line) {
      float sc = k == s.line ? static_cast<float>(col_of(line, s.col)) : 0;
      // On lines that the selection runs past, 0.6 of a column is added for the selected line
      // break; this also makes a selected empty line visible.
      float ec = k == e.line ? static_cast<float>(col_of(line, e.col)) : static_cast<float>(line_cols(k)) + 0.6f;
      p.rect(pal.selection, x_of(sc), y, std::max((ec - sc) * char_w, 0.0f), lh);
    }
  }

  std::vector<Span> own;
  // Points either at the spans lexed just now or at those in the cache, which saves copying the
  // cached ones for each frame.
  const std::vector<Span>* spans = &own;
  if (lang != Lang::Plain) {
    const bool next_shown = k + 1 < lines.size();
    if (line.size() > kLongLine) {
      // Lex the visible prefix only; the state after the line comes from the cache when needed.
      size_t i = 0;
      uint64_t col = 0;
      // Finds the byte just past the last visible column. Printable ASCII is counted directly as
      // one column each; tabs and other characters go through advance.
      while (i < line.size() && static_cast<float>(col) <= c1) {
        auto b = static_cast<unsigned char>(line[i]);
        if (b >= 0x20 && b < 0x7F) {
          ++col;
          ++i;
        } else {
          col = advance(col, next_char(line, i));
        }
      }
      // The start state is compared as well, and a prefix is accepted if it reaches the line's end
      // or far enough beyond the visible part.
      const bool cached = long_lex_ && long_lex_->version == version_ && long_lex_->line == k && long_lex_->st == st &&
                          (long_lex_->limit == line.size() || long_lex_->limit >= i + kLexMargin);
      if (!cached) {
        size_t limit = floor_boundary(line, i + 4 * kLexMargin);
        long_lex_ = LongLex{version_, k, st, limit, lex_line(std::string_view(line).substr(0, limit), st).spans};
      }
      spans = &long_lex_->spans;
      // The state at the end of a prefix is not the state at the end of the line, so the following
      // line must get its own from state_at.
      if (next_shown) st = state_at(k + 1);
    } else {
      Lexed lx = lex_line(line, st);
      own = std::move(lx.spans);
      // Entry i holds the state at the start of line i. Appending only when the cache ends exactly
      // at line k keeps it free of gaps and duplicates, and painting downwards extends it at no
      // extra cost.
      if (states.size() == k + 1 && next_shown) states.push_back(lx.end);
      st = lx.end;
    }
  }

  const std::string font_s = font();
  size_t span_i = 0;
  // span_i only moves forward, so the bytes asked for must not decrease within a line. Bytes
  // between spans count as Plain.
  auto class_at = [&](size_t b) -> uint8_t {
    while (span_i < spans->size() && (*spans)[span_i].end <= b) ++span_i;
    return span_i < spans->size() && (*spans)[span_i].start <= b ? (*spans)[span_i].cls : uint8_t{Plain};
  };
  // The piece collects neighbouring ASCII of one class, so that a whole run goes out in a single
  // text call at its starting column.
  size_t piece = 0, piece_end = 0;
  uint64_t piece_col = 0;
  uint8_t piece_cls = Plain;
  auto flush = [&] {
    if (piece_end > piece) {
      std::string_view t = std::string_view(line).substr(piece, piece_end - piece);
      // Whitespace alone leaves no mark, so no call is spent on it.
      if (!all_white(t)) p.text(t, font_s, pal.tokens[piece_cls], x_of(static_cast<float>(piece_col)), base);
    }
    piece = piece_end = 0;
  };
  uint64_t col = 0;
  size_t i = 0;
  // Printable ASCII left of the first visible column, followed by ASCII (so no mark or joiner
  // extends it), is a whole cluster that draws nothing: it is skipped without further looks.
  while (i + 1 < line.size()) {
    auto b = static_cast<unsigned char>(line[i]);
    // Stops one character short of non-ASCII text, because a combining mark there may belong to
    // this character and both must then be measured together.
    if (b < 0x20 || b >= 0x7F || static_cast<unsigned char>(line[i + 1]) >= 0x80 || static_cast<float>(col + 1) >= c0)
      break;
    ++col;
    ++i;
  }
  // The first span that can hold a drawn character.
  span_i = static_cast<size_t>(
      std::partition_point(spans->begin(), spans->end(), [&](const Span& sp) { return sp.end <= i; }) - spans->begin());
  while (i < line.size()) {
    if (static_cast<float>(col) > c1) break;
    const size_t at = i;
    size_t j = i;
    char32_t c = next_char(line, j);
    if (c == '\t' || control(c)) {
      // A tab or control character ends the piece; the text after it starts a new one at the
      // advanced column.
      flush();
      col = advance(col, c);
      i = j;
      continue;
    }
    // The cluster that starts here: the character, its marks and what a joiner binds to it.
    size_t end = cluster_end(line, at);
    uint64_t end_col = col;
    for (size_t q = at; q < end;) end_col = advance(end_col, next_char(line, q));
    // A cluster that ends left of the view is only counted. One that is cut by the left edge is
    // still drawn, and the clip trims it.
    if (static_cast<float>(end_col) < c0) {
      flush();
    } else if (c < 0x80 && end == j) {
      uint8_t cls = class_at(at);
      if (piece_end == at && piece_end > piece && cls == piece_cls) {
        piece_end = end;
      } else {
        flush();
        piece = at;
        piece_end = end;
        piece_col = col;
        piece_cls = cls;
      }
    } else {
      // Anything beyond simple ASCII is drawn by itself at its own column. A glyph whose width
      // differs from the grid then cannot push the characters after it away from where caret and
      // selection expect them.
      flush();
      piece = at;
      piece_end = end;
      piece_col = col;
      piece_cls = class_at(at);
      flush();
    }
    col = end_col;
    i = end;
  }
  flush();

  if (preedit && preedit->line == k) {
    // Underlines the composed bytes, converted to columns so that wide characters and tabs before
    // them are counted correctly.
    float a = x_of(static_cast<float>(col_of(line, preedit->start)));
    float b = x_of(static_cast<float>(col_of(line, preedit->start + preedit->len)));
    p.line(pal.text, a, base + 3, b, base + 3, 1);
  }
}

void CodeView::paint(ViewCtx& ctx, render::Canvas& p, bool caret_on) {
  measure(ctx.fonts);
  const Palette& pal = ctx.dark ? kDark : kLight;
  const float lh = line_h(), t = top(), ah = area_h(), tx = text_x(), g = gutter();
  // A one-time request from editing and moving: it is cleared here, so the user can afterwards
  // scroll away from the caret.
  if (reveal) {
    reveal = false;
    float c = static_cast<float>(caret.line) * lh + 8;
    if (c < scroll_y + lh / 2) {
      scroll_y = std::max(c - lh / 2, 0.0f);
    } else {
      float a = std::max(ah, 1.0f);
      if (c + lh > scroll_y + a - lh / 2) scroll_y = c + lh - a + lh / 2;
    }
    float x = static_cast<float>(col_of(lines[caret.line], caret.col)) * char_w;
    float v = std::max(width - tx, 4 * char_w);
    // Leaving the view sideways jumps the caret to 30 percent of the width at the left edge or 70
    // percent at the right, so that typing on does not scroll with every character.
    if (x < scroll_x + 2 * char_w) scroll_x = std::max(x - 0.3f * v, 0.0f);
    else if (x > scroll_x + v - 3 * char_w) scroll_x = x - 0.7f * v;
    clamp_scroll();
  }
  // Needed without a reveal too, since the text or the view's size may have changed since the last
  // frame.
  clamp_scroll();
  p.transform(1, 0, 0);
  p.clip(paint::Rect{0, 0, width, height});
  p.rect(pal.bg, 0, 0, width, height);
  run_chip.reset();
  mode_chip.reset();
  if (header) paint_header(ctx, p);
  if (preview) {
    p.clip(std::nullopt);
    return;
  }
  const size_t n = lines.size();
  // The rows r0 up to but not including r1 touch the view, partly visible ones included: at scroll
  // 100 with height 20 and an area of 400 these are rows 4 to 24. The 8 is the space above the
  // first line.
  const int64_t r0 = std::max<int64_t>(static_cast<int64_t>(std::floor((scroll_y - 8) / lh)), 0);
  const int64_t r1 =
      std::clamp<int64_t>(static_cast<int64_t>(std::ceil((ah + scroll_y - 8) / lh)), 0, static_cast<int64_t>(n));
  const float c0 = std::floor(scroll_x / char_w);
  const float c1 = std::ceil((width + scroll_x - tx) / char_w) + 1;
  auto row_y = [&](uint64_t k) { return 8 + t + static_cast<float>(k) * lh - scroll_y; };
  const bool caret_shown = static_cast<int64_t>(caret.line) >= r0 && static_cast<int64_t>(caret.line) < r1;

  if (!has_selection() && focused && caret_shown) {
    p.clip(paint::Rect{0, t, width, ah});
    // Drawn before the text so that it lies behind it; the gutter's background later covers its
    // left part.
    p.rect(pal.chip, 0, row_y(caret.line), width, lh);
  }
  p.clip(paint::Rect{g, t, width - g, ah});
  // Only the first visible row needs a lookup; paint_line carries the state on from there.
  St st = static_cast<size_t>(r0) < n ? state_at(static_cast<size_t>(r0)) : start_state(lang);
  for (int64_t k = r0; k < r1; ++k) paint_line(ctx, p, static_cast<size_t>(k), st, c0, c1);

  if (caret_on && focused && !has_selection() && caret_shown) {
    float x = tx - scroll_x + static_cast<float>(col_of(lines[caret.line], caret.col)) * char_w;
    // A caret scrolled to the left of the text area is left out. It is drawn after the lines so
    // that no text covers it.
    if (x >= g) p.caret(pal.accent, std::round(x) - 0.5f, row_y(caret.line) + 2, 2, lh - 4);
  }

  // The gutter comes after the text and has its own clip, so sideways scrolled lines never show
  // beneath the numbers.
  p.clip(paint::Rect{0, t, g, ah});
  p.rect(pal.bg, 0, t, g, ah);
  p.rect(pal.border, g - 1, t, 1, ah);
  auto [s, e] = ordered();
  const std::string font_s = font();
  for (int64_t k = r0; k < r1; ++k) {
    std::string num = std::to_string(k + 1);
    bool lit = static_cast<uint64_t>(k) >= s.line && static_cast<uint64_t>(k) <= e.line;
    // Right-aligned with 14 pixels to the edge. As the gutter is the widest number plus 28, that
    // number has about 14 on its left as well.
    float x = g - 14 - static_cast<float>(num.size()) * char_w;
    p.text(num, font_s, lit ? pal.text : pal.muted, x, row_y(static_cast<uint64_t>(k)) + lh / 2 + 0.36f * font_size);
  }

  p.clip(paint::Rect{0, t, width, ah});
  auto [mx, my] = max_scroll();
  if (my > 0) {
    // The thumb's share of the track is the visible share of the scrollable height: an area of 400
    // with my at 1828 gives 160000 / 2228, about 72. It never gets below 24, and the position is
    // scaled over the track that remains, so it meets the end exactly at full scroll.
    float th = std::max(ah * ah / (ah + my), 24.0f);
    p.round_rect(pal.thumb, width - 8, t + scroll_y / my * (ah - th) + 2, 5, th - 4, 2.5f);
  }
  if (mx > 0) {
    // The horizontal track starts at the text and not at the view's edge, as the gutter does not
    // scroll sideways.
    float tw = width - tx;
    float th = std::max(tw * tw / (tw + mx), 24.0f);
    p.round_rect(pal.thumb, tx + scroll_x / mx * (tw - th), height - 8, th, 5, 2.5f);
  }
  p.clip(std::nullopt);
}

}  // namespace views::code
