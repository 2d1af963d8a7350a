#include "views/table/utf8.h"

#include <unicode/uchar.h>

namespace views::table::model::utf8 {

int32_t lower_into(int32_t cp, int32_t out[3]) {
  // The only unconditional full lower-case mapping that differs from the simple one.
  if (cp == 0x130) {
    out[0] = 'i';
    out[1] = 0x307;
    return 2;
  }
  out[0] = u_tolower(cp);
  return 1;
}

std::string lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t len;
    int32_t cp = decode(s, i, len);
    if (cp < 0) {
      out += s[i];
    } else {
      int32_t m[3];
      for (int32_t k = 0, n = lower_into(cp, m); k < n; ++k) append(out, m[k]);
    }
    i += len;
  }
  return out;
}

}  // namespace views::table::model::utf8
