#pragma once
// Search folding: the text with combining marks dropped, Vietnamese letters turned into their
// base letter and everything else in lower case, so "DỰ ÁN" and "du an" compare equal.
#include <string>
#include <string_view>

namespace overlay {

std::string fold(std::string_view text);
// The same, appended to `out` (for keys built from several texts).
void fold_into(std::string& out, std::string_view text);

}  // namespace overlay
