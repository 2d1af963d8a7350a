/*
 * Finds citation marks in lines, numbers their labels over a page, picks the link out of a
 * definition and measures the rendered mark. cite_refs and cite_def both build on cite_ref_at;
 * citation_numbers runs them over all lines and makes the map that cite_number looks up for
 * cite_sig. Labels and definition bodies are views into the caller's text, which must outlive
 * them, while the number map holds its own copies.
 */
#include "md/md_cite.h"

#include <algorithm>
#include <cstdio>

#include "doc-core/metrics.h"
#include "md/md_hash.h"
#include "md/md_text.h"

namespace md::syntax {

namespace {

bool label_char(int cp) { return cp == '-' || cp == '.' || cp == ':' || cp == '_' || text::is_word_char(cp); }

bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::optional<std::pair<std::size_t, std::string_view>> cite_ref_at(std::string_view t, std::size_t i) {
  // The range test comes first because substr throws when i is past the end.
  if (i > t.size() || !starts(t.substr(i), "[^")) return std::nullopt;
  std::size_t close = t.find(']', i + 2);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view label = t.substr(i + 2, close - i - 2);
  if (label.empty()) return std::nullopt;
  std::size_t count = 0;
  for (std::size_t k = 0; k < label.size(); k = text::next_boundary(label, k)) {
    // The limit of 64 counts characters, not bytes.
    if (++count > 64 || !label_char(text::cp_at(label, k))) return std::nullopt;
  }
  // The 3 stands for "[^" and "]": "[^ab]" at byte 0 ends at 5.
  return std::pair{i + label.size() + 3, label};
}

std::vector<CiteRef> cite_refs(std::string_view line) {
  std::vector<CiteRef> out;
  if (line.find("[^") == std::string_view::npos) return out;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == '[') {
      if (auto r = cite_ref_at(line, i)) {
        out.push_back({i, r->first, r->second});
        i = r->first;
        continue;
      }
    } else if (c == '`') {
      // A mark between two backticks is skipped as code; a backtick with no partner on the line is
      // an ordinary character.
      std::size_t close = line.find('`', i + 1);
      if (close != std::string_view::npos) {
        i = close + 1;
        continue;
      }
    }
    ++i;
  }
  return out;
}

std::optional<CiteDef> cite_def(std::string_view line) {
  auto r = cite_ref_at(line, 0);
  if (!r) return std::nullopt;
  std::size_t e = r->first;
  if (e >= line.size() || line[e] != ':') return std::nullopt;
  if (e + 1 == line.size()) return CiteDef{r->second, {}};
  // "[^a]:x" is therefore no definition, and citation_numbers reads its mark as a reference.
  if (line[e + 1] != ' ') return std::nullopt;
  return CiteDef{r->second, line.substr(e + 2)};
}

CiteNumbers citation_numbers(std::span<const std::string_view> lines) {
  std::map<std::string_view, bool, std::less<>> met;  // label -> referenced
  std::vector<std::string_view> ref_order, def_order;
  bool fence = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view l = lines[i];
    // The first line neither opens a fence nor holds a definition, though its references count.
    if (i > 0 && starts(l, "```")) {
      fence = !fence;
      continue;
    }
    if (fence) continue;
    if (l.find("[^") == std::string_view::npos) continue;
    if (i > 0) {
      if (auto d = cite_def(l)) {
        if (met.emplace(d->label, false).second) def_order.push_back(d->label);
        // References inside a definition's body are not counted.
        continue;
      }
    }
    for (const auto& r : cite_refs(l)) {
      auto [it, fresh] = met.emplace(r.label, true);
      // A label met first in a definition still joins the reference order at its first reference,
      // and only then.
      if (fresh || !it->second) {
        it->second = true;
        ref_order.push_back(r.label);
      }
    }
  }
  CiteNumbers nums;
  // Referenced labels get the first numbers, in order of first reference, and labels only defined
  // follow. A label in both lists keeps its earlier number, as emplace refuses the second. The
  // lines "x [^b]", "[^a]: s", "[^b]: t" give b 1 and a 2.
  uint32_t next = 1;
  for (auto* order : {&ref_order, &def_order})
    for (auto label : *order)
      if (nums.emplace(std::string(label), next).second) ++next;
  return nums;
}

uint32_t cite_number(const CiteNumbers& nums, std::string_view label) {
  auto it = nums.find(label);
  return it == nums.end() ? 0 : it->second;
}

std::optional<std::string> cite_link(std::string_view body) {
  std::vector<std::string_view> cands;
  // The target of a Markdown link comes first among the candidates, ahead of the bare words found
  // below.
  if (std::size_t p = body.find("]("); p != std::string_view::npos) {
    std::size_t close = body.find(')', p + 2);
    if (close != std::string_view::npos) cands.push_back(body.substr(p + 2, close - p - 2));
  }
  static constexpr std::string_view kTrail[] = {".", ",", ";", ":", "!", "?", "'", "\"", "\u201D", "\u2019"};
  std::size_t i = 0;
  while (i < body.size()) {
    while (i < body.size() && text::is_space(text::cp_at(body, i))) i = text::next_boundary(body, i);
    std::size_t s = i;
    while (i < body.size() && !text::is_space(text::cp_at(body, i))) i = text::next_boundary(body, i);
    std::string_view w = body.substr(s, i - s);
    if (w.empty()) continue;
    // Trimming repeats until no listed mark ends the word, so "/n/x.'," loses the comma, the quote
    // and the stop and becomes "/n/x".
    for (bool cut = true; cut && !w.empty();) {
      cut = false;
      for (auto t : kTrail)
        if (w.ends_with(t)) {
          w.remove_suffix(t.size());
          cut = true;
          break;
        }
    }
    if (starts(w, "http://") || starts(w, "https://") || starts(w, "vorn://") || starts(w, "/n/")) cands.push_back(w);
  }
  // Any candidate of this kind wins over a web link, even one that stands earlier in the body.
  for (auto c : cands)
    if (c.find("/n/") != std::string_view::npos || starts(c, "vorn://")) return std::string(c);
  for (auto c : cands)
    if (starts(c, "http")) return std::string(c);
  return std::nullopt;
}

}  // namespace md::syntax

namespace md {

std::string cite_font(float size) {
  char buf[64];
  // The digits never go below 9px: size 20 gives 12.4px, size 10 would give 6.2px and gets 9.0px.
  std::snprintf(buf, sizeof buf, "bold %.1fpx sans-serif", static_cast<double>(std::max(0.62f * size, 9.0f)));
  return buf;
}

float cite_w(uint32_t number, float size, layout::Metrics& metrics) {
  std::string label = number == 0 ? "?" : std::to_string(number);
  float w = metrics.width(cite_font(size), label);
  // Short numbers share a minimum width. At size 20, digits 8 wide need 12.4 + 8 = 20.4, less than
  // 21, so the mark takes 6 + 21 = 27.
  return 0.3f * size + std::max(0.62f * size + w, 1.05f * size);
}

uint64_t cite_sig(std::string_view line, const syntax::CiteNumbers& nums) {
  if (line.find("[^") == std::string_view::npos) return 0;
  auto refs = syntax::cite_refs(line);
  Digest d;
  // Only the count and the numbers are hashed, so the signature follows a renumbering caused by
  // other lines but not a label renamed under the same number.
  d.u64(refs.size());
  for (const auto& r : refs) d.u64(syntax::cite_number(nums, r.label));
  return d.finish();
}

}  // namespace md
