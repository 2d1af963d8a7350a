// Reading and writing 5 MB document source texts: a typical long document (prose paragraphs with
// some formatting, headings, lists, tables and images) and a dense one (the round-trip corpus:
// marks, styles and links on nearly every run). With VORNIC_BENCH_DOC_OUT set, the typical
// source text is also written to that file, for the side-by-side run in bench/compare/.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "doc-core/html.h"
#include "tests/doc-core/formats/corpus.h"

namespace {

constexpr std::size_t kTarget = 5u << 20;

// Repeats a chunk of blocks until the source text reaches 5 MB.
model::Doc repeat(std::vector<model::Block> chunk) {
  chunk.emplace_back(model::Para{});  // keeps lists of neighbouring copies apart
  model::Doc d;
  d.title = "Benchmark";
  d.blocks = chunk;
  const std::size_t bytes = html::to_body(d).size();
  for (std::size_t total = bytes; total < kTarget; total += bytes)
    d.blocks.insert(d.blocks.end(), chunk.begin(), chunk.end());
  return d;
}

model::Para prose(std::size_t n) {
  static const char* words[] = {"the",      "report", "shows", "that",     "quarterly", "results",
                                "improved", "across", "all",   "regions,", "kết",       "quả",
                                "tốt",      "hơn",    "and",   "costs",    "fell."};
  model::Para p;
  p.runs.clear();
  for (int r = 0; r < 5; ++r) {
    std::string t;
    for (int w = 0; w < (r % 2 ? 4 : 22); ++w) {
      t += words[(n * 5 + std::size_t(r) * 3 + std::size_t(w)) % 17];
      t += ' ';
    }
    model::Marks m;
    if (r == 1) m.bold = true;
    if (r == 3 && n % 3 == 0) m.link = "https://example.com/a";
    if (r == 3 && n % 3 != 0) m.italic = true;
    p.runs.push_back(model::Run::text_run(std::move(t), std::move(m)));
  }
  p.normalize();
  return p;
}

const model::Doc& typical_doc() {
  static const model::Doc doc = [] {
    std::vector<model::Block> chunk;
    for (std::size_t n = 0; n < 200; ++n) {
      if (n % 10 == 0) {
        model::Para h = prose(n);
        h.runs.resize(1);
        h.ptype = n % 20 ? model::PType::H2 : model::PType::H1;
        chunk.emplace_back(std::move(h));
      }
      chunk.emplace_back(prose(n));
      if (n % 20 == 7)
        for (int i = 0; i < 4; ++i) {
          model::Para item = prose(n + std::size_t(i));
          item.runs.resize(1);
          item.list = model::ListInfo{model::ListKind::bullet, std::uint8_t(i % 2), false};
          chunk.emplace_back(std::move(item));
        }
      if (n % 40 == 13) {
        model::Table t = model::Table::make(4, 3);
        for (auto& row : t.rows)
          for (auto& c : row) c.para.runs = {model::Run::text_run("cell value 1,234")};
        t.rows[0][0].header = t.rows[0][1].header = t.rows[0][2].header = true;
        chunk.emplace_back(std::move(t));
      }
      if (n % 50 == 21) {
        model::Img img{"/home/user/Pictures/chart.png", 480, "Chart"};
        model::Para p;
        p.runs = {model::Run::image(img)};
        chunk.emplace_back(std::move(p));
      }
    }
    return repeat(std::move(chunk));
  }();
  return doc;
}

const model::Doc& dense_doc() {
  static const model::Doc doc = [] {
    std::vector<model::Block> chunk;
    fmt_test::Corpus corpus(42);
    for (int i = 0; i < 60; ++i)
      for (model::Block& b : corpus.doc().blocks) chunk.push_back(std::move(b));
    return repeat(std::move(chunk));
  }();
  return doc;
}

const std::string& typical_source() {
  static const std::string src = [] {
    std::string s = html::to_source(typical_doc());
    if (const char* out = std::getenv("VORNIC_BENCH_DOC_OUT")) std::ofstream(out, std::ios::binary) << s;
    return s;
  }();
  return src;
}

const std::string& dense_source() {
  static const std::string src = html::to_source(dense_doc());
  return src;
}

void write(benchmark::State& state, const model::Doc& d) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string s = html::to_source(d);
    bytes = s.size();
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}

void read(benchmark::State& state, const std::string& src) {
  for (auto _ : state) {
    model::Doc d = html::parse_source(src);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(std::int64_t(src.size()) * state.iterations());
}

void BM_WriteSource(benchmark::State& state) { write(state, typical_doc()); }
void BM_ReadSource(benchmark::State& state) { read(state, typical_source()); }
void BM_WriteDenseSource(benchmark::State& state) { write(state, dense_doc()); }
void BM_ReadDenseSource(benchmark::State& state) { read(state, dense_source()); }

// The tree alone (built and freed), to tell its share of a read from the document walk's.
void parse_tree(benchmark::State& state, const std::string& src) {
  for (auto _ : state) {
    html::El root = html::parse_tree(src);
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(std::int64_t(src.size()) * state.iterations());
}

// An imported HTML page of 5 MB whose text is dense with named character references, as
// generated documentation and pages written in languages with accented letters are.
const std::string& reference_page() {
  static const std::string page = [] {
    const std::string chunk =
        "<p>Copyright &copy; 2001&ndash;2024 &mdash; caf&eacute;, na&iuml;ve, Ti&#7871;ng Vi&#7879;t &amp; "
        "&lt;tags&gt; &para; 3 &times; 4 &le; 12&nbsp;&euro; &rarr; &hellip; &quot;q&quot; &copy2001 "
        "&CounterClockwiseContourIntegral; &notin; &bogus; &amp</p>\n";
    std::string s = "<html><head><title>References</title></head><body>\n";
    while (s.size() < kTarget) s += chunk;
    return s + "</body></html>";
  }();
  return page;
}

void BM_ReadReferencePage(benchmark::State& state) { read(state, reference_page()); }

void BM_ParseTree(benchmark::State& state) { parse_tree(state, typical_source()); }
void BM_ParseDenseTree(benchmark::State& state) { parse_tree(state, dense_source()); }

BENCHMARK(BM_WriteSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDenseSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDenseSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReferencePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDenseTree)->Unit(benchmark::kMillisecond);

}  // namespace
