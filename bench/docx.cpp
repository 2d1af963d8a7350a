// Word import and export of a long document. With VORNIC_BENCH_DOCX set, that file is imported
// (bench/compare/docx.sh makes one with pandoc); otherwise a document of 10,000 paragraphs is
// generated and exported first.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "doc-core/docx.h"
#include "long_doc.h"

namespace {

model::Doc generated() { return bench::long_doc(); }

const std::string& package() {
  static const std::string pkg = [] {
    if (const char* path = std::getenv("VORNIC_BENCH_DOCX")) {
      std::ifstream f(path, std::ios::binary);
      std::stringstream ss;
      ss << f.rdbuf();
      return ss.str();
    }
    return *docx::write(generated(), {});
  }();
  return pkg;
}

double peak_mb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_DocxImport(benchmark::State& state) {
  const std::string& pkg = package();
  size_t blocks = 0;
  for (auto _ : state) {
    auto r = docx::read(pkg);
    blocks = r ? r->doc.blocks.size() : 0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_DocxImport)->Unit(benchmark::kMillisecond);

void BM_DocxExport(benchmark::State& state) {
  auto r = docx::read(package());
  model::Doc d = r ? r->doc : generated();
  for (auto _ : state) benchmark::DoNotOptimize(docx::write(d, {}));
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_DocxExport)->Unit(benchmark::kMillisecond);

}  // namespace
