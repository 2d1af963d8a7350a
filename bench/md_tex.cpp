// TeX math and page images: parsing and laying out 1,000 formulas of mixed size (small inline
// scripts, fractions and roots, long display formulas), and reading an 8,000 × 6,000 PNG into
// the page's image cache (read, decode, downscale to 2,048 px, premultiply).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "md/md_images.h"
#include "md/md_tex_layout.h"
#include "platform/pixbuf_decode.h"
#include "render/fonts.h"
#include "shell/system_decoder.h"

namespace {

std::vector<std::string> formulas() {
  const std::vector<std::string> small = {"x^2", "a_i",   "\\alpha+\\beta", "e^{i\\pi}",
                                          "n!",  "f'(x)", "\\vec v",        "x\\in A"};
  const std::vector<std::string> medium = {"\\frac{a+b}{c-d}",
                                           "\\sqrt[3]{x^2+y^2}",
                                           "\\binom{n}{k} p^k q^{n-k}",
                                           "\\left( \\frac{1}{2} \\right)^n",
                                           "\\hat{\\theta} = \\arg\\max_\\theta L(\\theta)",
                                           "\\mathbb{R}^n \\to \\mathbb{R}"};
  const std::vector<std::string> large = {
      "\\sum_{i=1}^{n} \\frac{x_i^2}{\\sqrt{1+\\alpha_i}} \\le \\left( \\int_0^1 f(t)\\,dt \\right)^2 + "
      "\\lim_{k\\to\\infty} \\frac{\\log k}{k}",
      "\\begin{matrix} a & b \\\\ c & d \\end{matrix} \\cdot \\left[ \\frac{\\partial^2 u}{\\partial x^2} + "
      "\\frac{\\partial^2 u}{\\partial y^2} \\right] = \\oint_C \\vec F \\cdot d\\vec r",
      "P(A\\mid B) = \\frac{P(B\\mid A)\\,P(A)}{\\sum_j P(B\\mid A_j)\\,P(A_j)} \\quad \\text{for all } A"};
  std::vector<std::string> out;
  for (int i = 0; i < 1000; ++i) {
    int k = i % 10;
    const auto& pool = k < 6 ? small : k < 9 ? medium : large;
    // A varying number keeps every formula text distinct, as on a real page.
    out.push_back(pool[std::size_t(i) % pool.size()] + "+" + std::to_string(i));
  }
  return out;
}

Fonts& fonts() {
  static Fonts* f = new Fonts();
  return *f;
}

void BM_TexParse(benchmark::State& st) {
  auto fs = formulas();
  for (auto _ : st)
    for (const auto& f : fs) benchmark::DoNotOptimize(md::tex::parse(f));
  st.SetItemsProcessed(st.iterations() * int64_t(fs.size()));
}
BENCHMARK(BM_TexParse)->Unit(benchmark::kMillisecond);

// Parse and lay out, inline at 16.8 px and display at 18 px; widths come from the warm
// shaping cache after the first pass, as when a page is laid out again.
void BM_TexLayout(benchmark::State& st) {
  auto fs = formulas();
  Fonts& f = fonts();
  for (auto _ : st)
    for (std::size_t i = 0; i < fs.size(); ++i) {
      bool display = i % 10 >= 6;
      benchmark::DoNotOptimize(md::tex::layout(fs[i], display, f, display ? 18.0f : 16.8f));
    }
  st.SetItemsProcessed(st.iterations() * int64_t(fs.size()));
}
BENCHMARK(BM_TexLayout)->Unit(benchmark::kMillisecond);

// The same with the shaping cache emptied first: every width is shaped anew.
void BM_TexLayoutColdFonts(benchmark::State& st) {
  auto fs = formulas();
  for (auto _ : st) {
    st.PauseTiming();
    auto f = std::make_unique<Fonts>();
    st.ResumeTiming();
    for (std::size_t i = 0; i < fs.size(); ++i) {
      bool display = i % 10 >= 6;
      benchmark::DoNotOptimize(md::tex::layout(fs[i], display, *f, display ? 18.0f : 16.8f));
    }
    st.PauseTiming();
    f.reset();
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * int64_t(fs.size()));
}
BENCHMARK(BM_TexLayoutColdFonts)->Unit(benchmark::kMillisecond)->Iterations(3);

// An 8,000 × 6,000 photo-like PNG (smooth gradients with some noise) written once.
const std::string& big_png() {
  static std::string path = [] {
    const uint32_t w = 8000, h = 6000;
    platform::RawImage im;
    im.width = w;
    im.height = h;
    im.px.resize(std::size_t(w) * h);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        uint32_t r = uint8_t(x * 255 / w + (seed >> 29)), g = uint8_t(y * 255 / h), b = uint8_t((x + y) / 60);
        im.px[std::size_t(y) * w + x] = 0xFF000000u | r << 16 | g << 8 | b;
      }
    auto bytes = platform::pixbuf_encode("png", im);
    std::string p =
        (std::filesystem::temp_directory_path() / ("vornic-bench-" + std::to_string(getpid()) + ".png")).string();
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f && bytes) std::fwrite(bytes->data(), 1, bytes->size(), f);
    if (f) std::fclose(f);
    std::atexit([] { std::remove(big_png().c_str()); });
    return p;
  }();
  return path;
}

void BM_BigPngToPixmap(benchmark::State& st) {
  const std::string& path = big_png();
  for (auto _ : st) {
    md::Media m(shell::system_image_decoder());
    md::Pixmap p = m.pixmap(path);
    if (!p || p->w != 2048 || p->h != 1536) st.SkipWithError("decode failed");
    benchmark::DoNotOptimize(p);
  }
  st.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_BigPngToPixmap)->Unit(benchmark::kMillisecond)->Iterations(5);

// The parts: decoding alone, then the averaging downscale and premultiplication alone.
void BM_BigPngDecodeOnly(benchmark::State& st) {
  auto bytes = md::media::read_file(big_png(), md::media::kMaxFileBytes);
  auto dec = shell::system_image_decoder();
  for (auto _ : st) benchmark::DoNotOptimize(dec("png", *bytes, md::media::kMaxPixels));
}
BENCHMARK(BM_BigPngDecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BigDownscaleOnly(benchmark::State& st) {
  auto bytes = md::media::read_file(big_png(), md::media::kMaxFileBytes);
  auto raw = shell::system_image_decoder()("png", *bytes, md::media::kMaxPixels);
  for (auto _ : st) {
    st.PauseTiming();
    md::media::Rgba copy = *raw;
    st.ResumeTiming();
    benchmark::DoNotOptimize(md::media::to_pixmap(std::move(copy)));
  }
}
BENCHMARK(BM_BigDownscaleOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
