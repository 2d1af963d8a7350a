#include "views/doc_view.h"

#include <cmath>

#include "base/text.h"
#include "base/text_keys.h"
#include "base/tr.h"
#include "doc-core/html_write.h"
#include "render/font_families.h"
#include "render/font_metrics.h"
#include "views/doc_images.h"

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

// The status line's height at the bottom of the view.
constexpr float kStatusLine = 26;
// Units of layout work per idle step (`layout::settle`), and blocks copied for the first undo
// step per idle step: a few milliseconds each.
constexpr std::size_t kLayoutPerTick = 4096;
constexpr std::size_t kBlocksPerTick = 2048;

}  // namespace

DocView::DocView(std::string_view source, Fonts& fonts, bool dark)
    : ed(editor::Editor::from_source(source)), fonts_(fonts) {
  set_dark(dark);
}

void DocView::paint(ViewCtx& ctx, render::Canvas& p, bool caret) {
  FontMetrics metrics(fonts_, images);
  ImagePainter painter(p, images);
  // The page area lies between the chrome above and the status line below; a bar opening or the
  // ribbon collapsing moves its top.
  ed.set_viewport(w_, std::max(1.0f, h_ - page_top() - kStatusLine));
  chrome.clipboard = ctx.clipboard;
  const float ox = p.origin_x(), oy = p.origin_y();
  p.set_origin(ox, oy + page_top());
  ed.paint(metrics, painter, caret && !(chrome.bar && chrome.field_focus));
  p.set_origin(ox, oy);
  p.transform(1, 0, 0);
  p.clip(std::nullopt);
  chrome.paint(fonts_, p, ed, metrics, w_, h_);
  p.transform(1, 0, 0);
  p.clip(std::nullopt);
}

void DocView::resize(float w, float h) {
  // Called before every frame: the layout follows a new size when the frame is painted.
  if (w == w_ && h == h_) return;
  w_ = w;
  h_ = h;
  ed.set_viewport(w, std::max(1.0f, h - page_top() - kStatusLine));
}

bool DocView::key(ViewCtx& ctx, std::string_view name, Mods mods) {
  chrome.clipboard = ctx.clipboard;
  text_keys::EditorKey k = text_keys::translate(name, mods, ctx.control);
  if (chrome.bar && chrome.field_focus) {
    // A bar field edits with the same Linux keys as the document; its clipboard keys are Ctrl+X/C/V.
    static constexpr std::pair<std::string_view, std::string_view> kClipKeys[] = {
        {"cut", "x"}, {"copy", "c"}, {"paste", "v"}};
    for (auto [command, letter] : kClipKeys)
      if (k.command == command) return chrome.key(letter, Mods{false, false, true}, ed);
    if (!k.command.empty()) return true;
    if (chrome.key(k.name, k.mods, ed)) return true;
    return false;
  }
  if (chrome.key(name, mods, ed)) return true;
  if (name == " ") return false;
  if (!k.command.empty()) return command(ctx, k.command);
  FontMetrics metrics(fonts_, images);
  return ed.key(metrics, k.name, editor::KeyMods{k.mods.shift, k.mods.option, k.mods.command});
}

void DocView::type_text(ViewCtx& ctx, std::string_view text) {
  if (chrome.bar && chrome.field_focus) {
    chrome.type_text(text, ed);
  } else {
    ed.type_text(text);
  }
}

void DocView::compose_update(ViewCtx& ctx, std::string_view preedit) {
  if (chrome.bar && chrome.field_focus) {
    chrome.compose(preedit);
  } else {
    ed.compose_update(preedit);
  }
}

void DocView::compose_end(ViewCtx& ctx, std::string_view text) {
  if (chrome.bar && chrome.field_focus) {
    chrome.compose_end(text, ed);
  } else {
    ed.compose_end(text);
  }
}

bool DocView::tick() {
  // Once the first frame is painted, the blocks below the laid-out pages are placed a few
  // milliseconds at a time, then the copy of a long document that its first undo step needs is
  // made. Each step asks for a frame: that keeps the steps coming, and shows the page count as it
  // becomes exact.
  bool more = false;
  if (ed.layout) {
    FontMetrics metrics(fonts_, images);
    if (!ed.layout_settled()) {
      ed.settle_layout(metrics, kLayoutPerTick);
      more = true;
    } else {
      more = ed.prepare_undo(kBlocksPerTick);
    }
  }
  if (!chrome.status) return more;
  const auto age = docui::Clock::now() - chrome.status->second;
  if (age < std::chrono::seconds(5) && age >= docui::Clock::duration::zero()) return more;
  chrome.status.reset();
  return true;
}

