#include "doc-core/layout_text.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

namespace layout::detail {

namespace {

// One character break iterator per thread, made on first use: creating one is costly.
icu::BreakIterator* char_breaker() {
  thread_local std::unique_ptr<icu::BreakIterator> it = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> b(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) b.reset();
    return b;
  }();
  return it.get();
}

bool is_lead(unsigned char c) { return (c & 0xC0) != 0x80; }

}  // namespace

std::vector<std::uint32_t> grapheme_stops(std::string_view text) {
  std::vector<std::uint32_t> stops;
  stops.push_back(0);
  if (text.empty()) return stops;

  // Plain ASCII: every character is a cluster except a carriage return followed by a line feed.
  bool ascii = true;
  for (unsigned char c : text) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    stops.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      stops.push_back(static_cast<std::uint32_t>(i + 1));
    }
    return stops;
  }

  // Character offset of every byte boundary, filled lazily while walking forward.
  std::uint32_t total = 0;
  for (unsigned char c : text) total += is_lead(c) ? 1 : 0;

  icu::BreakIterator* bi = char_breaker();
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = bi ? utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status)
                 : nullptr;
  if (!bi || U_FAILURE(status) || !ut) {
    if (ut) utext_close(ut);
    // No segmentation available: every character stands alone.
    for (std::uint32_t i = 1; i <= total; ++i) stops.push_back(i);
    return stops;
  }
  bi->setText(ut, status);
  std::size_t byte = 0;
  std::uint32_t chars = 0;
  for (int32_t b = bi->next(); b != icu::BreakIterator::DONE; b = bi->next()) {
    auto end = static_cast<std::size_t>(b);
    if (end > text.size()) end = text.size();
    for (; byte < end; ++byte) chars += is_lead(static_cast<unsigned char>(text[byte])) ? 1 : 0;
    if (chars > stops.back()) stops.push_back(chars);
  }
  utext_close(ut);
  if (stops.back() != total) stops.push_back(total);
  // Detach the iterator from the text that is about to go away.
  bi->setText(icu::UnicodeString());
  return stops;
}

}  // namespace layout::detail
