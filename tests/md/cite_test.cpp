/*
 * Pins down how `[^label]` citations are found, numbered, linked, measured and hashed, and checks
 * the hash function against known vectors. The numbering tests pass whole lists of lines, since a
 * number depends on the order of references and definitions across the text. The measuring tests
 * use a fake font source, so widths come out as plain arithmetic.
 */
#include <gtest/gtest.h>

#include "doc-core/metrics.h"
#include "md/md_cite.h"
#include "md/md_hash.h"

namespace syntax = md::syntax;

namespace {
syntax::CiteNumbers numbers(const std::vector<std::string_view>& lines) { return syntax::citation_numbers(lines); }

// Measures every character as 5 px and remembers the fonts asked for.
struct FakeMetrics : layout::Metrics {
  // One entry per width call, in call order, so back() is the font of the latest measurement.
  std::vector<std::string> fonts;
  float width(std::string_view font, std::string_view text) override {
    fonts.emplace_back(font);
    // The size is in bytes, so a character of several bytes counts once for each.
    return 5.0f * static_cast<float>(text.size());
  }
  std::optional<layout::Size> image(std::string_view) override { return std::nullopt; }
};
}  // namespace

TEST(CiteRefs, RecogniseLabels) {
  auto r = syntax::cite_ref_at("x [^über-1.2] y", 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->second, "über-1.2");
  // The end is a byte offset just past the bracket: "ü" takes two bytes, so the label has 9 and
  // the end is 2 + 9 + 3 = 14.
  EXPECT_EQ(r->first, 2 + std::string("über-1.2").size() + 3);
  EXPECT_FALSE(syntax::cite_ref_at("x [^a]", 0));
  for (std::string bad :
       std::vector<std::string>{"[^a b]", "[^]", "[^a", "[^a[b]", "[^a,b]", "[^" + std::string(65, 'x') + "]"})
    EXPECT_FALSE(syntax::cite_ref_at(bad, 0)) << bad;
  // 64 bytes is the longest label taken; the list above holds one of 65.
  EXPECT_TRUE(syntax::cite_ref_at("[^" + std::string(64, 'x') + "]", 0));
  // The closed code span hides "no", while the unclosed bracket before [^2] does not hide that
  // reference.
  auto refs = syntax::cite_refs("a [^1] `[^no]` [x [^2]` [^3]");
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0].label, "1");
  EXPECT_EQ(refs[1].label, "2");
  EXPECT_EQ(refs[2].label, "3");  // an unclosed backtick does not hide what follows
  EXPECT_TRUE(syntax::cite_refs("no refs").empty());
}

TEST(CiteNumbering, ReferencesFirstThenDefinitionsOnly) {
  auto n = numbers({"A [^b] and [^a].", "[^a]: first", "[^b]: second", "[^c]: third"});
  EXPECT_EQ(n, (syntax::CiteNumbers{{"b", 1}, {"a", 2}, {"c", 3}}));
  // The second definition of b adds no number, and z comes last although its definition stands
  // before the reference to y.
  n = numbers({"[^a]: text", "x [^a] [^b] [^a]", "[^b]: d", "[^b]: again", "[^z]:", "[^y]:nospace"});
  // "[^y]:nospace" is no definition, so it references y.
  EXPECT_EQ(n, (syntax::CiteNumbers{{"a", 1}, {"b", 2}, {"y", 3}, {"z", 4}}));
  EXPECT_EQ(syntax::cite_number(n, "nope"), 0u);
  // References in a definition's body number nothing.
  n = numbers({"top", "[^x]: see [^y]"});
  EXPECT_EQ(n, (syntax::CiteNumbers{{"x", 1}}));
  // A reference outside a definition counts, so y takes 1 and x, which is only defined, follows
  // with 2.
  n = numbers({"top", "[^x]: see [^y]", "cites [^y]"});
  EXPECT_EQ(n, (syntax::CiteNumbers{{"y", 1}, {"x", 2}}));
}

