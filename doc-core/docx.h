#pragma once
// Word (.docx) import and export.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-core/model.h"
#include "doc-core/result.h"

namespace docx {

// The images a document uses, by name (the part after "docx-media:" in their sources).
using Media = std::vector<std::pair<std::string, std::string>>;

struct Imported {
  model::Doc doc;
  Media media;
};

// A Word package into a document and the images it uses, or a message.
Result<Imported> read(std::string_view bytes);
// A document into a Word package. `images` maps an image source to its encoded file.
// Fails only when the package would pass the ZIP format's limits.
Result<std::string> write(const model::Doc& doc, const std::map<std::string, std::string>& images);

// The paragraph type a style stands for, from its id and display name.
std::optional<model::PType> style_kind(std::string_view id, std::string_view name);
// A CSS-like colour as six upper-case hexadecimal digits.
std::optional<std::string> hex(std::string_view color);
// Natural size of a PNG, GIF, WebP or JPEG from its first bytes.
std::optional<std::pair<uint32_t, uint32_t>> image_size(std::string_view bytes);
// The fixed text of word/styles.xml.
std::string styles_xml();

}  // namespace docx
