#pragma once
// A Markdown page as an item view: its editor and the page's layout on the shell's fonts, which
// paints it and places pointer presses.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "md/md_editor.h"
#include "md/md_layout.h"
#include "views/view.h"

namespace views {

// The online service's address; an embedded item that is not on this device opens on its page
// there ("/n/" and the item id).
inline constexpr std::string_view kServiceBase = "https://vornic.app";

class PageView final : public View {
 public:
  PageView(std::string_view source, Fonts& fonts, bool dark, const render::ImageDecoder* decoder = nullptr);

  void paint(ViewCtx& ctx, render::Canvas& p, bool caret) override;
  void resize(float w, float h) override;
  // The space bar reaches a page only as typed text; the Linux text-editing keys become the
  // editor's own (text_keys).
  bool key(ViewCtx& ctx, std::string_view name, Mods mods) override;
  void type_text(ViewCtx& ctx, std::string_view text) override { ed.type_text(text); }
  void compose_update(ViewCtx& ctx, std::string_view preedit) override { ed.compose_update(preedit); }
  void compose_end(ViewCtx& ctx, std::string_view text) override { ed.compose_end(text); }
  bool composing() const override { return ed.composing.has_value(); }
  // With the command modifier a link opens; a press on an embed card opens its item (or the item's
  // page on the online service, or the video); any other press goes to the editor.
  void pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) override;
  void pointer_move(ViewCtx& ctx, float x, float y) override;
  void pointer_up(ViewCtx& ctx, float x, float y) override { ed.end_drag(); }
  bool dragging() const override { return ed.dragging; }
  Cursor hover(ViewCtx& ctx, float x, float y) override;
  bool hover_feedback() const override { return false; }
  // Lines not laid out yet down to where the scroll lands are laid out first, so that the page's
  // end is known where it matters.
  void scroll_by(float dx, float dy) override;
  // The wheel only scrolls a page, whatever the modifiers.
  void wheel(ViewCtx& ctx, float x, float y, float dx, float dy) override { scroll_by(dx, dy); }
  bool take_dirty() override { return ed.take_change(); }
  // Lays out some of the lines the first frame left for later; true (a redraw) while some wait.
  bool tick() override;
  std::string source() const override { return ed.text(); }
  void set_dark(bool dark) override;
  void set_focused(bool focused) override { ed.set_focus(focused); }
  void set_read_only(bool read_only) override { ed.read_only = read_only; }
  std::optional<CaretView> caret_view(ViewCtx& ctx) override;
  // The menu's ids as page operations: block types, wrapping marks, undo, the clipboard (plain
  // text only) and selecting all; false for the ids a page has no use for.
  bool command(ViewCtx& ctx, std::string_view id) override;
  // " — " and the page's word count.
  std::string status() const override;
  // Exported as Markdown: its lines joined with line feeds, which is its source.
  std::span<const store::FileFormat> export_formats() const override { return store::kind("note").formats; }

  md::MdEditor ed;
  md::PageLayout layout;
};

}  // namespace views
