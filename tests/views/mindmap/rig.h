#pragma once
// A mind-map view over a store in a temporary folder, the pinned fonts and a fake clipboard, with
// key scripts that reach the view the way the shell delivers them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fake_clipboard.h"
#include "render/fonts.h"
#include "store/store.h"
#include "tests/support/recording_canvas.h"
#include "views/mindmap/mindmap_view.h"

namespace mindmap_test {

using views::mindmap::Geo;
using views::mindmap::MindmapView;

inline Fonts& fonts() {
  static Fonts f;
  return f;
}

// One store for the whole test program: the view only carries it.
inline Store& store() {
  static std::string folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-mindmap-XXXXXX").string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
  }();
  static Store s = [] {
    std::string err;
    std::optional<Store> opened = Store::open_in(folder, err);
    EXPECT_TRUE(opened) << err;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return std::move(*opened);
  }();
  return s;
}

// The ops of one painted frame.
struct Frame {
  std::vector<doc_test::Op> ops;
  std::vector<doc_test::Op> named(std::string_view n) const {
    std::vector<doc_test::Op> out;
    for (const doc_test::Op& o : ops)
      if (o.name == n) out.push_back(o);
    return out;
  }
};

struct Rig {
  platform::FakeClipboard clip;
  std::unique_ptr<ViewCtx> ctx;
  std::unique_ptr<MindmapView> v;

  explicit Rig(std::string_view source, float w = 1000, float h = 700) {
    ctx = std::make_unique<ViewCtx>(ViewCtx{fonts(), store(), "item", false, &clip});
    v = std::make_unique<MindmapView>(source, false);
    v->resize(w, h);
    paint();
  }

  Frame paint(bool caret = true) {
    view_test::RecordingCanvas c;
    v->paint(*ctx, c, caret);
    return {std::move(c.ops)};
  }

  // Runs a key script: "<Name>" is a key, with the prefixes "S-" (shift), "A-" (option), "C-"
  // (command) and "K-" (the Control key, which is also the command modifier); "<@text>" selects the idea with that
  // text; "<lt>" types "<"; every other character is pressed as a key named by itself and, when the view does not take
  // it, typed, as the shell does.
  void keys(std::string_view script) {
    size_t i = 0;
    while (i < script.size()) {
      if (script[i] == '<') {
        size_t end = script.find('>', i);
        std::string_view k = script.substr(i + 1, end - i - 1);
        i = end + 1;
        if (k == "lt") {
          press("<");
          continue;
        }
        if (k[0] == '@') {
          v->selected = find(k.substr(1));
          continue;
        }
        Mods m;
        bool control = false;
        while (k.size() > 2 && k[1] == '-') {
          if (k[0] == 'S') m.shift = true;
          if (k[0] == 'A') m.option = true;
          if (k[0] == 'C') m.command = true;
          if (k[0] == 'K') m.command = control = true;
          k.remove_prefix(2);
        }
        ctx->control = control;
        v->key(*ctx, k, m);
        ctx->control = false;
        continue;
      }
      size_t n = 1;
      while (i + n < script.size() && (static_cast<unsigned char>(script[i + n]) & 0xC0) == 0x80) ++n;
      press(script.substr(i, n));
      i += n;
    }
  }
  void press(std::string_view ch) {
    if (!v->key(*ctx, ch, {}) && !v->composing()) v->type_text(*ctx, ch);
  }

  // Screen point of the centre of an idea, or of a point inside it given in map units from its corner.
  std::pair<float, float> at(size_t idx, std::optional<std::pair<float, float>> in = std::nullopt) {
    paint();
    const Geo& g = *v->geo(idx);
    const float mx = in ? g.x + in->first : g.x + g.w / 2, my = in ? g.y + in->second : g.y + g.h / 2;
    return {mx * v->zoom + v->pan_x, my * v->zoom + v->pan_y};
  }
  void click(std::pair<float, float> p, int clicks = 1, bool shift = false) {
    v->pointer_down(*ctx, p.first, p.second, shift, clicks);
    v->pointer_up(*ctx, p.first, p.second);
  }
  // Presses at one point, moves through the steps to another and lets go there.
  void drag(std::pair<float, float> from, std::pair<float, float> to, int steps = 4) {
    v->pointer_down(*ctx, from.first, from.second, false, 1);
    for (int k = 1; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      v->pointer_move(*ctx, from.first + (to.first - from.first) * t, from.second + (to.second - from.second) * t);
    }
    v->pointer_up(*ctx, to.first, to.second);
  }

  std::string text() const { return v->map.serialize(); }
  // Index of the reachable idea with this text.
  size_t find(std::string_view text) const {
    for (size_t i : v->map.all(v->map.root))
      if (v->map.nodes[i].text == text) return i;
    ADD_FAILURE() << "no idea " << text;
    return 0;
  }
};

}  // namespace mindmap_test
