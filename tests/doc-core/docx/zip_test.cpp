#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

#include "doc-core/docx.h"
#include "doc-core/zip.h"
#include "tests/support/doc_text.h"

namespace {

std::string le(uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

uint16_t u16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Sets the compression method of entry `index` in both its headers.
void set_method(std::string& pkg, int local_at, int central_at, uint16_t method) {
  pkg.replace(local_at + 8, 2, le(method, 2));
  pkg.replace(central_at + 10, 2, le(method, 2));
}

size_t central_offset(const std::string& pkg) {
  size_t end = pkg.size() - 22;
  return static_cast<unsigned char>(pkg[end + 16]) | static_cast<unsigned char>(pkg[end + 17]) << 8 |
         static_cast<unsigned char>(pkg[end + 18]) << 16 |
         static_cast<size_t>(static_cast<unsigned char>(pkg[end + 19])) << 24;
}

}  // namespace

TEST(Zip, WriteThenReadKeepsEntries) {
  std::vector<zip::Entry> entries = {
      {"[Content_Types].xml", std::string(500, 'x')},
      {"word/document.xml", "<w:document/>"},
      {"word/media/a.PNG", std::string(100000, 'p')},
      {"empty", ""},
      {"dup", "1"},
      {"dup", "2"},
  };
  auto pkg = zip::write(entries);
  ASSERT_TRUE(pkg);
  auto back = zip::read(*pkg);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back, entries);
  // Methods: long compressible text deflated, the picture and short entries stored.
  const std::string& b = *pkg;
  EXPECT_EQ(u16(b, 8), 8);
  EXPECT_EQ(u16(b, 6), 0x0800);
  EXPECT_EQ(u16(b, 10), 0);
  EXPECT_EQ(u16(b, 12), 0x0021);
  size_t second = 30 + 19 + static_cast<unsigned char>(b[18]) + (static_cast<unsigned char>(b[19]) << 8);
  EXPECT_EQ(u16(b, second + 8), 0);
}

TEST(Zip, WriterMethodThresholds) {
  auto method_of = [](std::string name, std::string data) {
    auto pkg = zip::write({{name, data}});
    return u16(*pkg, 8);
  };
  EXPECT_EQ(method_of("word/document.xml", std::string(63, 'a')), 0);
  EXPECT_EQ(method_of("word/document.xml", std::string(64, 'a')), 8);
  std::mt19937 rng(1);
  std::string noise(4096, 0);
  for (char& c : noise) c = static_cast<char>(rng());
  EXPECT_EQ(method_of("word/blob.bin", noise), 0);
  EXPECT_EQ(zip::write({})->size(), 22u);
  EXPECT_EQ(zip::crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(zip::crc32(""), 0u);
}

TEST(Zip, ReaderFindsTheEndRecord) {
  auto pkg = *zip::write({{"a", "hello"}});
  // A comment of 65,535 bytes is still found; one byte further is not.
  std::string with_comment = pkg;
  with_comment.replace(with_comment.size() - 2, 2, le(65535, 2));
  with_comment += std::string(65535, 'c');
  EXPECT_TRUE(zip::read(with_comment));
  EXPECT_EQ(zip::read(with_comment + "x").error, "Không phải tệp ZIP (.docx)");
  // A second end signature inside the comment: the one nearer the end wins.
  std::string twice = pkg;
  twice.replace(twice.size() - 2, 2, le(22, 2));
  twice += pkg.substr(pkg.size() - 22);
  EXPECT_TRUE(zip::read(twice));
  EXPECT_EQ(zip::read("short").error, "Không phải tệp ZIP (.docx)");
  EXPECT_EQ(zip::read(std::string(100, 'z')).error, "Không phải tệp ZIP (.docx)");
  EXPECT_EQ(zip::read(*zip::write({})).error, "ZIP không có tệp nào đọc được");
}

TEST(Zip, ReaderSkipsBrokenEntries) {
  auto pkg = *zip::write({{"a", "first"}, {"b", "second"}});
  size_t dir = central_offset(pkg);
  size_t local_b = 30 + 1 + 5;
  size_t central_b = dir + 46 + 1;
  std::string bz = pkg;
  set_method(bz, static_cast<int>(local_b), static_cast<int>(central_b), 12);
  auto r = zip::read(bz);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0].name, "a");
  set_method(bz, 0, static_cast<int>(dir), 12);
  EXPECT_EQ(zip::read(bz).error, "ZIP không có tệp nào đọc được");

  // Names are read as UTF-8 with replacement.
  std::string bad_name = pkg;
  bad_name[dir + 46] = '\xFF';
  EXPECT_EQ((*zip::read(bad_name))[0].name, "\xEF\xBF\xBD");

  // The total claims more entries than there are: the walk stops at the last real header.
  std::string many = pkg;
  many.replace(many.size() - 12, 2, le(20000, 2));
  EXPECT_EQ(zip::read(many)->size(), 2u);
}

