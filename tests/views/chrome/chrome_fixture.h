/*
 * Gives tests a chrome wired to a two-paragraph editor, a fake clipboard and a canvas that records
 * what is drawn. Painting comes first: press looks up a region in the chrome's hits and clicks its
 * centre.
 */
#pragma once
// A chrome over a small document, painted with the pinned fonts into a recording canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_clipboard.h"
#include "render/font_metrics.h"
#include "tests/doc-core/editor/fixture.h"
#include "tests/support/recording_canvas.h"
#include "views/chrome/chrome.h"

namespace chrome_test {
using namespace doceditor_test;
using docui::ActKind;
using docui::ChromeAct;
using docui::DocChrome;

inline Fonts& fonts() {
  static Fonts f;
  return f;
}

struct Chrome {
  Editor ed = editor_of({para("alpha beta alpha"), para("gamma alpha")});
  DocChrome c;
  render::ImageMap images;
  // Built from images, which therefore has to be declared above it.
  FontMetrics metrics{fonts(), images};
  platform::FakeClipboard clip;
  view_test::RecordingCanvas canvas;

  Chrome() {
    c.clipboard = &clip;
    ed.set_viewport(1280, 860);
  }
  std::vector<doc_test::Op>& paint(float w = 1280, float h = 860) {
    // Only the latest frame is kept. The returned reference is to the canvas's own list, so the
    // next paint overwrites it.
    canvas.ops.clear();
    c.paint(fonts(), canvas, ed, metrics, w, h);
    return canvas.ops;
  }
  // The rectangle of the last region with this action.
  docui::Rect rect_of(const ChromeAct& a) const {
    for (auto it = c.hits.rbegin(); it != c.hits.rend(); ++it)
      if (it->second == a) return it->first;
    // The test is marked failed but runs on with an empty rectangle, so press then clicks at (0,
    // 0).
    ADD_FAILURE() << "no region";
    return {};
  }
  uint8_t press(const ChromeAct& a, uint32_t clicks = 1) {
    docui::Rect r = rect_of(a);
    return c.pointer_down(clicks, ed, r.x + r.w / 2, r.y + r.h / 2);
  }
  static ChromeAct button(std::string id) { return {ActKind::Button, 0, std::move(id)}; }
  static ChromeAct bar_button(std::string id) { return {ActKind::BarButton, 0, std::move(id)}; }
  void select(Pos a, Pos b) {
    ed.sel.anchor = a;
    ed.sel.focus = b;
  }
};

}  // namespace chrome_test
