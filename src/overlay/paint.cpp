// Painting the panel over the whole window, after the content and the sidebar.
#include "doc-core/painter.h"
#include "overlay/overlay.h"
#include "render/fit.h"
#include "render/fonts.h"

namespace overlay {
namespace {

// The two palettes below are filled by position, so a new or moved field must be changed in both.
struct Palette {
  const char* scrim;
  const char* panel;
  const char* text;
  const char* muted;
  const char* selected;
  const char* border;
};

constexpr Palette kLight{"rgba(0,0,0,0.18)", "#ffffff", "#1f1f1f", "#8b8b90", "#ececf0", "#e6e6e8"};
constexpr Palette kDark{"rgba(0,0,0,0.35)", "#26262a", "#ececef", "#8a8a92", "#3a3a40", "#34343a"};

constexpr const char* kHeadFont = "bold 12px sans-serif";
constexpr const char* kFont = "14px sans-serif";
constexpr const char* kHintFont = "12px sans-serif";

}  // namespace

void Overlay::paint(Fonts& fonts, paint::Painter& p, bool dark, bool caret, float width, float height) const {
  const Palette& c = dark ? kDark : kLight;
  const Placement pl = place(width, height);
  auto measure = [&](const char* font, std::string_view s) { return static_cast<float>(fonts.shape(font, s).width); };
  // Panel coordinates are window coordinates, so the scale, offset and clip used for earlier
  // drawing must not apply.
  p.transform(1, 0, 0);
  p.clip(std::nullopt);
  // A menu at the pointer leaves the window behind it undimmed.
  if (!anchor) p.rect(c.scrim, 0, 0, width, height);
  p.shadow("rgba(0,0,0,0.22)", 18, 6);
  p.rect(c.panel, pl.x, pl.y, pl.w, pl.h);
  // The shadow is painter state and would otherwise also fall on the border, texts and rows.
  p.shadow("transparent", 0, 0);
  p.stroke_rect(c.border, pl.x, pl.y, pl.w, pl.h, 1);
  float y = pl.y;
  if (prompt()) {
    p.text(title, kHeadFont, c.muted, pl.x + 18, y + 20);
    // The title strip of a prompt; `place` adds the same 26 px, and the two must agree.
    y += 26;
  }
  if (field) {
    // Composition text is not yet part of the query, so it is joined on for display only and
    // underlined below.
    const std::string s = query + preedit;
    // A list has no title strip: its title stands in the field until something is typed.
    if (!prompt() && s.empty()) {
      p.text(title, kFont, c.muted, pl.x + 18, y + 28);
    } else {
      p.text(render::fit(fonts, kFont, s, pl.w - 36), kFont, c.text, pl.x + 18, y + 28);
    }
    const float sw = measure(kFont, s);
    if (!preedit.empty()) p.line(c.text, pl.x + 18 + measure(kFont, query), y + 32, pl.x + 18 + sw, y + 32, 1);
    if (caret) p.caret(c.text, pl.x + 18 + sw, y + 13, 1.5f, 20);
    if (!shown.empty()) p.rect(c.border, pl.x, y + 45, pl.w, 1);
  }
  for (size_t k = 0; k < kMaxRows && top + k < shown.size(); ++k) {
    const Entry& e = entries[shown[top + k]];
    const float ry = pl.rows_top + kRowHeight * static_cast<float>(k);
    if (top + k == sel) p.rect(c.selected, pl.x + 6, ry + 2, pl.w - 12, 30);
    // Hint width plus a 16 px gap. A hint 40 px wide takes 56 from the label's room and starts 58
    // px left of the panel's right edge.
    const float hw = e.hint.empty() ? 0 : measure(kHintFont, e.hint) + 16;
    p.text(render::fit(fonts, kFont, e.label, pl.w - 36 - hw), kFont, c.text, pl.x + 18, ry + 22);
    if (!e.hint.empty()) p.text(e.hint, kHintFont, c.muted, pl.x + pl.w - 18 - (hw - 16), ry + 21);
  }
}

}  // namespace overlay
