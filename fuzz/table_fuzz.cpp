// Feeds the table reader any text, with and without the default view, and writes back and reads
// again whatever it accepts; and the reader of records in runs on two threads, which must either
// refuse or read what the one-thread reader reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "views/table/json_read.h"
#include "views/table/table_doc.h"

namespace {

namespace model = views::table::model;

// Compares the records field by field, including the presence and canonical flags and not only the
// texts.
bool same(const model::RecordText& a, const model::RecordText& b) {
  return a.object == b.object && a.has_id == b.has_id && a.id == b.id && a.body == b.body && a.position == b.position &&
         a.members == b.members && a.v.present == b.v.present && a.v.canonical == b.v.canonical &&
         a.v.text == b.v.text && a.values.present == b.values.present && a.values.canonical == b.values.canonical &&
         a.values.text == b.values.text;
}

// Refusing the input is a valid answer for the reader in runs. Once it accepts, any difference
// from read_document aborts, which the fuzzer reports as a crash.
void runs_agree(std::string_view s, std::size_t runs) {
  model::JsonMap top;
  std::vector<std::vector<model::RecordText>> parts(runs);
  std::vector<std::size_t> counts;
  std::mutex m;
  const bool ok = model::read_document_runs(
      s, top, runs, 2,
      [&](model::RecordText&& r, std::size_t run, std::size_t i) {
        // The callback can be entered from both threads, so the lock guards parts. The outer
        // vector already has its full size.
        std::lock_guard<std::mutex> hold(m);
        // Records of one run must arrive in order and without gaps: i has to equal the number
        // already held.
        if (parts[run].size() != i) std::abort();
        parts[run].push_back(std::move(r));
      },
      counts);
  if (!ok) return;
  model::JsonMap whole_top;
  std::vector<model::RecordText> whole;
  if (!model::read_document(s, whole_top, [&](model::RecordText&& r, std::size_t) { whole.push_back(std::move(r)); }))
    std::abort();
  if (!(top == whole_top)) std::abort();
  std::size_t at = 0;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] != parts[k].size()) std::abort();
    for (const model::RecordText& r : parts[k])
      if (at >= whole.size() || !same(r, whole[at++])) std::abort();
  }
  if (at != whole.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  // Takes 2 to 6 runs depending on the input size; 13 bytes give 2 + 3 = 5.
  runs_agree(s, 2 + size % 5);
  int next = 0;
  model::NewId ids = [&next] {
    char buf[16];
    // Ids come from a counter and not from chance, so a failing input can be replayed. Twelve
    // digits and the terminator fit in buf.
    snprintf(buf, sizeof buf, "%012x", next++);
    return std::string(buf);
  };
  for (bool vi : {false, true}) {
    if (auto t = model::Table::from_json(s, ids, vi)) (void)model::Table::from_json(t->to_json(), ids, vi);
  }
  return 0;
}
