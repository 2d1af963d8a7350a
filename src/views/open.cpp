/*
 * Maps each kind of item to a function that builds its view and one that writes its first source.
 * The rows run parallel to store::kKinds, and a compile-time check holds the two in step, so a
 * kind's position in that table finds its row here. Opening looks up the row and calls its opener,
 * while seeding first swaps a kind that cannot be created for a note.
 */
#include "views/open.h"

#include "base/tr.h"
#include "store/kinds.h"
#include "views/board/board_view.h"
#include "views/code/code_view.h"
#include "views/doc_images.h"
#include "views/doc_view.h"
#include "views/file/file_view.h"
#include "views/mindmap/mindmap_view.h"
#include "views/page_view.h"
#include "views/seeds.h"
#include "views/table/table_view.h"

namespace views {
namespace {

std::unique_ptr<View> open_page(std::string_view source, ViewCtx& ctx) {
  return std::make_unique<PageView>(source, ctx.fonts, ctx.dark, ctx.decoder);
}

std::unique_ptr<View> open_doc(std::string_view source, ViewCtx& ctx) {
  auto doc = std::make_unique<DocView>(source, ctx.fonts, ctx.dark);
  // Images are looked up by the item's id, so a document without one skips loading them.
  if (!ctx.id.empty()) load_images(*doc, ctx.store, ctx.id, ctx.decoder);
  return doc;
}

std::unique_ptr<View> open_mindmap(std::string_view source, ViewCtx& ctx) {
  return std::make_unique<mindmap::MindmapView>(source, ctx.dark);
}

std::unique_ptr<View> open_board(std::string_view source, ViewCtx& ctx) {
  return std::make_unique<board::BoardView>(source, ctx.dark);
}

std::unique_ptr<View> open_file(std::string_view source, ViewCtx& ctx) {
  return std::make_unique<file::FileView>(source, ctx);
}

std::unique_ptr<View> open_html(std::string_view source, ViewCtx&) {
  return std::make_unique<code::CodeView>(code::CodeView::build(code::Kind::HtmlPage, code::Lang::Html, source, true));
}

std::unique_ptr<View> open_script(std::string_view source, ViewCtx&) {
  return std::make_unique<code::CodeView>(code::CodeView::build(code::Kind::Script, code::Lang::Js, source, true));
}

// The views' row of a kind: how an item opens (null: no view opens it, the shell shows its
// notice) and the first source of a new one (null: the kind is not created).
struct Column {
  // Used only to check the row against store::kKinds; lookups go by position.
  std::string_view kind;
  std::unique_ptr<View> (*open)(std::string_view source, ViewCtx& ctx);
  std::string (*seed)();
};

// Rows must keep the order of store::kKinds. Seeds are functions so that translated text follows
// the language in use when the item is made. A kind may have a seed and no view, as "diagram"
// does.
constexpr Column kColumns[] = {
    {"note", open_page, [] { return std::string(); }},
    {"doc", open_doc, [] { return std::string(); }},
    {"db", table::open_table, [] { return std::string(tr("Bảng dữ liệu mới", "New table")); }},
    {"html", open_html, [] { return html_template(shell::lang_vi()); }},
    {"mindmap", open_mindmap, [] { return std::string("# "); }},
    {"board", open_board, [] { return empty_board(); }},
    {"diagram", nullptr, [] { return diagram_board(); }},
    {"fn", open_script, [] { return function_template(); }},
    {"file", open_file, nullptr},
    {"folder", nullptr, nullptr},
    {"ds", nullptr, nullptr},
    {"design", nullptr, nullptr},
    {"animate", nullptr, nullptr},
};
// Stands in for a Kind outside the table, so column can always return a reference.
constexpr Column kOtherColumn = {"", nullptr, nullptr};

// The columns cover the table row for row, and every kind the user can create has a seed.
constexpr bool columns_match() {
  // Equal sizes come first, since the loop indexes both tables with the same i.
  if (std::size(kColumns) != store::kKinds.size()) return false;
  for (size_t i = 0; i < store::kKinds.size(); ++i) {
    if (kColumns[i].kind != store::kKinds[i].id) return false;
    if (store::kKinds[i].creatable && !kColumns[i].seed) return false;
  }
  return true;
}
static_assert(columns_match(),
              "one column per row of store::kKinds, in its order, with a seed for each creatable kind");

// Matches by address, not by name: a copy of a table entry would get kOtherColumn.
const Column& column(const store::Kind& k) {
  for (size_t i = 0; i < store::kKinds.size(); ++i)
    if (&store::kKinds[i] == &k) return kColumns[i];
  return kOtherColumn;
}

}  // namespace

std::unique_ptr<View> open(std::string_view kind, std::string_view source, ViewCtx& ctx) {
  const Column& c = column(store::kind(kind));
  return c.open ? c.open(source, ctx) : nullptr;
}

Seed seed(std::string_view kind) {
  const store::Kind* k = &store::kind(kind);
  if (!k->creatable) k = &store::kind("note");
  // The seed is called without a null check: the static_assert guarantees one for creatable kinds,
  // and the "note" row used as the fallback has its own. An empty stored_as means the item is
  // stored under the kind's own id.
  return {std::string(k->stored_as.empty() ? k->id : k->stored_as), column(*k).seed()};
}

}  // namespace views
