/*
 * Produces the source text that new items and the first-start items begin with. The welcome
 * document is put together as a document model and serialized, while the others are fixed text
 * with a title, language or fresh id filled in. Each function returns a complete source and leaves
 * storing it to the caller.
 */
#include "views/seeds.h"

#include "doc-core/html_write.h"
#include "doc-core/model.h"
#include "store/ids.h"

namespace views {

std::string welcome_doc() {
  model::Doc doc;
  doc.title = "Welcome to Doc";
  doc.page = model::PageSize::A4;
  model::Para heading;
  heading.ptype = model::PType::H1;
  heading.runs = {model::Run::text_run("Doc")};
  model::Marks bold;
  bold.bold = true;
  model::Para intro;
  intro.runs = {model::Run::text_run("Doc is a "), model::Run::text_run("paged", bold),
                model::Run::text_run(" document editor: write, format and print your documents page by page.")};
  doc.blocks = {model::Block(heading), model::Block(intro), model::Block(model::Para{})};
  return html::to_source(doc);
}

// The backslash in the shortcut is escaped for C++, so the page shows a single one. Neither text
// ends in a line feed, unlike the HTML, board and function sources below.
std::string welcome_page(bool vi) {
  if (vi)
    return "# Chào mừng tới Vornic\n"
           "Trang chữ viết bằng **Markdown**. Mọi thứ lưu trên máy này.\n"
           "\n"
           "- Ctrl+N trang mới, Ctrl+Shift+N Doc mới\n"
           "- Ctrl+K mở nhanh, Ctrl+\\ ẩn / hiện thanh bên\n"
           "- Bấm tên space ở trên để đổi space";
  return "# Welcome to Vornic\n"
         "Pages are written in **Markdown**. Everything is saved on this device.\n"
         "\n"
         "- Ctrl+N new page, Ctrl+Shift+N new Doc\n"
         "- Ctrl+K quick open, Ctrl+\\ toggle the sidebar\n"
         "- Click the space name above to switch spaces";
}

std::string html_template(bool vi) {
  const std::string lang = vi ? "vi" : "en";
  const std::string title = vi ? "Trang mới" : "New page";
  std::string out;
  // The loop ends each line with a line feed, the last one included. The two empty entries
  // therefore become blank lines, one before the script element and one inside it.
  for (const std::string& line :
       {std::string("<!doctype html>"), "<html lang=\"" + lang + "\">", std::string("<head>"),
        std::string("<meta charset=\"utf-8\">"),
        std::string("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
        "<title>" + title + "</title>", std::string("<style>"),
        std::string("  body { margin: 0; padding: 32px 24px; font: 16px/1.5 system-ui, sans-serif; }"),
        std::string("</style>"), std::string("</head>"), std::string("<body>"), "  <h1>" + title + "</h1>",
        std::string(), std::string("<script>"), std::string(), std::string("</script>"), std::string("</body>"),
        std::string("</html>")}) {
    out += line;
    out += '\n';
  }
  return out;
}

std::string empty_board() {
  return "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"Whiteboard\",\n"
         "  \"nodes\": []\n"
         "}\n";
}

std::string function_template() {
  return "// New function\n"
         "export default async function (event, vorn) {\n"
         "  console.log(\"Run by\", event.trigger, event.args);\n"
         "  return { ok: true };\n"
         "}\n";
}

// The frame is centred on the origin: x runs from -400 to 400 and y from -260 to 260. The id is
// drawn on each call and goes into the JSON unescaped, so it must hold no quote or backslash.
std::string diagram_board() {
  return "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"Diagram\",\n  \"nodes\": [\n    {\"id\":\"" + store::new_id() +
         "\",\"type\":\"diagram\",\"x\":-400,\"y\":-260,\"w\":800,\"h\":520,\"notation\":\"\","
         "\"text\":\"Diagram\"}\n  ]\n}\n";
}

}  // namespace views
