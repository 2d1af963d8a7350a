#include "views/open.h"

#include "store/ids.h"
#include "views/code/code_view.h"
#include "views/doc_view.h"
#include "views/file/file_view.h"
#include "views/page_view.h"

namespace views {

std::unique_ptr<View> open(std::string_view kind, std::string_view source, ViewCtx& ctx) {
  if (kind == "note") return std::make_unique<PageView>(source, ctx.fonts, ctx.dark);
  if (kind == "doc") return std::make_unique<DocView>(source, ctx.fonts, ctx.dark);
  if (kind == "file") return std::make_unique<file::FileView>(source, ctx);
  if (kind == "html")
    return std::make_unique<code::CodeView>(code::CodeView::build(code::Kind::HtmlPage, code::Lang::Html, source, true));
  if (kind == "fn")
    return std::make_unique<code::CodeView>(code::CodeView::build(code::Kind::Script, code::Lang::Js, source, true));
  // Each other kind's view joins here as it becomes a View: "db" (table view over the item's
  // data record), "board" and "mindmap". Until then the shell shows the notice for a kind it
  // does not open, and the item stays stored as it is.
  return nullptr;
}

std::string html_template(bool vi) {
  const std::string lang = vi ? "vi" : "en";
  const std::string title = vi ? "Trang mới" : "New page";
  std::string out;
  for (const std::string& line :
       {std::string("<!doctype html>"), "<html lang=\"" + lang + "\">", std::string("<head>"),
        std::string("<meta charset=\"utf-8\">"),
        std::string("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
        "<title>" + title + "</title>", std::string("<style>"),
        std::string("  body { margin: 0; padding: 32px 24px; font: 16px/1.5 system-ui, sans-serif; }"),
        std::string("</style>"), std::string("</head>"), std::string("<body>"), "  <h1>" + title + "</h1>",
        std::string(), std::string("<script>"), std::string(), std::string("</script>"),
        std::string("</body>"), std::string("</html>")}) {
    out += line;
    out += '\n';
  }
  return out;
}

std::string diagram_board() {
  return "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"Diagram\",\n  \"nodes\": [\n    {\"id\":\"" +
         store::new_id() +
         "\",\"type\":\"diagram\",\"x\":-400,\"y\":-260,\"w\":800,\"h\":520,\"notation\":\"\","
         "\"text\":\"Diagram\"}\n  ]\n}\n";
}

}  // namespace views
