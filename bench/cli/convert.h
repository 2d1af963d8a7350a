#pragma once
// `vornic_compare convert IN OUT`: imports IN as the program does (a Word package, or an HTML
// page with the pictures of its data addresses) and exports it to OUT as the program does
// (".docx" a Word package, ".html" the standalone page, any other name the document source
// text). Prints one JSON line on standard output that counts what the document kept, and the
// time of each step in milliseconds; a failed import prints its message on standard error and
// gives 1. Used by bench/compare/real_documents.sh.
#include <string>

int convert(const std::string& in, const std::string& out);
