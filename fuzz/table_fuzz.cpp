// Feeds the table reader any text, with and without the default view, and writes back and reads
// again whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "views/table/table_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  namespace model = views::table::model;
  int next = 0;
  model::NewId ids = [&next] {
    char buf[16];
    snprintf(buf, sizeof buf, "%012x", next++);
    return std::string(buf);
  };
  for (bool vi : {false, true}) {
    if (auto t = model::Table::from_json(s, ids, vi)) (void)model::Table::from_json(t->to_json(), ids, vi);
  }
  return 0;
}
