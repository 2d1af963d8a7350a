/*
 * Feeds random, truncated and extremely nested input to the HTML and JSON fuzz bodies. random_from
 * glues tokens and stray bytes into a string, and run_html and run_json hand it over as raw bytes
 * with a length. Nothing is asserted here about the results: a test passes when each call returns
 * without a crash or a failure raised inside the fuzz body. Fixed seeds make a failing input come
 * up again on the next run.
 */
#include <gtest/gtest.h>

#include <random>

#include "corpus.h"
#include "doc-core/html.h"
#include "fuzz/fuzz_bodies.h"

namespace {

// Joins between 0 and max_tokens pieces. About one in ten is a random byte, which can be a zero or
// break a UTF-8 sequence; the rest come from the token list, which must not be empty.
std::string random_from(std::mt19937& rng, std::initializer_list<const char*> tokens, int max_tokens) {
  // Both ends of these ranges are included, hence the size minus one for the index.
  std::uniform_int_distribution<int> n(0, max_tokens), t(0, int(tokens.size()) - 1), byte(0, 255), coin(0, 9);
  std::string out;
  // The count is drawn once, in the initialiser, and then runs down.
  for (int i = n(rng); i > 0; --i) {
    if (coin(rng) == 0) out += char(byte(rng));
    else out += tokens.begin()[t(rng)];
  }
  return out;
}

// The length travels with the pointer, so zero bytes inside the input do not cut it short.
void run_html(std::string_view s) { fmt_fuzz::html_input(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
void run_json(std::string_view s) { fmt_fuzz::json_input(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

TEST(FormatsRobustness, RandomAndTruncatedHtml) {
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    // Many tokens are halves of a construct, such as an unclosed quote or "<!--", so that random
    // neighbours complete or break each other.
    std::string s = random_from(rng,
                                {"<p>",
                                 "</p>",
                                 "<ul>",
                                 "</ul>",
                                 "<ol data-check>",
                                 "<li data-checked>",
                                 "</li>",
                                 "<table>",
                                 "<tr>",
                                 "</tr>",
                                 "<td colspan=3>",
                                 "<th rowspan='+2'>",
                                 "</td>",
                                 "<tbody>",
                                 "<b>",
                                 "</b>",
                                 "<i>",
                                 "<span style='color:red;font-size:12pt'>",
                                 "</span>",
                                 "<img src=/a.png width=12>",
                                 "<img src='data:image/gif;base64,R0lGODlhAQ=='>",
                                 "<a href=https://x>",
                                 "</a>",
                                 "<!--",
                                 "-->",
                                 "<!-->",
                                 "&amp;",
                                 "&#x41;",
                                 "&",
                                 "<",
                                 ">",
                                 "\"",
                                 "'",
                                 "=",
                                 " ",
                                 "\n",
                                 "\r\n",
                                 "\t",
                                 "text",
                                 "<script>",
                                 "</script>",
                                 "<br/>",
                                 "<hr data-page>",
                                 "<pre>",
                                 "</pre>",
                                 "<div>",
                                 "</div>",
                                 "<h1>",
                                 "<!--vorn:doc ",
                                 "{\"title\":\"x\"}",
                                 "<font size=9 face=x>",
                                 "<!DOCTYPE",
                                 "<?",
                                 "</",
                                 "<x y='",
                                 "<section>",
                                 "<mark>",
                                 "<sub>",
                                 "<sup>"},
                                60);
    run_html(s);
  }
  // Ten thousand nested openers of each kind, and every cut of written documents.
  for (const char* tag : {"<div>", "<span>", "<ul><li>", "<table><tr><td>", "<p>", "<b><div>"}) {
    std::string deep;
    // The openers are not closed, so the parser also has to deal with the end of input at full
    // depth.
    for (int i = 0; i < 10000; ++i) deep += tag;
    run_html(deep);
  }
  fmt_test::Corpus corpus(3);
  for (int i = 0; i < 40; ++i) {
    std::string src = html::to_source(corpus.doc());
    // The step keeps this to at most 60 prefixes per document, starting with the empty one: 600
    // bytes give a step of 11 and 55 prefixes.
    for (std::size_t cut = 0; cut < src.size(); cut += 1 + src.size() / 60) run_html(src.substr(0, cut));
  }
}

TEST(FormatsRobustness, RandomAndTruncatedJson) {
  std::mt19937 rng(11);
  for (int i = 0; i < 3000; ++i) {
    std::string s =
        random_from(rng, {"[", "]", "{", "}", ",",    ":",    "\"",   "\"k\"", "\\u", "d83d",    "\\", "1e5",
                          "-", ".", "+", "0", "null", "true", "fals", " ",     "\n",  "\\ude00", "é",  "\"a\":"},
                    40);
    run_json(s);
  }
  std::string nested;
  // Each round opens an array and an object, which makes 100000 levels with no closing bracket.
  for (int i = 0; i < 50000; ++i) nested += "[{\"a\":";
  run_json(nested);
  const std::string doc =
      R"({"title":"Kế hoạch \"Q1\" \ud83d\ude00","size":"letter","n":[1,2.5e3,-0.1,true,false,null,{}]})";
  // Cuts at each byte, so some prefixes end inside a letter, an escape or a number; the last one
  // is the complete document.
  for (std::size_t cut = 0; cut <= doc.size(); ++cut) run_json(doc.substr(0, cut));
}

}  // namespace
