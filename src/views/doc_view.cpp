#include "views/doc_view.h"

#include <cstdio>
#include <cstdlib>

#include "base/tr.h"
#include "doc-core/html_write.h"
#include "render/font_metrics.h"

namespace views {
namespace {

// The document core's painter over a view's canvas, drawing the document's images by source.
class ImagePainter final : public paint::Painter {
 public:
  ImagePainter(render::Canvas& c, const render::ImageMap& images) : c_(c), images_(images) {}
  void transform(float scale, float dx, float dy) override { c_.transform(scale, dx, dy); }
  void rect(std::string_view color, float x, float y, float w, float h) override { c_.rect(color, x, y, w, h); }
  void stroke_rect(std::string_view color, float x, float y, float w, float h, float width) override {
    c_.stroke_rect(color, x, y, w, h, width);
  }
  void line(std::string_view color, float x1, float y1, float x2, float y2, float width) override {
    c_.line(color, x1, y1, x2, y2, width);
  }
  void text(std::string_view text, std::string_view font, std::string_view color, float x, float y) override {
    c_.text(text, font, color, x, y);
  }
  bool image(std::string_view src, float x, float y, float w, float h) override {
    auto it = images_.find(src);
    if (it == images_.end()) return c_.image(src, x, y, w, h);
    c_.pixmap(it->second, x, y, w, h);
    return true;
  }
  void shadow(std::string_view color, float blur, float offset) override { c_.shadow(color, blur, offset); }
  void clip(std::optional<paint::Rect> r) override { c_.clip(r); }
  void caret(std::string_view color, float x, float y, float w, float h) override { c_.caret(color, x, y, w, h); }

 private:
  render::Canvas& c_;
  const render::ImageMap& images_;
};

// The shortest decimal text that reads back as the same 32-bit float.
std::string shortest(float v) {
  char buf[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

}  // namespace

DocView::DocView(std::string_view source, Fonts& fonts, bool dark)
    : ed(editor::Editor::from_source(source)), fonts_(fonts) {
  set_dark(dark);
}

void DocView::paint(ViewCtx& ctx, render::Canvas& p, bool caret) {
  FontMetrics metrics(fonts_, images);
  ImagePainter painter(p, images);
  ed.paint(metrics, painter, caret);
  p.transform(1, 0, 0);
  p.clip(std::nullopt);
}

void DocView::resize(float w, float h) {
  // The page area fills the content area below the chrome.
  ed.set_viewport(w, std::max(1.0f, h - page_top()));
  const size_t words = ed.stats().words;
  FontMetrics metrics(fonts_, images);
  const layout::Layout& lay = ed.fresh(metrics);
  std::optional<layout::Caret> c = lay.caret(ed.sel.focus.slot, ed.sel.focus.offset, ed.sel.affinity);
  status_ = " — " + std::string(tr("Trang", "Page")) + " " + std::to_string(c ? c->page + 1 : 1) + "/" +
            std::to_string(lay.pages) + " · " + std::to_string(words) + " " + std::string(tr("từ", "words"));
}

bool DocView::key(ViewCtx& ctx, std::string_view name, Mods mods) {
  if (name == " ") return false;
  FontMetrics metrics(fonts_, images);
  return ed.key(metrics, name, editor::KeyMods{mods.shift, mods.option, mods.command});
}

void DocView::pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) {
  FontMetrics metrics(fonts_, images);
  y -= page_top();
  std::optional<std::string> link;
  if (ctx.mods.command) link = ed.link_at(metrics, x, y);
  if (link) {
    if (ctx.host) ctx.host->open_url(*link);
  } else {
    ed.pointer_down(metrics, x, y, shift, static_cast<uint32_t>(clicks));
  }
}

void DocView::pointer_move(ViewCtx& ctx, float x, float y) {
  FontMetrics metrics(fonts_, images);
  if (ed.drag) ed.pointer_move(metrics, x, y - page_top());
}

Cursor DocView::hover(ViewCtx& ctx, float x, float y) {
  if (ed.drag) return Cursor::Text;
  FontMetrics metrics(fonts_, images);
  y -= page_top();
  if (ed.check_at(metrics, x, y).first || (ctx.mods.command && ed.link_at(metrics, x, y))) return Cursor::Hand;
  return Cursor::Text;
}

void DocView::wheel(ViewCtx& ctx, float x, float y, float dx, float dy) {
  if (ctx.control) ed.command("zoom", shortest((1 + dy / -400.0f) * ed.zoom));
  else ed.scroll_by(dy);
}

std::string DocView::source() const { return html::to_source(ed.doc); }

void DocView::set_dark(bool dark) { ed.theme = dark ? paint::Theme::dark() : paint::Theme::light(); }

std::optional<CaretView> DocView::caret_view(ViewCtx& ctx) {
  FontMetrics metrics(fonts_, images);
  if (auto box = ed.caret_view(metrics)) return CaretView{box->x, box->y + page_top(), box->height};
  return std::nullopt;
}

std::string DocView::status() const { return status_; }

}  // namespace views
