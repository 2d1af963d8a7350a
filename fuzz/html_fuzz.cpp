// libFuzzer target: any bytes as a document source text and as HTML.
#include "tests/doc-core/formats/fuzz/fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fmt_fuzz::html_input(data, size);
  return 0;
}