void DocView::pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) {
  chrome.clipboard = ctx.clipboard;
  page_press_ = false;
  const bool was_viewing = chrome.viewing;
  // The installed families are read once, when the font picker first opens.
  if (chrome.families.empty()) {
    const docui::ChromeAct* a = chrome.hit(x, y);
    if (a && a->kind == docui::ActKind::Dropdown && a->index == docui::kFontPicker)
      chrome.families = render::font_families();
  }
  switch (chrome.pointer_down(static_cast<uint32_t>(std::max(clicks, 1)), ed, x, y)) {
    case docui::kOutside: break;
    case docui::kAskImage: insert_image(*this, ctx); return;
    case docui::kAskExport: export_request_ = true; return;
    default:
      if (chrome.viewing != was_viewing) mode_request_ = chrome.viewing ? ModeRequest::View : ModeRequest::Edit;
      return;
  }
  FontMetrics metrics(fonts_, images);
  y -= page_top();
  std::optional<std::string> link;
  if (ctx.mods.command) link = ed.link_at(metrics, x, y);
  if (link) {
    if (ctx.host) ctx.host->open_url(*link);
  } else {
    ed.pointer_down(metrics, x, y, shift, static_cast<uint32_t>(clicks));
    page_press_ = true;
  }
}

void DocView::pointer_move(ViewCtx& ctx, float x, float y) {
  if (!ed.drag) return;
  FontMetrics metrics(fonts_, images);
  ed.pointer_move(metrics, x, y - page_top());
}

void DocView::pointer_left(ViewCtx& ctx) {
  if (chrome.pointer_leave() && ctx.host) ctx.host->redraw();
}

Cursor DocView::hover(ViewCtx& ctx, float x, float y) {
  if (ed.drag) return Cursor::Text;
  if (chrome.pointer_move(x, y) && ctx.host) ctx.host->redraw();
  if (std::optional<docui::ChromeCursor> c = chrome.cursor(x, y)) {
    switch (*c) {
      case docui::ChromeCursor::Arrow: return Cursor::Arrow;
      case docui::ChromeCursor::Hand: return Cursor::Hand;
      case docui::ChromeCursor::Text: return Cursor::Text;
    }
  }
  FontMetrics metrics(fonts_, images);
  y -= page_top();
  if (ed.check_at(metrics, x, y).first || (ctx.mods.command && ed.link_at(metrics, x, y))) return Cursor::Hand;
  return Cursor::Text;
}

void DocView::wheel(ViewCtx& ctx, float x, float y, float dx, float dy) {
  if (chrome.hit(x, y) && chrome.wheel(dy)) return;
  const float z = (1 + dy / -400.0f) * ed.zoom;
  if (ctx.control) {
    if (std::isfinite(z)) ed.command("zoom", shell::shortest_decimal(z));
  } else {
    ed.scroll_by(dy);
  }
}

std::string DocView::source() const { return html::to_source(ed.doc); }

void DocView::set_dark(bool dark) {
  ed.theme = dark ? paint::Theme::dark() : paint::Theme::light();
  chrome.dark = dark;
}

std::optional<CaretView> DocView::caret_view(ViewCtx& ctx) {
  // A bar field draws its own caret in the frame.
  if (chrome.bar && chrome.field_focus) return std::nullopt;
  FontMetrics metrics(fonts_, images);
  if (auto box = ed.caret_view(metrics)) return CaretView{box->x, box->y + page_top(), box->height};
  return std::nullopt;
}

std::string DocView::status() const {
  // The status is asked for before the frame is painted: the layout is brought up to date for it
  // as the frame would (the pages in view and the caret's), which leaves nothing for the paint.
  DocView& self = const_cast<DocView&>(*this);
  FontMetrics metrics(fonts_, self.images);
  self.ed.set_viewport(w_, std::max(1.0f, h_ - page_top() - kStatusLine));
  const layout::Layout& lay = self.ed.fresh(metrics);
  const size_t words = self.ed.stats().words;
  std::optional<layout::Caret> c = lay.caret(ed.sel.focus.slot, ed.sel.focus.offset, ed.sel.affinity);
  return " — " + std::string(tr("Trang", "Page")) + " " + std::to_string(c ? c->page + 1 : 1) + "/" +
         std::to_string(lay.pages) + " · " + std::to_string(words) + " " + std::string(tr("từ", "words"));
}

}  // namespace views
