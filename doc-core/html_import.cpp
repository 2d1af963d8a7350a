#include "doc-core/html_import.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "doc-core/base64.h"
#include "doc-core/html_css.h"
#include "doc-core/html_read.h"
#include "doc-core/html_text.h"
#include "doc-core/image_type.h"

namespace html {

namespace {

constexpr std::string_view kMedia = "docx-media:";

bool dropped(char c) { return static_cast<unsigned char>(c) <= 32 || c == 127; }

// The media types a page may declare for a picture that is taken in; its own bytes must then be
// of one of the formats the program decodes too.
bool picture_type(std::string_view type) {
  return type == "image/png" || type == "image/jpeg" || type == "image/jpg" || type == "image/gif" ||
         type == "image/webp" || type == "image/tiff";
}

// Whether the address, cleaned as the reader's filters clean every address, begins "data:".
bool is_data(std::string_view src) {
  constexpr std::string_view kData = "data:";
  std::size_t k = 0;
  for (char c : src) {
    if (dropped(c)) continue;
    if (text::lower(c) != kData[k]) return false;
    if (++k == kData.size()) return true;
  }
  return false;
}

void for_each_img(Nodes& nodes, const std::function<void(El&)>& fn) {
  for (Node& n : nodes)
    if (El* e = std::get_if<El>(&n.v)) {
      if (e->tag == "img") fn(*e);
      for_each_img(e->children, fn);
    }
}

std::string* src_of(El& e) {
  for (auto& [name, value] : e.attrs)
    if (name == "src") return &value;
  return nullptr;
}

void each_image(model::Para& p, const std::function<void(model::Img&)>& fn) {
  for (model::Run& r : p.runs)
    if (r.img) fn(*r.img);
}

void each_image(model::Doc& d, const std::function<void(model::Img&)>& fn) {
  for (model::Block& b : d.blocks) {
    if (model::Para* p = b.as_para()) each_image(*p, fn);
    if (model::Table* t = b.as_table())
      for (auto& row : t->rows)
        for (model::Cell& c : row) each_image(c.para, fn);
  }
}

// Takes the pictures of the tree's data addresses in, and points each image at its media name.
class Taker {
 public:
  Taker(const PictureLimits& limits, docx::Media& media) : limits_(limits), media_(media) {}

  // Sources the page itself names (a "docx-media:" address without its file), which no picture
  // taken in may be named as.
  void reserve(El& img) {
    if (const std::string* src = src_of(img); src && !is_data(*src))
      if (std::optional<std::string> s = safe_src(*src); s && text::starts_with_nocase(*s, kMedia))
        taken_.insert(std::move(*s));
  }

  void take(El& img) {
    std::string* src = src_of(img);
    if (!src || !is_data(*src)) return;
    std::optional<std::string> name = picture(*src);
    // A refused address stays as it was and the reader leaves it out.
    if (name) std::string(kMedia).append(*name).swap(*src);
  }

 private:
  const PictureLimits& limits_;
  docx::Media& media_;
  std::unordered_set<std::string> taken_;
  std::unordered_multimap<std::size_t, std::size_t> by_hash_;  // hash of the bytes -> media index
  std::size_t total_ = 0;
  int next_ = 1;

  // The name of the picture in a data address, taken in when it is new; none when refused.
  std::optional<std::string> picture(std::string& src) {
    std::erase_if(src, dropped);
    const std::size_t comma = src.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const std::string header = text::lower_ascii(std::string_view(src).substr(5, comma - 5));
    if (!header.ends_with(";base64") || !picture_type(std::string_view(header).substr(0, header.find(';'))))
      return std::nullopt;
    const std::string_view body = std::string_view(src).substr(comma + 1);
    if (body.size() / 4 * 3 > limits_.picture + 3) return std::nullopt;  // too large before decoding
    std::optional<std::string> bytes = base64::decode(body);
    if (!bytes || bytes->size() > limits_.picture) return std::nullopt;
    const char* ext = image_type::decoded_ext(*bytes);
    if (!ext) return std::nullopt;
    // The same picture met again is the same media file.
    const std::size_t hash = std::hash<std::string>{}(*bytes);
    for (auto [it, end] = by_hash_.equal_range(hash); it != end; ++it)
      if (media_[it->second].second == *bytes) return media_[it->second].first;
    if (media_.size() >= limits_.count || bytes->size() > limits_.total - total_) return std::nullopt;
    std::string name;
    do name = "image" + std::to_string(next_++) + "." + ext;
    while (taken_.count(std::string(kMedia) + name));
    total_ += bytes->size();
    by_hash_.emplace(hash, media_.size());
    media_.emplace_back(name, std::move(*bytes));
    return name;
  }
};

}  // namespace

docx::Imported parse_import(std::string_view text, const PictureLimits& limits) {
  docx::Imported out;
  El root = parse_tree(split_source(text, out.doc));
  Taker taker(limits, out.media);
  for_each_img(root.children, [&](El& img) { taker.reserve(img); });
  for_each_img(root.children, [&](El& img) { taker.take(img); });
  out.doc.blocks = blocks_of(root);
  if (out.media.empty()) return out;
  // A picture in a part of the page the reader does not take (a table's caption) is not kept.
  std::unordered_set<std::string> used;
  each_image(out.doc, [&](model::Img& img) {
    if (img.src.starts_with(kMedia)) used.insert(img.src.substr(kMedia.size()));
  });
  std::erase_if(out.media, [&](const auto& m) { return !used.count(m.first); });
  return out;
}

}  // namespace html
