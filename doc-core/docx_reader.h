#pragma once
// The Word import's reading context: the package's parts, relationships, paragraph styles,
// numbering kinds and the images met so far.
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "doc-core/docx.h"
#include "doc-core/xml.h"
#include "doc-core/zip.h"

namespace docx {

struct Style {
  std::optional<model::PType> kind;
  std::optional<std::pair<std::string, uint8_t>> numbering;  // (numbering id, level)
  std::optional<std::string> based_on;
};

struct PageBreak {};
using Piece = std::variant<model::Run, PageBreak>;

// Paragraphs (table cells included) one import makes at most; a package with more is refused
// as damaged rather than grown without bound.
inline constexpr size_t kMaxParagraphs = 200000;
inline constexpr const char* kTooManyParagraphs = "Tệp Word bị hỏng: quá nhiều đoạn văn";

struct Reader {
  std::string_view package;  // the whole file, for reading image parts on demand
  zip::Budget budget;        // one inflate budget for the document's parts and every picture
  Media media;
  std::unordered_map<std::string, std::pair<std::string, bool>> rels;  // id -> (target, external)
  std::unordered_map<std::string, Style> styles;
  // Numbering id -> the kind of each level; a level whose format is "none" shows no marker and
  // gives no list membership.
  std::unordered_map<std::string, std::vector<std::optional<model::ListKind>>> nums;
  std::unordered_map<std::string, std::string> files;        // XML parts, decompressed
  std::unordered_set<std::string> unreadable_images;         // image parts that did not read
  std::unordered_map<std::string, std::string> media_names;  // image part -> its media name
  std::unordered_set<std::string> taken_names;
  size_t paragraphs = 0;  // paragraphs and cells made so far
  bool too_many = false;  // past kMaxParagraphs: the walk stops and the import fails

  // Counts one more paragraph or cell; false past the bound.
  bool count_paragraph() {
    if (++paragraphs <= kMaxParagraphs) return true;
    too_many = true;
    return false;
  }

  std::optional<xml::Tree> read_xml(const std::string& name);
  void blocks(const xml::X& parent, std::vector<model::Block>& out, bool in_cell);
  void table(const xml::X& tbl, std::vector<model::Block>& out);
  void para(const xml::X& p, std::vector<model::Block>& out);
  void inline_content(const xml::X& parent, const model::Marks& base, const std::optional<std::string>& link,
                      std::vector<Piece>& out);
  void marks(const xml::X& rpr, model::Marks& m) const;
  void image(const xml::X& el, const model::Marks& m, std::vector<Piece>& out);
  // The bytes of an image part not read before, or nothing; each part is inflated at most once.
  std::optional<std::string> image_part(const std::string& path);
};

}  // namespace docx
