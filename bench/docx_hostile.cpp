// Word import of hostile packages: time and peak memory. The packages are small files made by
// streaming deflate, so building them costs little memory; run one benchmark per process
// (--benchmark_filter) for a peak that is the import's own.
//   Pictures: 16 picture entries share one local entry of 64 MiB of zeros.
//   Paragraphs: a document part of 60 MiB of empty paragraphs.
//   FailingEntry: one document part that inflates past the 64 MiB limit, named 200 times.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "doc-core/docx.h"
#include "doc-core/zip.h"

namespace {

// The figure is the whole process's high-water mark, which Linux gives in kilobytes. It never
// falls, so building a package counts towards it as well as reading one.
double peak_mb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Appends the low `n` bytes of `v`, lowest first, as ZIP stores its numbers: `put(out, 0x0800, 2)`
// adds the bytes 00 08.
void put(std::string& out, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A raw deflate stream of `head`, then `unit` repeated to about `size` bytes, then `tail`, with
// its CRC.
struct Packed {
  // `data` holds the bytes as they go into the package; `crc` and `size` describe the content
  // before compression.
  std::string data;
  uint32_t crc = 0;
  size_t size = 0;
};

Packed deflate_repeated(std::string_view unit, size_t size, std::string_view head = {}, std::string_view tail = {}) {
  // Whole units only, so no tag is cut at a chunk boundary: the 6-byte `<w:p/>` gives 10,923
  // units, or 65,538 bytes. An empty `unit` would never end this loop.
  std::string chunk;
  while (chunk.size() < (64u << 10)) chunk += unit;
  Packed p;
  z_stream z{};
  // Negative window bits give raw deflate without the zlib header and checksum, as a ZIP entry
  // needs, so `feed` keeps the CRC itself.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  uLong crc = crc32(0, nullptr, 0);
  char out[1 << 16];
  auto feed = [&](std::string_view in, int flush) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(in.size()));
    p.size += in.size();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    // A full output buffer may mean that more is pending, so deflate runs again until it leaves
    // room.
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, flush);
      p.data.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(head, Z_NO_FLUSH);
  // Rounds up to whole chunks: 60 MiB of `<w:p/>` takes 960 of them, 1,920 bytes more than asked
  // for.
  for (size_t done = 0; done < size; done += chunk.size()) feed(chunk, Z_NO_FLUSH);
  // Needed even with an empty `tail`, since `Z_FINISH` is what writes the end of the stream.
  feed(tail, Z_FINISH);
  deflateEnd(&z);
  p.crc = static_cast<uint32_t>(crc);
  return p;
}

// One stored or deflated entry as the ZIP format lays it out.
struct Part {
  std::string name;
  Packed body;
  bool deflated = false;
  uint32_t local = 0;  // offset of the local header this entry's central header names
};

// Writes local headers and data for the first `local_entries` parts only, then a central header
// for every part. Later parts keep `local` at 0 and so point at the first part's data.
// `local_entries` must not exceed the number of parts.
std::string zip_of(std::vector<Part>& parts, size_t local_entries) {
  std::string out, dir;
  auto header = [](std::string& to, const Part& p, bool central) {
    put(to, central ? 0x02014B50 : 0x04034B50, 4);
    if (central) put(to, 20, 2);
    put(to, 20, 2);
    put(to, 0x0800, 2);
    put(to, p.deflated ? 8 : 0, 2);
    put(to, 0, 4);
    put(to, p.body.crc, 4);
    put(to, static_cast<uint32_t>(p.body.data.size()), 4);
    put(to, static_cast<uint32_t>(p.body.size), 4);
    put(to, static_cast<uint32_t>(p.name.size()), 2);
    put(to, 0, 2);
    if (central) {
      put(to, 0, 6);
      put(to, 0, 4);
      put(to, p.local, 4);
    }
    to += p.name;
  };
  for (size_t i = 0; i < local_entries; ++i) {
    parts[i].local = static_cast<uint32_t>(out.size());
    header(out, parts[i], false);
    out += parts[i].body.data;
  }
  for (auto& p : parts) header(dir, p, true);
  // Taken before the directory is appended, because the end record must give the offset where it
  // starts.
  uint32_t at = static_cast<uint32_t>(out.size());
  out += dir;
  put(out, 0x06054B50, 4);
  put(out, 0, 4);
  put(out, static_cast<uint32_t>(parts.size()), 2);
  put(out, static_cast<uint32_t>(parts.size()), 2);
  put(out, static_cast<uint32_t>(dir.size()), 4);
  put(out, at, 4);
  put(out, 0, 2);
  return out;
}

