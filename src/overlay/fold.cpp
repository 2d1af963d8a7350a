#include "overlay/fold.h"

#include <unicode/uchar.h>

#include <array>
#include <unordered_map>

#include "doc-core/utf8.h"

namespace overlay {
namespace {

// Vietnamese lower-case letters by base letter; their upper-case forms reach the table through
// the lower-case mapping.
const std::unordered_map<char32_t, char>& vietnamese() {
  static const std::unordered_map<char32_t, char> table = [] {
    const std::array<std::pair<char, std::u32string_view>, 7> rows = {{
        {'a', U"àáảãạăằắẳẵặâầấẩẫậ"},
        {'e', U"èéẻẽẹêềếểễệ"},
        {'i', U"ìíỉĩị"},
        {'o', U"òóỏõọôồốổỗộơờớởỡợ"},
        {'u', U"ùúủũụưừứửữự"},
        {'y', U"ỳýỷỹỵ"},
        {'d', U"đ"},
    }};
    std::unordered_map<char32_t, char> t;
    for (const auto& [base, letters] : rows)
      for (char32_t c : letters) t.emplace(c, base);
    return t;
  }();
  return table;
}

}  // namespace

void fold_into(std::string& out, std::string_view text) {
  const auto& viet = vietnamese();
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      // A run of ASCII, the bulk of body texts: copied at once and lower-cased in place.
      size_t end = i;
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
      const size_t at = out.size();
      out.append(text, i, end - i);
      for (size_t k = at; k < out.size(); ++k)
        if (out[k] >= 'A' && out[k] <= 'Z') out[k] = static_cast<char>(out[k] + 32);
      i = end;
      continue;
    }
    char32_t c = utf8::next(text, i);
    if (c >= 0x300 && c <= 0x36F) continue;
    auto lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    if (auto it = viet.find(lower); it != viet.end()) {
      out += it->second;
    } else {
      utf8::append(out, lower);
    }
  }
}

std::string fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  fold_into(out, text);
  return out;
}

}  // namespace overlay
