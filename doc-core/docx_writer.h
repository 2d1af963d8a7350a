#pragma once
// The Word export's context for one document: relationships, pictures and numbered-list runs
// collected while the body is written.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "doc-core/docx.h"

namespace docx {

struct Rel {
  std::string id;
  std::string rel_type;
  std::string target;
  bool external = false;
};

struct Placed {
  std::string rel_id;
  uint32_t width = 0, height = 0;
};

inline constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kHyperlinkRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr std::string_view kImageRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

struct Writer {
  const model::Doc& doc;
  const std::map<std::string, std::string>& images;
  std::vector<Rel> rels;
  Media media;
  std::vector<size_t> numbered;
  std::map<std::string, Placed> placed;
  unsigned pic_id = 0;
  float content_w = 602;

  Writer(const model::Doc& d, const std::map<std::string, std::string>& imgs)
      : doc(d), images(imgs), content_w(d.page == model::PageSize::Letter ? 624.0f : 602.0f) {}

  // One w:p element.
  std::string para(const model::Para& p, bool use_numbering, unsigned num_id, bool in_cell, bool force_bold);
  // A w:rPr element, empty when no property applies.
  std::string rpr(const model::Marks& m) const;
  // The w:r elements carrying a text, with tabs and line breaks as their own runs.
  static std::string text_runs(std::string_view text, std::string_view props);
  // The id of a relationship, adding it unless an equal one exists.
  std::string rel(std::string_view rel_type, std::string_view target, bool external);
  std::string picture(const model::Run& run, std::string_view props);
  std::string body();
  std::string table(const model::Table& t);
};

}  // namespace docx
