/*
 * Reads a title out of an item's source and writes a new one back into it. title_of and
 * rename_source switch on the same title rule of the kind, so each reading helper has a writing
 * partner, and a change to what one accepts has to be matched in the other. The Page rule leaves
 * both switches and is handled after them. strip_tags stands apart: it shares only the decoding of
 * character references with the title code.
 */
#include "store/titles.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "doc-core/json.h"
#include "doc-core/utf8.h"
#include "store/doc_html.h"
#include "store/kinds.h"
#include "store/text.h"

namespace store {
namespace {

using utf8::trim;
using utf8::trim_start;

// substr stops at the end of s, so a text shorter than p compares unequal and nothing is read past
// its end.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

constexpr size_t max_json_depth = 128;

// Nesting is measured before parsing, so input deeper than the limit never reaches the parser.
// Parsing runs with exceptions off, so malformed text and too deep text both come back as the same
// discarded value.
nlohmann::json read_json(std::string_view source) {
  if (::json::nesting_exceeds(source, max_json_depth)) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(source.begin(), source.end(), nullptr, false);
}

std::string first_line_title(std::string_view source) {
  auto ls = text::lines(source);
  // Only the very first line counts: a source that opens with a blank line has an empty title.
  if (ls.empty()) return {};
  return std::string(utf8::first_chars(trim(ls[0]), 200));
}

std::string fn_title(std::string_view source) {
  for (auto line : text::lines(source)) {
    auto t = trim(line);
    // Code lines and bare "//" lines are passed over until a comment with text is found.
    if (!starts_with(t, "//")) continue;
    auto rest = trim(t.substr(2));
    if (!rest.empty()) return std::string(rest);
  }
  return {};
}

std::string html_title(std::string_view source) {
  // The search leaves out the closing bracket so that a tag with attributes is found too; the text
  // then starts after the next '>'.
  size_t open = text::find_ascii_nocase(source, "<title");
  if (open == std::string_view::npos) return {};
  size_t gt = source.find('>', open);
  if (gt == std::string_view::npos) return {};
  size_t close = text::find_ascii_nocase(source, "</title>", gt + 1);
  if (close == std::string_view::npos) return {};
  // Decoding undoes escape_title: "A & B" is stored as "A &amp;amp; B" and read back as typed.
  return detail::decode_refs(trim(source.substr(gt + 1, close - gt - 1)));
}

std::string json_title(std::string_view source) {
  auto j = read_json(source);
  // A discarded parse is not an object either, so this one test covers malformed text, arrays and
  // plain values.
  if (!j.is_object()) return {};
  auto it = j.find("name");
  if (it == j.end() || !it->is_string()) return {};
  return std::string(trim(it->get_ref<const std::string&>()));
}

// Takes off every quotation mark at both ends, matched or not: "'Plan' gives Plan, and a value of
// quotes alone becomes empty.
std::string_view strip_quotes(std::string_view s) {
  while (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  return s;
}

// Three attempts in order: a title in the front matter, the first "# " heading with text, then the
// first line that still has text once its markers are gone.
std::string page_title(std::string_view source) {
  auto ls = text::lines(source);
  size_t body_from = 0, body_to = ls.size();
  if (!ls.empty() && trim(ls[0]) == "---") {
    size_t close = 1;
    while (close < ls.size() && trim(ls[close]) != "---") ++close;
    // When no closing "---" exists, close equals the line count, so every remaining line is
    // searched for a title.
    for (size_t i = 1; i < close; ++i) {
      auto t = trim(ls[i]);
      if (!starts_with(t, "title:")) continue;
      auto v = strip_quotes(trim(t.substr(6)));
      if (!v.empty()) return std::string(v);
    }
    if (close < ls.size()) {
      body_from = close + 1;
    } else {
      body_from = body_to;  // unclosed front matter: no body
    }
  }
  for (size_t i = body_from; i < body_to; ++i) {
    auto t = trim_start(ls[i]);
    if (!starts_with(t, "# ")) continue;
    auto rest = trim(t.substr(2));
    if (!rest.empty()) return std::string(rest);
  }
  for (size_t i = body_from; i < body_to; ++i) {
    auto t = trim(ls[i]);
    while (!t.empty() && t.front() == '#') t.remove_prefix(1);
    // Markers go in two passes: "## > Note" loses its hashes, then the blanks and '>', which
    // leaves "Note". A line of markers alone, such as "---", ends up empty and is skipped.
    while (!t.empty() && (t.front() == ' ' || t.front() == '*' || t.front() == '-' || t.front() == '>'))
      t.remove_prefix(1);
    t = trim(t);
    if (t.empty() || starts_with(t, "![") || starts_with(t, "```")) continue;
    return std::string(utf8::first_chars(t, 120));
  }
  return {};
}

// Without this, a title containing "</title>" would end the element early.
std::string escape_title(std::string_view t) {
  std::string out;
  for (char c : t) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string html_rename(std::string_view source, std::string_view t) {
  std::string esc = escape_title(t);
  size_t open = text::find_ascii_nocase(source, "<title");
  size_t close = text::find_ascii_nocase(source, "</title>");
  if (open != std::string_view::npos && close != std::string_view::npos) {
    size_t gt = source.find('>', open);
    // The old text must lie between the tags. In "<title></title>" gt is 6 and close is 7, so an
    // empty title still passes and is filled.
    if (gt != std::string_view::npos && gt + 1 <= close) {
      std::string out(source.substr(0, gt + 1));
      out += esc;
      out.append(source.substr(close));
      return out;
    }
  }
  size_t head = text::find_ascii_nocase(source, "<head>");
  if (head != std::string_view::npos) {
    // 6 is the length of "<head>", so the new element lands directly inside it.
    std::string out(source.substr(0, head + 6));
    out += "<title>" + esc + "</title>";
    out.append(source.substr(head + 6));
    return out;
  }
  std::string out = "<title>" + esc + "</title>\n";
  out.append(source);
  return out;
}

// Replaces the first line that matches with replacement, or puts it first when none does.
template <typename Match>
std::vector<std::string> replace_line(std::string_view source, const std::string& replacement, Match match) {
  std::vector<std::string> out;
  bool done = false;
  for (auto line : text::lines(source)) {
    if (!done && match(line)) {
      out.push_back(replacement);
      done = true;
    } else {
      out.emplace_back(line);
    }
  }
  // An empty source has no lines, so the result is the replacement alone.
  if (!done) out.insert(out.begin(), replacement);
  return out;
}

std::string json_rename(std::string_view source, std::string_view t) {
  auto j = read_json(source);
  // Text that cannot be parsed is handed back untouched. Valid JSON that is not an object gets no
  // name but is still laid out anew by dump.
  if (j.is_discarded()) return std::string(source);
  if (j.is_object()) j["name"] = std::string(t);
  // dump throws on a string that is not valid UTF-8, which the new title could bring in; the
  // source is then kept as it was.
  try {
    return j.dump(2);
  } catch (const nlohmann::json::exception&) {
    return std::string(source);
  }
}

// A lone "#" counts as well, so renaming fills an empty heading instead of adding a second one.
bool is_heading_line(std::string_view l) { return starts_with(trim_start(l), "# ") || trim(l) == "#"; }

// A page that opens with closed front matter keeps it first: the heading is looked for and put
// in the body after it, and a title the front matter sets (which would hide the heading) takes
// the new title as well, in the quotation marks it had. None for a page without such front matter.
std::optional<std::string> front_matter_rename(std::string_view source, const std::string& t) {
  auto ls = text::lines(source);
  if (ls.empty() || trim(ls[0]) != "---") return std::nullopt;
  size_t close = 1;
  while (close < ls.size() && trim(ls[close]) != "---") ++close;
  if (close == ls.size()) return std::nullopt;
  std::vector<std::string> out(ls.begin(), ls.end());
  for (size_t i = 1; i < close; ++i) {
    std::string_view line = ls[i];
    std::string_view tt = trim(line);
    if (!starts_with(tt, "title:")) continue;
    std::string_view value = trim(tt.substr(6));
    // page_title ignores an empty title too, so the heading decides and this line can stay as it
    // is.
    if (strip_quotes(value).empty()) continue;
    // The difference in length is the leading space: "  title: x" has 10 bytes and 8 without it,
    // so 2 are kept.
    std::string indent(line.substr(0, line.size() - trim_start(line).size()));
    std::string quote = value.front() == '"' || value.front() == '\'' ? std::string(1, value.front()) : "";
    out[i] = indent + "title: " + quote + t + quote;
    break;
  }
  // Starting after the closing line keeps a "# " comment in the front matter from being taken for
  // the heading. Without a heading in the body, one is inserted right here.
  size_t at = close + 1;
  while (at < out.size() && !is_heading_line(out[at])) ++at;
  if (at < out.size()) out[at] = "# " + t;
  else out.insert(out.begin() + static_cast<std::ptrdiff_t>(close + 1), "# " + t);
  return text::join_lines(out);
}

}  // namespace

std::string title_of(std::string_view kind, std::string_view source) {
  switch (store::kind(kind).title) {
    case TitleRule::FirstLine: return first_line_title(source);
    case TitleRule::Comment: return fn_title(source);
    case TitleRule::Document: return std::string(trim(detail::doc_title(source)));
    case TitleRule::HtmlTitle: return html_title(source);
    case TitleRule::JsonName: return json_title(source);
    case TitleRule::Page: break;
  }
  return page_title(source);
}

std::string rename_source(std::string_view kind, std::string_view source, std::string_view title) {
  std::string t(trim(title));
  switch (store::kind(kind).title) {
    case TitleRule::Comment: {
      auto ls = replace_line(source, "// " + t, [](std::string_view l) { return starts_with(trim_start(l), "//"); });
      std::string out = text::join_lines(ls);
      // Splitting and joining drop a final line feed, so it is put back.
      if (!source.empty() && source.back() == '\n') out += '\n';
      return out;
    }
    case TitleRule::Document: return detail::doc_rename(source, t);
    case TitleRule::HtmlTitle: return html_rename(source, t);
    case TitleRule::FirstLine: {
      size_t lf = source.find('\n');
      if (lf == std::string_view::npos) return t;
      // The rest is copied from the line feed on: "a\nb" renamed to T gives "T\nb".
      return t + std::string(source.substr(lf));
    }
    case TitleRule::JsonName: return json_rename(source, t);
    case TitleRule::Page: break;
  }
  if (auto renamed = front_matter_rename(source, t)) return *renamed;
  auto ls = replace_line(source, "# " + t, is_heading_line);
  return text::join_lines(ls);
}

// A '>' outside a tag is kept as text, while a '<' that is never closed drops everything after it.
// "a<b>c" gives "a c".
std::string strip_tags(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') {
      in_tag = true;
    } else if (c == '>' && in_tag) {
      in_tag = false;
      out += ' ';
    } else if (!in_tag) {
      out += c;
    }
  }
  // Decoding comes last, so an escaped "&lt;b&gt;" survives as the visible text "<b>" and is not
  // removed as a tag.
  return detail::decode_refs(out);
}

}  // namespace store
