/*
 * Converts one document file to another format and prints a JSON line with what the imported model
 * holds and how long each half took. The file extensions choose the reader and the writer, and
 * both work through the same model, with images passed beside it in a map. The counts come from
 * the model after import, not from the written file. Unreadable input, or an error from the docx
 * reader or writer, goes to stderr and returns 1 before any output file is opened.
 */
#include "bench/cli/convert.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "doc-core/docx.h"
#include "doc-core/html_import.h"
#include "doc-core/html_page.h"
#include "doc-core/html_write.h"
#include "doc-core/utf8.h"

namespace {

struct Kept {
  long paragraphs = 0, headings = 0, list_items = 0, tables = 0, cells = 0, images = 0, links = 0, words = 0;
};

// Word state carries over from run to run, so a word split by formatting, "wo" then "rd", counts
// once. Neighbouring runs with an equal link count as one link; a run without it in between starts
// a new one.
void count_para(const model::Para& p, Kept& k) {
  ++k.paragraphs;
  if (p.ptype.is_heading()) ++k.headings;
  if (p.list) ++k.list_items;
  const std::optional<std::string>* link = nullptr;
  bool in_word = false;
  for (const model::Run& r : p.runs) {
    if (r.img) ++k.images;
    if (r.marks.link && (!link || *link != r.marks.link)) ++k.links;
    link = &r.marks.link;
    std::size_t i = 0;
    while (i < r.text.size()) {
      const char32_t c = utf8::next(r.text, i);
      // U+FFFC, the object replacement character, separates words as a space does.
      const bool space = utf8::is_space(c) || c == 0xFFFC;
      if (!space && !in_word) ++k.words;
      in_word = !space;
    }
  }
}

Kept count(const model::Doc& d) {
  Kept k;
  for (const model::Block& b : d.blocks) {
    if (const model::Para* p = b.as_para()) count_para(*p, k);
    if (const model::Table* t = b.as_table()) {
      ++k.tables;
      for (const auto& row : t->rows)
        for (const model::Cell& c : row) {
          ++k.cells;
          count_para(c.para, k);
          // Takes back the increment made by count_para, so paragraphs covers body text only,
          // while headings, links and words in cells still count. Two paragraphs and a 2 × 2 table
          // give 2 paragraphs and 4 cells.
          --k.paragraphs;
        }
    }
  }
  return k;
}

std::string ext_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "a.b/file" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = path.substr(dot + 1);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int convert(const std::string& in, const std::string& out) {
  std::ifstream f(in, std::ios::binary);
  if (!f) {
    std::cerr << in << ": cannot be read\n";
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

  auto t0 = std::chrono::steady_clock::now();
  docx::Imported imported;
  if (ext_of(in) == "docx") {
    Result<docx::Imported> r = docx::read(bytes);
    if (!r) {
      std::cerr << in << ": " << r.error << "\n";
      return 1;
    }
    imported = std::move(*r);
  } else {
    // Any extension other than docx, or none, is read as HTML.
    imported = html::parse_import(utf8::lossy(bytes));
  }
  const model::Doc& doc = imported.doc;
  std::map<std::string, std::string> images;
  // The bytes are moved out of imported.media, so read them from images after this; doc still
  // refers into imported.
  for (auto& [name, data] : imported.media) images.emplace("docx-media:" + name, std::move(data));
  const double import_ms = ms_since(t0);

  t0 = std::chrono::steady_clock::now();
  std::string written;
  const std::string oe = ext_of(out);
  if (oe == "docx") {
    Result<std::string> pkg = docx::write(doc, images);
    if (!pkg) {
      std::cerr << out << ": " << pkg.error << "\n";
      return 1;
    }
    written = std::move(*pkg);
  } else if (oe == "html") {
    written = html::to_page(doc, images);
  } else {
    // Other extensions get the HTML source form, which is not given the images.
    written = html::to_source(doc);
  }
  // Taken before the file is written, so disk time stays out of the figure, as reading the input
  // stays out of import_ms.
  const double export_ms = ms_since(t0);
  std::ofstream(out, std::ios::binary) << written;

  const Kept k = count(doc);
  std::printf(
      "{\"paragraphs\":%ld,\"headings\":%ld,\"list_items\":%ld,\"tables\":%ld,\"cells\":%ld,\"images\":%ld,"
      "\"links\":%ld,\"words\":%ld,\"import_ms\":%.3f,\"export_ms\":%.3f,\"bytes_out\":%zu}\n",
      k.paragraphs, k.headings, k.list_items, k.tables, k.cells, k.images, k.links, k.words, import_ms, export_ms,
      written.size());
  return 0;
}