Packed stored(std::string text) {
  Packed p;
  // The checksum and length are read before `text` is moved from.
  p.crc = zip::crc32(text);
  p.size = text.size();
  p.data = std::move(text);
  return p;
}

const std::string& shared_pictures() {
  static const std::string pkg = [] {
    constexpr int kPictures = 16;
    std::string rels = "<Relationships>", body = "<w:p>";
    for (int i = 0; i < kPictures; ++i) {
      std::string n = std::to_string(i);
      rels += "<Relationship Id=\"r" + n + "\" Type=\"x/image\" Target=\"media/p" + n + ".png\"/>";
      body += "<w:r><w:drawing><a:blip r:embed=\"r" + n + "\"/></w:drawing></w:r>";
    }
    std::vector<Part> parts;
    // Must stay first: its local header lies at offset 0, which the pictures without data of their
    // own refer to.
    parts.push_back({"word/media/p0.png", deflate_repeated(std::string(1, '\0'), 64u << 20), true});
    parts.push_back({"word/document.xml", stored("<w:document><w:body>" + body + "</w:p></w:body></w:document>")});
    parts.push_back({"word/_rels/document.xml.rels", stored(rels + "</Relationships>")});
    for (int i = 1; i < kPictures; ++i)
      parts.push_back({"word/media/p" + std::to_string(i) + ".png", parts[0].body, true});
    // Three parts carry data and 18 are listed, so the pictures claim 1 GiB in total from one
    // compressed stream.
    std::string out = zip_of(parts, 3);
    return out;
  }();
  return pkg;
}

const std::string& empty_paragraphs() {
  static const std::string pkg = [] {
    std::vector<Part> parts;
    parts.push_back({"word/document.xml",
                     deflate_repeated("<w:p/>", 60u << 20, "<w:document><w:body>", "</w:body></w:document>"), true});
    return zip_of(parts, 1);
  }();
  return pkg;
}

const std::string& repeated_failing_entry() {
  static const std::string pkg = [] {
    // The stream is compressed once and the finished part copied 200 times.
    std::vector<Part> parts(200, Part{"word/document.xml", deflate_repeated(std::string(1, '\0'), 65u << 20), true});
    return zip_of(parts, 1);
  }();
  return pkg;
}

// A failed read is a valid result here: its error becomes the label and `media_MB` stays 0.
void run(benchmark::State& state, const std::string& pkg) {
  std::string outcome;
  size_t media = 0;
  for (auto _ : state) {
    auto r = docx::read(pkg);
    outcome = r ? "read" : r.error;
    media = 0;
    if (r)
      for (auto& m : r->media) media += m.second.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["package_KB"] = static_cast<double>(pkg.size()) / 1024.0;
  state.counters["media_MB"] = static_cast<double>(media) / (1 << 20);
  state.counters["peak_MB"] = peak_mb();
  state.SetLabel(outcome);
}

// The package is built while the argument is evaluated, before the timed loop starts.
void BM_HostileSharedPictures(benchmark::State& state) { run(state, shared_pictures()); }
BENCHMARK(BM_HostileSharedPictures)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HostileEmptyParagraphs(benchmark::State& state) { run(state, empty_paragraphs()); }
BENCHMARK(BM_HostileEmptyParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HostileFailingEntry(benchmark::State& state) { run(state, repeated_failing_entry()); }
BENCHMARK(BM_HostileFailingEntry)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
