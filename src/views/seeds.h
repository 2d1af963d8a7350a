#pragma once
// The texts items start with: the welcome items of a first start and the first sources of new
// items of each kind.
#include <string>

namespace views {

// The first-run welcome document and page (in Vietnamese or English).
std::string welcome_doc();
std::string welcome_page(bool vi);

// The source of a new HTML page, in Vietnamese or English.
std::string html_template(bool vi);

// The source of a new diagram: a whiteboard holding one diagram frame.
std::string diagram_board();

// The source of a new whiteboard (no nodes) and of a new function script.
std::string empty_board();
std::string function_template();

}  // namespace views
