#include "views/page_view.h"

#include "base/text_keys.h"

#include "base/tr.h"
#include "md/md_layout_boxes.h"
#include "md/md_media.h"
#include "md/md_paint.h"
#include "md/md_pointer.h"
#include "store/store.h"

namespace views {

namespace {
// Lines laid out per idle step after the first frame: a few milliseconds' work.
constexpr std::size_t kLinesPerTick = 600;
}  // namespace

PageView::PageView(std::string_view source, Fonts& fonts, bool dark, const render::ImageDecoder* decoder)
    : ed(source), layout(fonts, md::default_boxes(fonts, decoder ? *decoder : render::ImageDecoder())) {
  set_dark(dark);
}

void PageView::paint(ViewCtx& ctx, render::Canvas& p, bool caret) { md::paint(ed, layout, p, caret); }

void PageView::resize(float w, float h) {
  // Called before every frame: the layout follows a new size when the frame is painted.
  if (w != ed.view_w || h != ed.view_h) ed.set_viewport(w, h);
}

bool PageView::key(ViewCtx& ctx, std::string_view name, Mods mods) {
  if (name == " ") return false;
  text_keys::EditorKey k = text_keys::translate(name, mods, ctx.control);
  if (!k.command.empty()) return command(ctx, k.command);
  return ed.key(layout, k.name, k.mods);
}

void PageView::scroll_by(float dx, float dy) {
  layout.reach(ed, ed.scroll + dy + 2 * ed.view_h);
  ed.scroll_by(layout, dy);
}

bool PageView::tick() { return layout.layout_more(ed, kLinesPerTick); }

void PageView::pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) {
  auto open = [&](const std::string& url) {
    if (ctx.host) ctx.host->open_url(url);
  };
  std::optional<std::string> link;
  if (ctx.mods.command) link = md::link_at(ed, layout, x, y);
  if (link) {
    open(*link);
  } else if (auto card = md::embed_at(ed, layout, x, y)) {
    const auto& [kind, id] = *card;
    // A video card names a video, not an item: it opens the video's watch page.
    if (kind == "youtube") open("https://" + std::string(md::hosts::kVideo) + std::string(md::hosts::kWatchPath) + id);
    else if (ctx.store.item(id) && ctx.host) ctx.host->go_to_item(id);
    else open(std::string(kServiceBase) + "/n/" + id);
  } else {
    md::pointer_down(ed, layout, x, y, shift, static_cast<uint32_t>(clicks));
  }
}

void PageView::pointer_move(ViewCtx& ctx, float x, float y) {
  if (ed.dragging) md::pointer_move(ed, layout, x, y);
}

Cursor PageView::hover(ViewCtx& ctx, float x, float y) {
  if (!ed.dragging && ctx.mods.command && md::link_at(ed, layout, x, y)) return Cursor::Hand;
  return Cursor::Text;
}

void PageView::set_dark(bool dark) { ed.palette = dark ? md::dark_palette() : md::light_palette(); }

std::optional<CaretView> PageView::caret_view(ViewCtx& ctx) {
  // The caret's line is always laid out, even while lines below the view wait.
  md::ensure_view(layout, ed);
  if (auto box = md::caret_xy(layout, ed)) return CaretView{box->x, box->y - ed.scroll, box->h};
  return std::nullopt;
}

std::string PageView::status() const {
  return " — " + std::to_string(ed.words()) + " " + std::string(tr("từ", "words"));
}

}  // namespace views
