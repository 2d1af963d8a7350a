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

namespace docx {

struct Style {
  std::optional<model::PType> kind;
  std::optional<std::pair<std::string, uint8_t>> numbering;  // (numbering id, level)
  std::optional<std::string> based_on;
};

struct PageBreak {};
using Piece = std::variant<model::Run, PageBreak>;

struct Reader {
  std::string_view package;  // the whole file, for reading image parts on demand
  Media media;
  std::unordered_map<std::string, std::pair<std::string, bool>> rels;  // id -> (target, external)
  std::unordered_map<std::string, Style> styles;
  std::unordered_map<std::string, std::vector<model::ListKind>> nums;
  std::unordered_map<std::string, std::string> files;                  // XML parts, decompressed
  std::unordered_map<std::string, std::optional<std::string>> images;  // image parts read so far
  std::unordered_map<std::string, std::string> media_names;            // image part -> its media name
  std::unordered_set<std::string> taken_names;

  std::optional<xml::X> read_xml(const std::string& name) const;
  void blocks(const xml::X& parent, std::vector<model::Block>& out, bool in_cell);
  void table(const xml::X& tbl, std::vector<model::Block>& out);
  void para(const xml::X& p, std::vector<model::Block>& out);
  void inline_content(const xml::X& parent, const model::Marks& base, const std::optional<std::string>& link,
                      std::vector<Piece>& out);
  void marks(const xml::X& rpr, model::Marks& m) const;
  void image(const xml::X& el, const model::Marks& m, std::vector<Piece>& out);
  const std::string* image_part(const std::string& path);
};

}  // namespace docx
