#pragma once
// What the content area holds: nothing, a Markdown page, an item view, or the notice for a kind
// this program does not open.
#include <memory>
#include <string>
#include <variant>

#include <map>
#include <vector>

#include "doc-core/editor.h"
#include "render/image.h"
#include "md/md_editor.h"
#include "md/md_layout.h"
#include "views/view.h"

namespace shell {

// A Markdown page: its editor and the page's layout on the shell's fonts, which also paints it and
// places pointer presses.
struct Page {
  md::MdEditor ed;
  md::PageLayout layout;
  Page(std::string_view source, Fonts& fonts) : ed(source), layout(fonts) {}
};

struct Unsupported {
  std::string kind;
};

// A document: its editor and the images of the document, decoded (for painting and measuring)
// and as file bytes (for export), both keyed by image source text.
struct DocContent {
  editor::Editor ed;
  render::ImageMap images;
  std::map<std::string, std::vector<uint8_t>, std::less<>> image_bytes;
};

struct Content {
  std::variant<std::monostate, std::unique_ptr<Page>, std::unique_ptr<View>, Unsupported,
               std::unique_ptr<DocContent>>
      v;

  bool empty() const { return std::holds_alternative<std::monostate>(v); }
  Page* page() const {
    auto* p = std::get_if<std::unique_ptr<Page>>(&v);
    return p ? p->get() : nullptr;
  }
  View* view() const {
    auto* p = std::get_if<std::unique_ptr<View>>(&v);
    return p ? p->get() : nullptr;
  }
  const Unsupported* unsupported() const { return std::get_if<Unsupported>(&v); }
  DocContent* doc() const {
    auto* p = std::get_if<std::unique_ptr<DocContent>>(&v);
    return p ? p->get() : nullptr;
  }
};

// The page palettes of the light and the dark theme, in the editor's slot order.
const md::Palette& page_palette(bool dark);

}  // namespace shell
