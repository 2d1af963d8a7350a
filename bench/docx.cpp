// Word import and export of a long document. With VORNIC_BENCH_DOCX set, that file is imported
// (bench/compare/docx.sh makes one with pandoc); otherwise a document of 10,000 paragraphs is
// generated and exported first.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "doc-core/docx.h"

namespace {

model::Doc generated() {
  model::Doc d;
  for (int i = 0; i < 10000; ++i) {
    model::Para p;
    model::Marks b;
    b.bold = i % 3 == 0;
    p.runs = {model::Run::text_run("Line " + std::to_string(i) + " of the long document, with ", {}),
              model::Run::text_run("some formatting", b), model::Run::text_run(" and more words after it.", {})};
    if (i % 50 == 0) p.ptype = model::PType::H2;
    if (i % 7 == 0) p.list = model::ListInfo{model::ListKind::bullet, 0, false};
    d.blocks.emplace_back(std::move(p));
  }
  return d;
}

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
