// The side-by-side scripts' program: each command does as a whole process what the peer program
// it is compared with does (read a file, do the work, write a file), on our libraries.
//
//   vornic_compare convert IN OUT                    import a Word file or HTML page, export it by
//                                                    OUT's extension, print what it kept (convert.h)
//   vornic_compare read-source IN.html OUT.html      read a document source, write it again
//   vornic_compare docx-to-source IN.docx OUT.html   import a Word file as a document source
//   vornic_compare source-to-docx IN.html OUT.docx   export a document source as a Word file
//   vornic_compare mindmap-make OUT.md OUT.dot       the 10,000-idea map, and the same tree for dot
//   vornic_compare mindmap-layout IN.md OUT.txt      lay a map out with the real fonts
//   vornic_compare seed-html DATA PAGE.html          a data folder that reopens an HTML page
//   vornic_compare seed-board DATA AT.txt            one that reopens the 5,000-node board; AT.txt
//                                                    gets the content-area point of the sticky
//                                                    note nearest the middle at the fitted zoom
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "bench/big_board.h"
#include "bench/cli/convert.h"
#include "doc-core/docx.h"
#include "doc-core/html_read.h"
#include "doc-core/html_write.h"
#include "render/fonts.h"
#include "render/sk_painter.h"
#include "store/store.h"
#include "views/board/board_view.h"
#include "views/mindmap/doc.h"
#include "views/mindmap/layout.h"
#include "views/open.h"
#include "views/seeds.h"

namespace {

bool read_file(const char* path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

bool write_file(const char* path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
  return static_cast<bool>(f);
}

struct FontMeasure final : views::mindmap::Measure {
  Fonts& fonts;
  explicit FontMeasure(Fonts& f) : fonts(f) {}
  float width(std::string_view font, std::string_view text) override { return fonts.shape(font, text).width; }
  std::vector<float> stops(std::string_view font, std::string_view text) override { return fonts.stops(font, text); }
};

// The map of bench/mindmap.cpp: 10,000 ideas, most of them under the first eight.
views::mindmap::doc::Map make_map() {
  std::mt19937 rng(3);
  auto m = views::mindmap::doc::Map::parse("# Central idea");
  for (int i = 1; i < 10000; ++i)
    m.add_child(rng() % i < 8 ? rng() % std::min(i, 8) : rng() % i,
                "Idea number " + std::to_string(i) + " with some words");
  return m;
}

// The font size in px of a CSS-like font string ("bold 15px sans-serif").
float px_of(const std::string& font) {
  size_t at = font.find("px");
  size_t start = font.rfind(' ', at);
  start = start == std::string::npos ? 0 : start + 1;
  return at == std::string::npos ? 13 : std::stof(font.substr(start, at - start));
}

int run(const std::string& cmd, const char* in, const char* out) {
  std::string bytes;
  if (cmd == "convert") return convert(in, out);
  if (cmd == "seed-html") {
    std::string err;
    auto s = Store::open_in(in, err);
    if (!s) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
    std::string page = views::html_template(false);
    for (int i = 0; i < 200; ++i) page.insert(page.find("</body>"), "<p>Paragraph " + std::to_string(i) + "</p>\n");
    auto id = s->create_item(s->current_space()->id, std::nullopt, "html", page);
    if (!id || !s->set_meta("last", *id)) return 1;
    return write_file(out, page) ? 0 : 1;
  }
  if (cmd == "seed-board") {
    std::string err;
    auto s = Store::open_in(in, err);
    if (!s) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
    const std::string board = bench::big_board();
    auto id = s->create_item(s->current_space()->id, std::nullopt, "board", board);
    if (!id || !s->set_meta("last", *id)) return 1;
    // The view as the program opens it: the content area beside the sidebar, fitted.
    constexpr float kWidth = 1280 - 264, kHeight = 860;
    views::board::BoardView v(board, false);
    v.resize(kWidth, kHeight);
    Fonts fonts;
    render::Image frame(static_cast<int>(kWidth), static_cast<int>(kHeight));
    render::ImageMap images;
    SkPainter p(frame, fonts, images, 1);
    v.paint_all(fonts, p, false);
    float best = 1e30f, bx = 0, by = 0;
    for (const auto& n : v.doc().nodes) {
      if (n.ty() != "sticky") continue;
      const float x = v.pan().x + (n.x() + n.w() / 2) * v.zoom(), y = v.pan().y + (n.y() + n.h() / 2) * v.zoom();
      const float d = std::hypot(x - kWidth / 2, y - kHeight / 2);
      if (d < best) best = d, bx = x, by = y;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%.0f %.0f %.3f\n", bx, by, v.zoom());
    return write_file(out, line) ? 0 : 1;
  }
  if (cmd == "mindmap-make") {
    auto m = make_map();
    Fonts fonts;
    FontMeasure measure(fonts);
    auto lay = views::mindmap::lay_out(m, measure, false, false);
    std::string dot = "digraph m {\n  rankdir=LR;\n  node [shape=box, fontname=\"DejaVu Sans\"];\n";
    for (size_t i = 0; i < m.nodes.size(); ++i) {
      std::string label = m.nodes[i].text;
      float size = i < lay.geos.size() && lay.geos[i] ? px_of(lay.geos[i]->font) : 13;
      dot += "  n" + std::to_string(i) + " [label=\"" + label + "\", fontsize=" + std::to_string(size) + "];\n";
      for (size_t c : m.nodes[i].children) dot += "  n" + std::to_string(i) + " -> n" + std::to_string(c) + ";\n";
    }
    dot += "}\n";
    return write_file(in, m.serialize()) && write_file(out, dot) ? 0 : 1;
  }
  if (!read_file(in, bytes)) return std::fprintf(stderr, "cannot read %s\n", in), 1;
  if (cmd == "read-source") return write_file(out, html::to_source(html::parse_source(bytes))) ? 0 : 1;
  if (cmd == "docx-to-source") {
    auto r = docx::read(bytes);
    if (!r) return std::fprintf(stderr, "not a Word file\n"), 1;
    return write_file(out, html::to_source(r->doc)) ? 0 : 1;
  }
  if (cmd == "source-to-docx") {
    auto r = docx::write(html::parse_source(bytes), {});
    return r && write_file(out, *r) ? 0 : 1;
  }
  if (cmd == "mindmap-layout") {
    auto m = views::mindmap::doc::Map::parse(bytes);
    Fonts fonts;
    FontMeasure measure(fonts);
    auto lay = views::mindmap::lay_out(m, measure, false, false);
    std::string text;
    char line[128];
    for (size_t i : lay.order) {
      const auto& g = *lay.geos[i];
      std::snprintf(line, sizeof line, "node %zu %.2f %.2f %.2f %.2f\n", i, g.x, g.y, g.w, g.h);
      text += line;
    }
    return write_file(out, text) ? 0 : 1;
  }
  return std::fprintf(stderr, "unknown command %s\n", cmd.c_str()), 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return std::fprintf(stderr, "usage: vornic_compare COMMAND IN OUT\n"), 2;
  return run(argv[1], argv[2], argv[3]);
}
