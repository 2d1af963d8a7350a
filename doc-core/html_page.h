#pragma once
// A document as a standalone web page, for exporting to an ".html" file: the source text's header
// comment first (so that importing the page gives the document back), then a page that declares
// its character set and title around the same body, with every picture whose file the document
// holds written into its address.
#include <map>
#include <string>

#include "doc-core/model.h"

namespace html {

// `images` maps an image source to its encoded file, as for the Word export.
std::string to_page(const model::Doc& doc, const std::map<std::string, std::string>& images);

}  // namespace html
