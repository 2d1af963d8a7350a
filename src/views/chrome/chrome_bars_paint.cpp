// Painting of the find and link bars below the ribbon and of the status line at the bottom.
#include <algorithm>
#include <cmath>

#include "base/tr.h"
#include "render/fonts.h"
#include "views/chrome/chrome.h"
#include "views/chrome/draw.h"

namespace docui {
namespace {

// Draws the find or link bar and the bottom status line, and records where their controls lie
// while drawing them. Both methods first append a full-width Block region to hits and then the
// controls; DocChrome::hit searches from the end, so a control wins over its strip, while gaps in
// the strip still swallow clicks. Hover fills use the state left by earlier pointer moves, so the
// painted box and its region must agree. Neither method empties hits or tips; they add to what is
// already there.
constexpr std::string_view kFont = "12px sans-serif";
constexpr std::string_view kSmall = "11px sans-serif";

// Both views are copied into strings first because string_view has no operator+. "Close" and "Esc"
// give "Close (Esc)".
std::string with_key(std::string_view label, std::string_view key) {
  return std::string(label) + " (" + std::string(key) + ")";
}

}  // namespace

// Precondition: bar is set, since it is dereferenced at once. Positions run from left to right,
// each control starting where the measured width of the one before it ends, so widening one moves
// those that follow.
void DocChrome::paint_bar(Fonts& fonts, render::Canvas& p, const editor::Editor& ed, const Palette& pal, float w) {
  Bar& b = *bar;
  // The bar sits lower only when the full ribbon is showing, that is, when editing with the ribbon
  // not collapsed. Viewing mode or a collapsed ribbon puts its top at 32 and its centre line, mid,
  // at 52.
  const float t = (!viewing && !collapsed) ? 112.0f : 32.0f;
  const float mid = t + 20;
  p.rect(pal.band, 0, t, w, 40);
  p.line(pal.border, 0, t + 39.5f, w, t + 39.5f, 1);
  hits.push_back({{0, t, w, 40}, {ActKind::Block, 0, {}}});
  auto width = [&](std::string_view font, std::string_view s) { return fonts.shape(font, s).width; };

  // Paints input k and registers it as a Field region whose index is k, which pointer_down uses to
  // choose the field and caret. It looks keyboard-active only if the chrome holds field focus and
  // the bar's focus is k.
  auto field = [&](unsigned k, std::string_view placeholder, float x, float fw) {
    const bool keyboard = field_focus && b.focus == k;
    const std::vector<Seg> box = round_rect_segs(x, mid - 13, fw, 26, 5);
    p.fill_path(box, pal.input_fill);
    p.stroke_path(box, keyboard ? pal.accent : pal.border, keyboard ? 1.5f : 1.0f);
    const std::string& text = b.fields[k];
    // Carets count characters while substr needs bytes, so the position is converted. Clamping to
    // the character count first keeps a stale caret inside text that has become shorter.
    const size_t at = model::byte_at(text, std::min(b.carets[k], model::char_len(text)));
    const std::string before = text.substr(0, at);
    const std::string comp = keyboard && b.preedit ? *b.preedit : std::string();
    // Uncommitted input-method text is shown at the caret but is not written into the field. With
    // "abcd", caret 2 and preedit "x", the field paints "abxcd" and underlines the x.
    const std::string shown = before + comp + text.substr(at);
    if (!shown.empty()) {
      p.clip(paint::Rect{x + 4, mid - 13, fw - 8, 26});
      p.text(shown, kFont, pal.text, x + 8, mid + 4);
      if (!comp.empty()) {
        const float cx = x + 8 + width(kFont, before);
        p.line(pal.text, cx, mid + 7, cx + width(kFont, comp), mid + 7, 1);
      }
      // The clip must be lifted here, or it would also cut off whatever is painted after this
      // field.
      p.clip(std::nullopt);
    } else {
      p.text(placeholder, kFont, pal.muted_text, x + 8, mid + 4);
    }
    if (keyboard) {
      // The caret goes after the preedit text, so it follows the composition as it grows.
      const float cx = x + 8 + width(kFont, before + comp);
      p.line(pal.accent, cx, mid - 7, cx, mid + 7, 1.2f);
    }
    hits.push_back({{x, mid - 13, fw, 26}, {ActKind::Field, k, {}}});
  };
  // The width is the label plus 9 units of padding on each side. It is returned so that the caller
  // can place the next control, as label widths change with the language.
  auto button = [&](std::string_view label, std::string_view id, float x, bool on) {
    const float bw = width(kFont, label) + 18;
    const bool hovered = hover.kind == ActKind::BarButton && hover.id == id;
    if (on) {
      fill_round(p, pal.active_fill, x, mid - 13, bw, 26, 5);
    } else if (hovered) {
      fill_round(p, pal.hover_fill, x, mid - 13, bw, 26, 5);
    }
    p.text(label, kFont, on ? pal.active_text : pal.text, x + 9, mid + 4);
    hits.push_back({{x, mid - 13, bw, 26}, {ActKind::BarButton, 0, std::string(id)}});
    return bw;
  };
  // Paints only the hover fill and registers a 26 by 26 region. The caller strokes the symbol
  // afterwards, around x + 13, so that the fill does not cover it.
  auto icon_button = [&](std::string_view id, float x) {
    if (hover.kind == ActKind::BarButton && hover.id == id) fill_round(p, pal.hover_fill, x, mid - 13, 26, 26, 4);
    hits.push_back({{x, mid - 13, 26, 26}, {ActKind::BarButton, 0, std::string(id)}});
  };

  if (b.link) {
    p.text(tr("Liên kết", "Link"), "bold 12px sans-serif", pal.text, 12, mid + 4);
    // The field takes what the label and buttons leave, within limits: w = 700 gives 424, w = 400
    // is raised to 160 and w = 1000 is cut to 520.
    const float fw = std::clamp(w - 276, 160.0f, 520.0f);
    field(0, "https://…", 76, fw);
    const float ax = 76 + fw + 8;
    const float aw = button(tr("Áp dụng", "Apply"), "apply", ax, false);
    button(tr("Huỷ", "Cancel"), "close", ax + aw + 4, false);
  } else {
    float fx = 12;
    // Replacing needs an editable document, so viewing mode omits the toggle and the find field
    // starts at 12 instead of 36.
    if (!viewing) {
      if (hover.kind == ActKind::BarButton && hover.id == "toggleRepl")
        fill_round(p, pal.hover_fill, 8, mid - 13, 22, 26, 4);
      if (b.replace_open) {
        polyline(p, pal.muted_text, 1.4f, {{15, mid - 2}, {19, mid + 2}, {23, mid - 2}});
      } else {
        polyline(p, pal.muted_text, 1.4f, {{17, mid - 4}, {21, mid}, {17, mid + 4}});
      }
      const Rect r{8, mid - 13, 22, 26};
      hits.push_back({r, {ActKind::BarButton, 0, "toggleRepl"}});
      tips.push_back({r, with_key(tr("Thay thế", "Replace"), "Ctrl+Shift+H")});
      fx = 36;
    }
    const float fw = std::clamp(0.22f * w, 140.0f, 260.0f);
    field(0, tr("Tìm trong tài liệu", "Find in document"), fx, fw);
    // The counter appears only once something has been typed, so an empty field does not report a
    // failed search.
    if (!b.fields[0].empty()) {
      std::string count;
      std::string_view colour = pal.muted_text;
      if (!ed.find_matches.empty()) {
        // find_current is zero-based: 2 of 12 matches reads "3/12". With matches but no current
        // one it reads "0/12".
        const size_t cur = ed.find_current ? *ed.find_current + 1 : 0;
        count = std::to_string(cur) + "/" + std::to_string(ed.find_matches.size());
      } else {
        count = tr("Không có", "No results");
        colour = "#d93025";
      }
      // Subtracting the measured text width keeps the counter right-aligned, 8 units inside the
      // field's edge, however many digits it has.
      p.text(count, kSmall, colour, fx + fw - 8 - width(kSmall, count), mid + 4);
    }
    const float bx = fx + fw + 6;
    icon_button("prev", bx);
    float m = bx + 13;
    polyline(p, pal.text, 1.4f, {{m - 4, mid + 2}, {m, mid - 2}, {m + 4, mid + 2}});
    tips.push_back({{bx, mid - 13, 26, 26}, with_key(tr("Chỗ trước", "Previous"), "⇧↵")});
    icon_button("next", bx + 28);
    m = bx + 41;
    polyline(p, pal.text, 1.4f, {{m - 4, mid - 2}, {m, mid + 2}, {m + 4, mid - 2}});
    tips.push_back({{bx + 28, mid - 13, 26, 26}, with_key(tr("Chỗ sau", "Next"), "↵")});
    const float cx = bx + 60;
    const float cw = button("Aa", "case", cx, b.match_case);
    tips.push_back({{cx, mid - 13, 30, 26}, std::string(tr("Khớp hoa thường", "Match case"))});
    const float dx = cx + cw + 2;
    const float dw = button("ă", "marks", dx, b.match_marks);
    tips.push_back({{dx, mid - 13, 26, 26}, std::string(tr("Khớp dấu", "Match diacritics"))});
    // The viewing test is repeated here, so the replace field stays hidden even if replace_open is
    // set.
    if (!viewing && b.replace_open) {
      const float rx = dx + dw + 8;
      const float rw = std::clamp(0.18f * w, 120.0f, 220.0f);
      field(1, tr("Thay bằng", "Replace with"), rx, rw);
      const float ox = rx + rw + 6;
      const float ow = button(tr("Thay", "Replace"), "replace", ox, false);
      button(tr("Thay tất cả", "Replace all"), "replaceAll", ox + ow + 2, false);
    }
  }
  // Placed from the right edge and registered last, so on a narrow window where it overlaps other
  // controls the close button gets the click.
  const float x = w - 34;
  icon_button("close", x);
  const float m = x + 13;
  polyline(p, pal.muted_text, 1.4f, {{m - 4, mid - 4}, {m + 4, mid + 4}});
  polyline(p, pal.muted_text, 1.4f, {{m + 4, mid - 4}, {m - 4, mid + 4}});
  tips.push_back({{x, mid - 13, 26, 26}, with_key(tr("Đóng", "Close"), "Esc")});
}

void DocChrome::paint_status(Fonts& fonts, render::Canvas& p, editor::Editor& ed, const Palette& pal, float w,
                             float h) {
  const float sy = h - 26, base = sy + 17;
  auto width = [&](std::string_view s) { return fonts.shape(kSmall, s).width; };
  p.rect(pal.band, 0, sy, w, 26);
  p.line(pal.border, 0, sy + 0.5f, w, sy + 0.5f, 1);
  hits.push_back({{0, sy, w, 26}, {ActKind::Block, 0, {}}});

  // With no layout, or while one is pending, the line falls back to page 1 of 1 and does not read
  // outdated page data.
  uint32_t page = 1, pages = 1;
  if (ed.layout && !ed.relayout) {
    const layout::Layout& lay = *ed.layout;
    // One page plus the 20-unit gap, in scaled units: a height of 1000 at zoom 1 gives 1020. A
    // scroll of 2100 then has first = floor(2080 / 1020) = 2, the third page.
    const float pitch = lay.page_height * ed.zoom + 20;
    auto index = [&](float v) { return pitch > 0 ? std::max(std::floor(v / pitch), 0.0f) : 0.0f; };
    const float first = index(ed.scroll - 20), last = index(ed.scroll + ed.view_h);
    std::optional<layout::Caret> c = lay.caret(ed.sel.focus.slot, ed.sel.focus.offset, ed.sel.affinity);
    // The zero test keeps the unsigned subtraction from wrapping when the layout has no pages.
    const float count = lay.pages > 0 ? static_cast<float>(lay.pages - 1) : 0.0f;
    // The caret's page is shown while it is within the visible range. Once the caret is scrolled
    // out of view, the first visible page is used, capped at the last page.
    if (c && static_cast<float>(c->page) >= first && static_cast<float>(c->page) <= last) {
      page = c->page + 1;
    } else {
      page = static_cast<uint32_t>(std::min(first, count)) + 1;
    }
    pages = std::max<uint32_t>(lay.pages, 1);
  }
  const std::string where = shell::lang_vi() ? "Trang " + std::to_string(page) + " / " + std::to_string(pages)
                                             : "Page " + std::to_string(page) + " of " + std::to_string(pages);
  p.text(where, kSmall, pal.muted_text, 12, base);

  const model::Stats s = ed.stats();
  const std::string count = show_chars ? thousands(s.chars) + " " + std::string(tr("ký tự", "characters"))
                                       : thousands(s.words) + " " + std::string(tr("từ", "words"));
  // The page text starts at 12, so 30 leaves an 18-unit gap. The chip reaches 6 units beyond the
  // count on both sides.
  float x = width(where) + 30;
  const float cw = width(count);
  const Rect chip{x - 6, sy + 3, cw + 12, 20};
  if (hover.kind == ActKind::CountToggle) fill_round(p, pal.hover_fill, chip.x, chip.y, chip.w, chip.h, 4);
  p.text(count, kSmall, pal.muted_text, x, base);
  hits.push_back({chip, {ActKind::CountToggle, 0, {}}});
  tips.push_back({chip, std::string(tr("Đổi giữa số từ và số ký tự", "Switch between words and characters"))});
  x += cw + 24;
  if (viewing) {
    p.text(tr("Chỉ đọc", "Read-only"), kSmall, pal.muted_text, x, base);
    x += 70;
  }
  // The format painter's hint takes precedence over a status message for as long as the painter is
  // armed.
  if (painter) {
    p.text(tr("Chổi định dạng: bôi chữ để áp · Esc để thôi", "Format Painter: select text to apply · Esc to cancel"),
           kSmall, pal.active_text, x, base);
  } else if (status) {
    const auto now = Clock::now();
    // Age is tested only when painting, and an expired message stays stored. A timestamp later
    // than now counts as fresh.
    if (now < status->second || now - status->second < std::chrono::seconds(5))
      p.text(status->first, kSmall, pal.active_text, x, base);
  }

  float r = w - 12;
  // Lays controls out from the right: each call takes its width off r, so call order is the
  // reverse of screen order. With w = 1000, zoom in covers 966 to 988 and the percentage ends at
  // 966.
  auto control = [&](float cw2, ActKind kind, uint32_t index) {
    const Rect rect{r - cw2, sy + 3, cw2, 20};
    r -= cw2;
    const ChromeAct a{kind, index, {}};
    if (hover.kind != ActKind::None && hover.same_region(a))
      fill_round(p, pal.hover_fill, rect.x, rect.y, rect.w, rect.h, 4);
    hits.push_back({rect, a});
    return rect;
  };
  const Rect in = control(22, ActKind::ZoomIn, 0);
  float cx = in.x + 11;
  p.line(pal.muted_text, cx - 4, sy + 13, cx + 4, sy + 13, 1.3f);
  p.line(pal.muted_text, cx, sy + 9, cx, sy + 17, 1.3f);
  const std::string pct = std::to_string(zoom_percent(ed.zoom)) + "%";
  // The region's index is the picker number itself; pointer_down compares it with picker and
  // stores it there.
  const Rect zoom = control(width(pct) + 14, ActKind::Dropdown, kZoomPicker);
  p.text(pct, kSmall, pal.muted_text, zoom.x + 7, base);
  const Rect out = control(22, ActKind::ZoomOut, 0);
  cx = out.x + 11;
  p.line(pal.muted_text, cx - 4, sy + 13, cx + 4, sy + 13, 1.3f);
  tips.push_back({in, with_key(tr("Phóng to", "Zoom In"), "Ctrl+=")});
  tips.push_back({out, with_key(tr("Thu nhỏ", "Zoom Out"), "Ctrl+-")});
  tips.push_back({zoom, std::string(tr("Thu phóng", "Zoom"))});
}

}  // namespace docui
