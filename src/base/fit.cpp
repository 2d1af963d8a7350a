/*
 * Drops characters from the end of a label until what remains fits together with an ellipsis.
 */
#include "base/fit.h"

#include "base/text.h"

namespace shell {

std::string fit_by(const std::function<float(std::string_view)>& width, std::string_view text, float max) {
  if (width(text) <= max) return std::string(text);
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  std::string s(text);
  while (true) {
    // Prefix and ellipsis are measured as one string, as shaping may give a width other than their
    // sum.
    if (width(s + std::string(kEllipsis)) <= max) break;
    if (s.empty()) break;
    s.resize(s.size() - last_char_len(s));
    if (s.empty()) break;
  }
  return s + std::string(kEllipsis);
}

}  // namespace shell
