#pragma once
// A document as an item view: its editor, the images of the document, decoded (for painting and
// measuring) and as file bytes (for export), both keyed by image source text, and the place of
// the document's chrome above the page area.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-core/editor.h"
#include "render/image.h"
#include "views/chrome/chrome.h"
#include "views/view.h"

namespace views {

class DocView final : public View {
 public:
  // The images' file bytes by source text.
  using ImageFiles = std::map<std::string, std::vector<uint8_t>, std::less<>>;

  DocView(std::string_view source, Fonts& fonts, bool dark);

  void paint(ViewCtx& ctx, render::Canvas& p, bool caret) override;
  void resize(float w, float h) override;
  // The space bar reaches a document only as typed text; the Linux text-editing keys become the
  // editor's own (text_keys).
  // The chrome sees every key first; while a bar field has the keyboard the document sees none.
  bool key(ViewCtx& ctx, std::string_view name, Mods mods) override;
  void type_text(ViewCtx& ctx, std::string_view text) override;
  void compose_update(ViewCtx& ctx, std::string_view preedit) override;
  void compose_end(ViewCtx& ctx, std::string_view text) override;
  bool composing() const override { return ed.composition.has_value() || (chrome.bar && chrome.bar->preedit); }
  // The chrome takes a press over it; with the command modifier a link under the point opens; any
  // other press goes to the editor.
  void pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) override;
  void pointer_move(ViewCtx& ctx, float x, float y) override;
  // The document handles the release; then an armed format painter applies, but only when the
  // press was the page's (a press the chrome took, the painter's own among them, ends nothing).
  void pointer_up(ViewCtx& ctx, float x, float y) override {
    ed.end_drag();
    if (std::exchange(page_press_, false)) chrome.doc_pointer_up(ed);
  }
  bool dragging() const override { return ed.drag.has_value(); }
  // Motion without a button reaches the chrome here: its hover and tooltip, and a frame only when
  // they changed.
  Cursor hover(ViewCtx& ctx, float x, float y) override;
  bool hover_feedback() const override { return false; }
  void pointer_left(ViewCtx& ctx) override;
  void scroll_by(float dx, float dy) override { ed.scroll_by(dy); }
  // Control with the wheel zooms about the editor's own zoom; anything else scrolls.
  void wheel(ViewCtx& ctx, float x, float y, float dx, float dy) override;
  bool take_dirty() override { return ed.take_change(); }
  std::string source() const override;
  void set_dark(bool dark) override;
  void set_focused(bool focused) override { ed.set_focus(focused); }
  void set_read_only(bool read_only) override { chrome.set_view_mode(read_only, ed); }
  std::optional<CaretView> caret_view(ViewCtx& ctx) override;
  // The menu's ids as editor commands, the clipboard (HTML and plain text), image insertion and
  // the find bar.
  bool command(ViewCtx& ctx, std::string_view id) override;
  // Opens the chrome's find bar, with the replace field when asked.
  void open_find(bool replace) { chrome.open_find(replace, ed); }
  // " — ", the caret's page of the page count and the word count, the layout brought up to date
  // for them.
  std::string status() const override;
  // Lays out more of the blocks below the laid-out pages, or copies more of the document for its
  // first undo step; ends a status message after its five seconds. Asks for a frame after any.
  bool tick() override;
  ModeRequest take_mode_request() override { return std::exchange(mode_request_, ModeRequest::None); }
  bool take_export_request() override { return std::exchange(export_request_, false); }

  // Exported as a Word package or as HTML; the pictures of an imported Word file are kept with
  // the item and shown.
  std::span<const store::FileFormat> export_formats() const override;
  Result<std::string> export_bytes(ViewCtx& ctx, std::string_view ext) override;
  bool adopt_media(ViewCtx& ctx, const std::string& key, std::vector<uint8_t> bytes) override;

  // The height above the page area taken by the document's chrome; the editor sees positions
  // below it.
  float page_top() const { return chrome.page_top(); }

  // The editor and both image maps, to read.
  const editor::Editor& editor() const { return ed; }
  const render::ImageMap& image_pixels() const { return images; }
  const ImageFiles& image_files() const { return image_bytes; }
  // Selects from `anchor` to `focus`, as a drag between them would.
  void select(editor::Pos anchor, editor::Pos focus) { ed.sel.anchor = anchor, ed.sel.focus = focus; }

  docui::DocChrome chrome;

 private:
  // The document's pictures (views/doc_images.h) fill both maps and insert into the editor.
  friend bool add_image(DocView& doc, Store& store, const std::string& item_id, const std::string& src,
                        std::vector<uint8_t> bytes, const render::ImageDecoder* decoder);
  friend void load_images(DocView& doc, Store& store, const std::string& item_id, const render::ImageDecoder* decoder);
  friend void insert_image(DocView& doc, ViewCtx& ctx);

  editor::Editor ed;
  render::ImageMap images;
  ImageFiles image_bytes;
  Fonts& fonts_;
  float w_ = 0, h_ = 0;
  ModeRequest mode_request_ = ModeRequest::None;
  bool export_request_ = false;
  bool page_press_ = false;  // the last press went to the page area
};

}  // namespace views
