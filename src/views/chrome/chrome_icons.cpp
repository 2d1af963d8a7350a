// The ribbon's icons: strokes, shapes and glyphs around a centre, all in one colour.
#include <initializer_list>
#include <utility>

#include "views/chrome/chrome.h"

namespace docui {
namespace {

// Draws one ribbon icon per call from lines, rounded boxes, circles and letters. icon puts the
// canvas, colour and centre into a Pen, then picks a drawing by comparing the id; Pen adds the
// centre to every offset, so drawings are written around 0, 0 with y growing downwards. A few
// shapes that Pen cannot express go straight to the canvas and must add cx and cy themselves. Pen
// keeps a reference and a view, not copies, so it must not outlive the call that made it.
struct Pen {
  render::Canvas& p;
  std::string_view color;
  float cx, cy;

  void poly(std::initializer_list<std::pair<float, float>> pts, float width = 1.4f, bool close = false) {
    std::vector<Seg> segs;
    // The first point starts the path and later ones draw lines to it; segs being empty is what
    // tells them apart.
    for (auto [x, y] : pts) segs.push_back(segs.empty() ? Seg::move(cx + x, cy + y) : Seg::line(cx + x, cy + y));
    // Closing joins the last point to the first with a proper corner, where repeating the first
    // point would leave two loose ends.
    if (close) segs.push_back(Seg::close());
    p.stroke_path(segs, color, width);
  }
  void hline(float x1, float x2, float y, float width = 1.4f) { poly({{x1, y}, {x2, y}}, width); }
  void outline(float x, float y, float w, float h, float r, float width = 1.4f) {
    p.stroke_path(round_rect_segs(cx + x, cy + y, w, h, r), color, width);
  }
  void fill(float x, float y, float w, float h, float r) {
    p.fill_path(round_rect_segs(cx + x, cy + y, w, h, r), color);
  }
  // x and y give the corner of the bounding box and d the diameter, so centring on a point means
  // subtracting d / 2. The list bullet does so with row - 1.3 and a diameter of 2.6.
  void circle(float x, float y, float d, bool filled) {
    std::vector<Seg> segs = ellipse_segs(cx + x, cy + y, d, d);
    if (filled) {
      p.fill_path(segs, color);
    } else {
      p.stroke_path(segs, color, 1.4f);
    }
  }
  void glyph(std::string_view text, std::string_view font, float x, float y) {
    p.text(text, font, color, cx + x, cy + y);
  }
};

// Vertical offsets of the three rows shared by the list and line-spacing icons.
constexpr float kRows[] = {-5, 0, 5};

}  // namespace

// Ids match exactly and are largely the ones DocChrome::run receives, so a renamed button needs
// changing in both places.
void icon(render::Canvas& p, std::string_view id, std::string_view color, float cx, float cy) {
  Pen d{p, color, cx, cy};
  if (id == "undo" || id == "redo") {
    // Redo is undo mirrored: s flips the sign of every x offset. The arrow tip lies at x = -5 for
    // undo and at 5 for redo.
    const float s = id == "undo" ? 1.0f : -1.0f;
    // Pen has no curves, so this path is built with absolute coordinates.
    std::vector<Seg> hook = {Seg::move(cx + s * 5, cy + 5),
                             Seg::cubic(cx + s * 7, cy - 3, cx - s * 1, cy - 5, cx - s * 5, cy - 2)};
    p.stroke_path(hook, color, 1.4f);
    d.poly({{-s * 5, -2}, {-s * 5, -6.5f}});
    d.poly({{-s * 5, -2}, {-s * 0.5f, -1.5f}});
  } else if (id == "paste") {
    d.outline(-5, -5.5f, 10, 12, 1.5f);
    d.fill(-2.5f, -7, 5, 3, 1);
    d.hline(-2.5f, 2.5f, -0.5f);
    d.hline(-2.5f, 2.5f, 2.5f);
  } else if (id == "cut") {
    // The handles span -6 to -1.5 and 1.5 to 6, which is symmetric about the centre; the blades
    // cross above them.
    d.circle(-6, 1.5f, 4.5f, false);
    d.circle(1.5f, 1.5f, 4.5f, false);
    d.poly({{-2.5f, 2}, {4, -7}});
    d.poly({{2.5f, 2}, {-4, -7}});
  } else if (id == "copy") {
    // Two equal sheets, the second shifted by 3.5 both ways. Neither is filled, so the lines of
    // both stay visible where they overlap.
    d.outline(-6, -6, 8.5f, 9.5f, 1.5f);
    d.outline(-2.5f, -2.5f, 8.5f, 9.5f, 1.5f);
  } else if (id == "painter") {
    d.outline(-6, -7, 11, 5, 1.5f);
    // Starts at x = 5, the right edge of the head (-6 + 11), so the arm joins it without a gap.
    d.poly({{5, -4.5f}, {6.5f, -4.5f}, {6.5f, -0.5f}, {0, -0.5f}});
    d.poly({{0, -0.5f}, {0, 7}}, 2.2f);
  } else if (id == "bold") {
    d.glyph("B", "bold 15px Arial", -4.5f, 5);
  } else if (id == "italic") {
    d.glyph("I", "italic 15px Georgia", -3, 5);
  } else if (id == "underline") {
    d.glyph("U", "14px Arial", -5, 3.5f);
    d.hline(-5.5f, 5.5f, 6.5f);
  } else if (id == "strike") {
    d.glyph("S", "14px Arial", -4.5f, 5);
    d.hline(-6.5f, 6.5f, 0);
  } else if (id == "sup" || id == "sub") {
    d.glyph("x", "14px Arial", -6, 5);
    // Both ids share the letters; only the height of the 2 differs, -1 for superscript and 8 for
    // subscript.
    d.glyph("2", "9px Arial", 2, id == "sup" ? -1.0f : 8.0f);
  } else if (id == "color") {
    d.glyph("A", "14px Arial", -5, 4);
  } else if (id == "bg") {
    d.poly({{-5, 3}, {2, -6}, {6, -3}, {-1, 6}}, 1.4f, true);
    d.poly({{-5, 3}, {-6.5f, 6}});
  } else if (id == "clear") {
    d.glyph("A", "14px Arial", -6, 4);
    d.poly({{1.5f, 1.5f}, {6.5f, 6.5f}});
    d.poly({{6.5f, 1.5f}, {1.5f, 6.5f}});
  } else if (id == "ul" || id == "ol" || id == "todo") {
    static constexpr std::string_view kDigits[] = {"1", "2", "3"};
    // The three list icons share rows and text lines and differ in the marker. Markers stay left
    // of x = -2, where the lines begin.
    for (int i = 0; i < 3; ++i) {
      const float row = kRows[i];
      if (id == "ul") {
        d.circle(-7, row - 1.3f, 2.6f, true);
      } else if (id == "ol") {
        d.glyph(kDigits[i], "7px Arial", -8, row + 3);
      } else {
        d.outline(-8, row - 1.8f, 3.6f, 3.6f, 0.8f, 1);
      }
      d.hline(-2, 7, row);
    }
  } else if (id == "outdent" || id == "indent") {
    d.hline(-7, 7, -6);
    // The two middle lines start at -1 to leave room for the arrow between -7 and -4.
    d.hline(-1, 7, -2);
    d.hline(-1, 7, 2);
    d.hline(-7, 7, 6);
    if (id == "outdent") {
      d.poly({{-4, -2.5f}, {-7, 0}, {-4, 2.5f}});
    } else {
      d.poly({{-7, -2.5f}, {-4, 0}, {-7, 2.5f}});
    }
  } else if (id == "al:left") {
    d.hline(-7, 7, -6);
    d.hline(-7, 2, -2);
    d.hline(-7, 7, 2);
    d.hline(-7, 2, 6);
  } else if (id == "al:center") {
    d.hline(-7, 7, -6);
    d.hline(-4.5f, 4.5f, -2);
    d.hline(-7, 7, 2);
    d.hline(-4.5f, 4.5f, 6);
  } else if (id == "al:right") {
    d.hline(-7, 7, -6);
    d.hline(-2, 7, -2);
    d.hline(-7, 7, 2);
    d.hline(-2, 7, 6);
  } else if (id == "al:justify") {
    d.hline(-7, 7, -6);
    d.hline(-7, 7, -2);
    d.hline(-7, 7, 2);
    // Only the last line is short, as in a justified paragraph; with four full lines the icon
    // would lose that cue.
    d.hline(-7, 2, 6);
  } else if (id == "spacing") {
    for (float row : kRows) d.hline(-1, 7, row, 1.2f);
    d.poly({{-5, -6}, {-5, 6}}, 1.2f);
    d.poly({{-7, -4}, {-5, -6.5f}, {-3, -4}}, 1.2f);
    d.poly({{-7, 4}, {-5, 6.5f}, {-3, 4}}, 1.2f);
  } else if (id == "table") {
    d.outline(-8, -7, 16, 14, 0);
    // The inner lines split the 16 by 14 frame into thirds: -7 + 14 / 3 is about -2.3 and -8 + 16
    // / 3 about -2.7.
    d.hline(-8, 8, -2.3f, 1);
    d.hline(-8, 8, 2.3f, 1);
    d.poly({{-2.7f, -7}, {-2.7f, 7}}, 1);
    d.poly({{2.7f, -7}, {2.7f, 7}}, 1);
  } else if (id == "image") {
    d.outline(-8, -7, 16, 14, 2);
    d.poly({{-7, 5}, {-2, -1}, {2, 3}, {4, 1}, {7, 5}});
    d.circle(2, -5, 3, true);
  } else if (id == "rule") {
    d.hline(-9, 9, 0, 1.8f);
    d.poly({{-9, -4}, {-9, 4}}, 1);
    d.poly({{9, -4}, {9, 4}}, 1);
  } else if (id == "pageBreak") {
    d.poly({{-6, -8}, {-6, -3}, {6, -3}, {6, -8}});
    d.poly({{-6, 8}, {-6, 3}, {6, 3}, {6, 8}});
    static constexpr float kDash[] = {2, 2};
    std::vector<Seg> mid = {Seg::move(cx - 9, cy), Seg::line(cx + 9, cy)};
    // Pen::poly takes no dash pattern, so the dashed line between the two page halves is stroked
    // directly.
    p.stroke_path(mid, color, 1, kDash);
  } else if (id == "link") {
    // A radius of half the height makes each link a pill. They span -9 to 1 and -1 to 9, so they
    // overlap by 2 in the middle.
    d.outline(-9, -3.5f, 10, 7, 3.5f);
    d.outline(-1, -3.5f, 10, 7, 3.5f);
  } else if (id == "a4") {
    // 17 / 12 is about 1.42, near the A4 ratio of 1.41. Letter below is wider and shorter, so the
    // two can be told apart at this size.
    d.outline(-6, -8.5f, 12, 17, 1.5f);
  } else if (id == "letter") {
    d.outline(-6.5f, -8.25f, 13, 16.5f, 1.5f);
  } else if (id == "export") {
    d.poly({{-7, -1}, {-7, 7}, {7, 7}, {7, -1}});
    d.poly({{0, 3}, {0, -8}});
    d.poly({{-3.5f, -4.5f}, {0, -8}, {3.5f, -4.5f}});
  } else if (id == "print") {
    d.outline(-8, -3, 16, 8, 1.5f);
    d.outline(-5, -8, 10, 5, 0);
    d.outline(-5, 2, 10, 6, 0);
  } else if (id == "spell") {
    d.glyph("abc", "9px Arial", -9, 1);
    d.poly({{-4, 4}, {-1, 7}, {6, 1}});
  } else if (id == "wordcount") {
    d.glyph("123", "bold 11px Arial", -9, 4);
  } else if (id == "zoomPick") {
    d.circle(-7, -7, 11, false);
    // The handle starts close to the lens: its centre is at -1.5 and its radius 5.5, which puts
    // the diagonal edge near 2.4.
    d.poly({{2.5f, 2.5f}, {7, 7}}, 1.8f);
  } else if (id == "zoom100") {
    d.glyph("1:1", "bold 11px Arial", -9, 4);
  } else if (id == "pageWidth") {
    d.outline(-6, -7, 12, 14, 0);
    d.hline(-9, 9, 0, 1);
    d.poly({{-7, -2}, {-9, 0}, {-7, 2}}, 1);
    d.poly({{7, -2}, {9, 0}, {7, 2}}, 1);
  } else if (id == "ribbon") {
    d.outline(-8, -6, 16, 12, 0);
    d.hline(-8, 8, -2, 1);
    d.poly({{-3, 3.5f}, {0, 0.5f}, {3, 3.5f}}, 1.2f);
  } else {
    // An unknown id gets a small rounded square, so a button without a drawing is still visible.
    d.fill(-3, -3, 6, 6, 1.5f);
  }
}

}  // namespace docui