TEST(CiteNumbering, SkipsCodeSpansAndFencesAtTheFirstColumn) {
  // The fence at the first column hides b; the indented one hides nothing, so c is numbered, while
  // d is lost to its code span.
  auto n = numbers({"`[^a]`", "```", "[^b]", "```", "  ```", "[^c] `[^d]`", "  ```", "[^e]"});
  EXPECT_EQ(n, (syntax::CiteNumbers{{"c", 1}, {"e", 2}}));
  // A fence on the first line does not open a block.
  n = numbers({"```", "[^a]"});
  EXPECT_EQ(n, (syntax::CiteNumbers{{"a", 1}}));
}

TEST(CiteLinks, PreferWorkspaceLinksOverWebLinks) {
  EXPECT_EQ(syntax::cite_link("Smith 2020, /n/0123456789ab."), "/n/0123456789ab");
  // The workspace link wins although the web link stands first.
  EXPECT_EQ(syntax::cite_link("https://example.org/a, then /n/0123456789ab"), "/n/0123456789ab");
  // Closing punctuation is cut from the end, here "!" and a curly quote of several bytes.
  EXPECT_EQ(syntax::cite_link("see https://example.org/a!\u201D"), "https://example.org/a");
  EXPECT_EQ(syntax::cite_link("see [doc](vorn://data/0123456789ab)"), "vorn://data/0123456789ab");
  EXPECT_EQ(syntax::cite_link("[web](http://x.org) and more"), "http://x.org");
  EXPECT_EQ(syntax::cite_link("no link"), std::nullopt);
  EXPECT_EQ(syntax::cite_link("ftp://x [a](b)"), std::nullopt);
}

TEST(CiteMeasures, MarkWidthAndSignature) {
  FakeMetrics m;
  EXPECT_FLOAT_EQ(md::cite_w(0, 16, m), 0.3f * 16 + 1.05f * 16);  // "?" is narrower than the box
  EXPECT_EQ(m.fonts.back(), "bold 9.9px sans-serif");
  // Three digits measure 15 px, and 0.62 * 16 + 15 = 24.92 is wider than the box of 1.05 * 16 =
  // 16.8, so the text sets the width.
  EXPECT_FLOAT_EQ(md::cite_w(123, 16, m), 0.3f * 16 + 0.62f * 16 + 15);
  md::cite_w(1, 10, m);
  // 0.62 * 10 would give 6.2 px, but the mark's font does not go below 9 px.
  EXPECT_EQ(m.fonts.back(), "bold 9.0px sans-serif");

  syntax::CiteNumbers n{{"a", 1}, {"b", 2}};
  EXPECT_EQ(md::cite_sig("plain", n), 0u);
  // Only the numbers and their order count, not the text around the references.
  EXPECT_EQ(md::cite_sig("x [^a] y [^b]", n), md::cite_sig("[^a][^b]", n));
  EXPECT_NE(md::cite_sig("[^a][^b]", n), md::cite_sig("[^b][^a]", n));
  EXPECT_EQ(md::cite_sig("[^q]", n), md::cite_sig("[^r]", n));  // both number 0
  md::Digest d;
  d.u64(1).u64(2);
  EXPECT_EQ(md::cite_sig("[^b]", n), d.finish());
}

TEST(SipHash, MatchesTheReferenceVectors) {
  // Reference vectors of SipHash-2-4 with the key 00 01 .. 0f and messages 00 01 .. n-1.
  const uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  // SipHash reads words of 8 bytes: length 0 tests the empty message, and length 15 one full word
  // with 7 bytes left over.
  unsigned char msg[15];
  for (int i = 0; i < 15; ++i) msg[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(md::siphash(msg, 0, k0, k1, 2, 4), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(md::siphash(msg, 15, k0, k1, 2, 4), 0xa129ca6149be45e5ULL);
  EXPECT_NE(md::siphash13(msg, 15), md::siphash13(msg, 14));
}
