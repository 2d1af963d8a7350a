/*
 * Reads and writes ZIP packages in memory. read finds the end record from the back, walks the
 * central directory it points to, and unpacks the entries it accepts within a budget that several
 * reads can share. write puts each entry after its local header while collecting the directory in
 * a second string, then appends that directory and the end record. Both go through rd and put for
 * the little-endian fields, so the offsets in one must agree with the order of fields in the
 * other.
 */
#include "doc-core/zip.h"

#include "doc-core/utf8.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zip {

namespace {

constexpr uint32_t kLocalSig = 0x04034B50, kCentralSig = 0x02014B50, kEndSig = 0x06054B50;

// The lowest byte comes first: 50 4B 03 04 reads as 0x04034B50. A field that runs past the end
// reads as 0, which matches none of the signatures.
uint32_t rd(std::string_view b, size_t at, int n) {
  if (at + n > b.size() || at + n < at) return 0;
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Bits above n bytes are dropped silently, so write checks sizes and counts against the field
// widths itself.
void put(std::string& out, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Raw deflate stream, bounded output. False when corrupt or over the limit. `work` is how many
// bytes were inflated, also those of a stream that failed.
bool inflate_raw(std::string_view in, size_t limit, std::string& out, size_t& work) {
  z_stream z{};
  // Negative window bits select raw deflate, without the zlib header and checksum, as ZIP stores
  // it. deflate_raw does the same.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::array<char, 65536> buf;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buf.data());
    z.avail_out = buf.size();
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    size_t got = buf.size() - z.avail_out;
    work += got;
    // Tested before appending, so out never grows past limit; a stream of exactly limit bytes
    // still passes.
    if (out.size() + got > limit) {
      rc = Z_DATA_ERROR;
      break;
    }
    out.append(buf.data(), got);
    if (rc == Z_OK && got == 0 && z.avail_in == 0) {
      rc = Z_DATA_ERROR;  // truncated stream
      break;
    }
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

bool deflate_raw(std::string_view in, std::string& out) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound gives the worst case for this stream's settings, so a single Z_FINISH call has
  // room to complete. The string is cut to the real size afterwards.
  out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END;
}

// These picture formats are compressed already, so deflating them again would cost time for little
// gain. The case of the name does not matter.
bool stored_by_name(std::string_view name) {
  const std::string low = utf8::ascii_lower(name);
  for (auto ext : {".png", ".jpg", ".jpeg", ".gif", ".webp"})
    if (low.ends_with(ext)) return true;
  return false;
}

}  // namespace

uint32_t crc32(std::string_view data) {
  // The table is built on the first call and shared by later ones; C++ makes that initialization
  // thread-safe.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return data.empty() ? 0 : c ^ 0xFFFFFFFFu;
}

Result<std::vector<Entry>> read(std::string_view b, const ReadOptions& opts) {
  using R = Result<std::vector<Entry>>;
  if (b.size() <= 21) return R::fail("Không phải tệp ZIP (.docx)");
  // The end record has 22 bytes and may be followed by a comment of up to 65,535, so it starts at
  // most 65,557 bytes before the end. The size test above keeps b.size() - 22 from wrapping.
  size_t lowest = b.size() > 65557 ? b.size() - 65557 : 0;
  size_t end = std::string_view::npos;
  for (size_t at = b.size() - 22;; --at) {
    if (rd(b, at, 4) == kEndSig) {
      end = at;
      break;
    }
    // Leaves before --at could wrap below zero, which matters when lowest is 0.
    if (at == lowest) break;
  }
  if (end == std::string_view::npos) return R::fail("Không phải tệp ZIP (.docx)");
  size_t total = rd(b, end + 10, 2);
  if (total == 0) return R::fail("ZIP không có tệp nào đọc được");
  total = std::min(total, kMaxEntries);

  std::vector<Entry> out;
  Budget own{opts.total_limit, {}};
  // used refers to the caller's Budget when there is one, so what this read spends and takes
  // counts in the next.
  Budget& used = opts.budget ? *opts.budget : own;
  auto& taken = used.taken;
  size_t& budget = used.left;
  size_t pos = rd(b, end + 16, 4);
  for (size_t n = 0; n < total; ++n) {
    // A damaged directory ends the walk, but the entries read up to there are still returned.
    if (pos + 4 > b.size() || rd(b, pos, 4) != kCentralSig) break;
    uint32_t method = rd(b, pos + 10, 2);
    size_t csize = rd(b, pos + 20, 4);
    size_t name_len = rd(b, pos + 28, 2), extra = rd(b, pos + 30, 2), comment = rd(b, pos + 32, 2);
    size_t local = rd(b, pos + 42, 4);
    std::string name = pos + 46 + name_len <= b.size() ? utf8::lossy(b.substr(pos + 46, name_len)) : std::string();
    // Moves on to the next directory record before any of the tests below can skip this entry.
    pos += 46 + name_len + extra + comment;

    // A refused entry uses no budget and is not marked as taken, so a later read that shares the
    // Budget can still ask for it.
    if (opts.wanted && !opts.wanted(name)) continue;
    if (local + 4 > b.size() || rd(b, local, 4) != kLocalSig) continue;
    // The local header's own name and extra lengths count here, since they may differ from those
    // in the directory.
    size_t data = local + 30 + rd(b, local + 26, 2) + rd(b, local + 28, 2);
    if (data > b.size() || csize > b.size() - data) continue;
    // Entries that share bytes with another are a known way to inflate one stream many times.
    bool overlaps =
        std::any_of(taken.begin(), taken.end(), [&](auto r) { return local < r.second && r.first < data + csize; });
    if (overlaps) continue;
    Entry e{std::move(name), {}};
    std::string_view raw = b.substr(data, csize);
    bool read = false;
    if (method == 0) {
      if (raw.size() > budget) continue;
      e.data.assign(raw);
      budget -= e.data.size();
      read = true;
    } else if (method == 8) {
      // A stream that fails costs what it inflated and is not tried again, like one that was
      // read: a package naming it many times would otherwise inflate it each time.
      size_t work = 0;
      read = inflate_raw(raw, std::min(kEntryLimit, budget), e.data, work);
      // work includes the block that broke the limit and can exceed the budget: with 100,000 left,
      // two blocks of 65,536 make 131,072, and min brings the budget to 0 instead of wrapping it.
      budget -= std::min(work, budget);
    } else {
      continue;
    }
    taken.emplace_back(local, data + csize);
    if (read) out.push_back(std::move(e));
  }
  // Having no entries is a failure even when wanted simply refused them all.
  if (out.empty()) return R::fail("ZIP không có tệp nào đọc được");
  return R::ok(std::move(out));
}

Result<std::string> write(const std::vector<Entry>& entries) {
  using R = Result<std::string>;
  if (entries.size() > 0xFFFF) return R::fail("ZIP quá nhiều tệp");
  std::string out, dir;
  for (const Entry& e : entries) {
    if (e.name.size() > 0xFFFF) return R::fail("Tên tệp trong ZIP quá dài");
    uint32_t crc = crc32(e.data);
    std::string packed;
    bool deflated = false;
    // Data under 64 bytes is stored as it is, and so is data that deflate fails on or does not
    // make smaller.
    if (!stored_by_name(e.name) && e.data.size() >= 64 && deflate_raw(e.data, packed) && packed.size() < e.data.size())
      deflated = true;
    std::string_view body = deflated ? std::string_view(packed) : std::string_view(e.data);
    if (e.data.size() > 0xFFFFFFFFu || out.size() + 30 + e.name.size() + body.size() > 0xFFFFFFFFu)
      return R::fail("ZIP quá lớn");
    size_t offset = out.size();
    // Writes both kinds of header, so their common fields cannot drift apart: 30 bytes for the
    // local one and 46 for the central, each followed by the name. Time and date are constants, so
    // the output does not depend on when it is written.
    auto header = [&](std::string& to, bool central) {
      put(to, central ? kCentralSig : kLocalSig, 4);
      if (central) put(to, 20, 2);
      put(to, 20, 2);
      put(to, 0x0800, 2);
      put(to, deflated ? 8 : 0, 2);
      put(to, 0, 2);
      put(to, 0x0021, 2);
      put(to, crc, 4);
      put(to, static_cast<uint32_t>(body.size()), 4);
      put(to, static_cast<uint32_t>(e.data.size()), 4);
      put(to, static_cast<uint32_t>(e.name.size()), 2);
      put(to, 0, 2);
      if (central) {
        put(to, 0, 2);
        put(to, 0, 2);
        put(to, 0, 2);
        put(to, 0, 4);
        put(to, static_cast<uint32_t>(offset), 4);
      }
      to += e.name;
    };
    header(out, false);
    out += body;
    header(dir, true);
  }
  if (out.size() + dir.size() + 22 > 0xFFFFFFFFu) return R::fail("ZIP quá lớn");
  size_t dir_offset = out.size();
  out += dir;
  // The end record puts the entry count at byte 10 and the directory offset at byte 16, where read
  // looks for them. An empty list gives just these 22 bytes, which read refuses.
  put(out, kEndSig, 4);
  put(out, 0, 2);
  put(out, 0, 2);
  put(out, static_cast<uint32_t>(entries.size()), 2);
  put(out, static_cast<uint32_t>(entries.size()), 2);
  put(out, static_cast<uint32_t>(dir.size()), 4);
  put(out, static_cast<uint32_t>(dir_offset), 4);
  put(out, 0, 2);
  return R::ok(std::move(out));
}

}  // namespace zip
