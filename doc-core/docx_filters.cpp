// The value filters of the Word import: the document formats' own colour and link tests.
#include "doc-core/docx_reader.h"
#include "doc-core/html_css.h"

namespace docx {

bool import_color_ok(std::string_view c) { return html::is_color(c); }

std::optional<std::string> import_link(std::string_view url) { return html::safe_href(url); }

}  // namespace docx
