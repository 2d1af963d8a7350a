// libFuzzer target: any bytes as JSON, and as a text to quote and read back.
#include "tests/doc-core/formats/fuzz/fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fmt_fuzz::json_input(data, size);
  return 0;
}