TEST(Zip, ReaderBoundsInflation) {
  // 65 MiB of zeros deflate to a small stream; the entry is skipped, the other read.
  std::string big(65u << 20, '\0');
  std::string small = "kept";
  auto pkg = *zip::write({{"bomb.xml", big}, {"ok.xml", small}});
  auto r = zip::read(pkg);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0].name, "ok.xml");

  // A total budget over all entries, and entries read only when wanted.
  std::string part(10u << 20, 'a');
  auto pkg2 = *zip::write({{"1", part}, {"2", part}, {"3", part}});
  zip::ReadOptions opts;
  opts.total_limit = 25u << 20;
  EXPECT_EQ(zip::read(pkg2, opts)->size(), 2u);
  opts.wanted = [](std::string_view n) { return n == "3"; };
  auto only = zip::read(pkg2, opts);
  ASSERT_EQ(only->size(), 1u);
  EXPECT_EQ((*only)[0].name, "3");
}

TEST(Zip, ReadsOfOnePackageShareOneBudget) {
  // Several reads with one shared budget: together they stay inside it, and bytes one read took
  // are never read again by another.
  std::string part(10u << 20, 'a');
  auto pkg = *zip::write({{"1", part}, {"2", part}, {"3", part}});
  auto only = [](std::string name, zip::Budget* budget) {
    zip::ReadOptions opts;
    opts.wanted = [name](std::string_view n) { return n == name; };
    opts.budget = budget;
    return opts;
  };
  zip::Budget budget{25u << 20, {}};
  EXPECT_TRUE(zip::read(pkg, only("1", &budget)));
  EXPECT_FALSE(zip::read(pkg, only("1", &budget)));  // already read: the same bytes again
  EXPECT_TRUE(zip::read(pkg, only("2", &budget)));
  EXPECT_EQ(budget.left, (25u << 20) - (20u << 20));
  EXPECT_FALSE(zip::read(pkg, only("3", &budget)));  // over what is left, which the attempt used up
  EXPECT_EQ(budget.left, 0u);
  EXPECT_TRUE(zip::read(pkg, only("3", nullptr)));  // a read of its own has a budget of its own
}

TEST(Zip, AnEntryThatFailsToInflateIsChargedAndTriedOnce) {
  // The hostile seed of the fuzz targets: one entry that inflates past the limit of one entry,
  // named 200 times. Its stream is inflated once: what that cost is charged to the budget and its
  // bytes are taken, so neither the other names nor a later read of the package try it again.
  const std::string pkg = test_util::slurp(VORNIC_SOURCE_DIR "/fuzz/seeds/repeated-failing-entry.docx");
  ASSERT_GT(pkg.size(), 70000u);
  zip::Budget budget;
  zip::ReadOptions opts;
  opts.budget = &budget;
  EXPECT_EQ(zip::read(pkg, opts).error, "ZIP không có tệp nào đọc được");
  const size_t spent = zip::kTotalLimit - budget.left;
  EXPECT_GE(spent, zip::kEntryLimit);
  EXPECT_LE(spent, zip::kEntryLimit + (64u << 10));
  EXPECT_EQ(budget.taken.size(), 1u);
  EXPECT_FALSE(zip::read(pkg, opts));
  EXPECT_EQ(budget.left, zip::kTotalLimit - spent);
  // The import ends with the package's message.
  EXPECT_EQ(docx::read(pkg).error, "ZIP không có tệp nào đọc được");
}

TEST(Zip, ReaderRejectsOverlappingEntries) {
  auto pkg = *zip::write({{"a", std::string(1000, 'q')}, {"b", "x"}});
  // Point the second central header at the first entry's local header.
  size_t dir = central_offset(pkg);
  size_t second = dir + 46 + 1;
  std::string bad = pkg;
  bad.replace(second + 42, 4, le(0, 4));
  auto r = zip::read(bad);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 1u);
}

TEST(Zip, RandomDamageIsSafe) {
  auto pkg = *zip::write({{"word/document.xml", std::string(3000, 'w')}, {"x", "y"}});
  std::mt19937 rng(5);
  for (int i = 0; i < 2000; ++i) {
    std::string b = pkg;
    for (int k = 0; k < 4; ++k) b[rng() % b.size()] = static_cast<char>(rng());
    (void)zip::read(b);
  }
}
