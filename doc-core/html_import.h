#pragma once
// An HTML file brought in as a document. It is read as a document source is, and every picture
// the page carries in a "data:" address (a base64 body of an image type the program decodes, as
// the HTML page export writes them) is taken in as a media file of the document, as a Word
// package's pictures are: the image refers to it as "docx-media:" + its name. Every other address
// keeps the reader's rules, and pasted HTML is not read this way.
#include <cstddef>
#include <string_view>

#include "doc-core/docx.h"

namespace html {

struct PictureLimits {
  std::size_t picture = 64u << 20;  // decoded bytes of one picture
  std::size_t total = 256u << 20;   // decoded bytes of all the pictures of one file
  std::size_t count = 10000;        // pictures of one file
};

// The document and the pictures it uses, by name. Pictures past a limit, of another type, or
// whose body is not base64 are left out, as the reader leaves out every refused address.
docx::Imported parse_import(std::string_view text, const PictureLimits& limits = {});

}  // namespace html
