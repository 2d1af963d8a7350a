/*
 * Pins down the text form of a board and the small helpers around it: parsing, serializing, number
 * and string output, connector ends and palette lookups. The central idea is that a parsed node
 * may keep its source line in raw, which serialize writes back unchanged, while a node without it
 * is re-encoded from its map. The tests therefore work in both directions: text that must come
 * back byte for byte, and edits or cleared lines that must produce the writer's own form.
 */
#include <gtest/gtest.h>

#include <random>

#include "views/board/doc.h"
#include "views/board/palette.h"

using namespace views::board;
using doc::Json;

namespace {

// Used both as expected output and as input. With no nodes the list closes on the line that opens
// it, and the text ends in a newline.
const std::string kEmpty = "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"Whiteboard\",\n  \"nodes\": []\n}\n";

// A board in this writer's own form, with every node kind, unknown members and odd values.
std::string corpus_board() {
  // Each node sits on a line of its own, which is what lets the parser keep the lines. Values such
  // as 1.0 and 1e-7 are here because re-encoding would spell them differently.
  return "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"Plan \\\"Q3\\\"\",\n"
         "  \"meeting\": "
         "{\"timer\":{\"end\":1718000000000,\"by\":\"u1\"},\"vote\":{\"per\":3,\"start\":1,\"by\":\"u2\"},"
         "\"anon\":true,\"zeta\":null},\n"
         "  \"nodes\": [\n"
         "    {\"id\":\"s1\",\"type\":\"section\",\"x\":0,\"y\":0,\"w\":600,\"h\":400,\"t\":1718000000000,\"text\":"
         "\"Section\",\"color\":\"gray\"},\n"
         "    {\"id\":\"n1\",\"type\":\"sticky\",\"x\":40.5,\"y\":-60,\"w\":160,\"h\":160,\"parent\":\"s1\",\"author\":"
         "\"An\",\"t\":1,\"color\":\"yellow\",\"text\":\"Idea\\nline \\u001f two / "
         "ý\",\"zz\":[1,2.5,{\"b\":1,\"a\":2}]},\n"
         "    "
         "{\"id\":\"t1\",\"type\":\"text\",\"x\":1.0,\"y\":2,\"text\":\"free\",\"size\":20,\"bold\":true,\"auto\":"
         "false,"
         "\"font\":\"serif\",\"align\":\"center\",\"color\":\"#222\"},\n"
         "    "
         "{\"id\":\"h1\",\"type\":\"shape\",\"x\":0,\"y\":0,\"w\":100,\"h\":50,\"locked\":true,\"shape\":\"db\","
         "\"color\":"
         "\"blue\",\"text\":\"DB\"},\n"
         "    {\"id\":\"c1\",\"type\":\"connector\",\"x\":0,\"y\":0,\"w\":0,\"h\":0,\"from\":{\"node\":\"n1\",\"side\":"
         "\"right\"},\"to\":{\"x\":0.33,\"y\":-2},\"color\":\"#333\",\"label\":\"go\",\"style\":\"elbow\",\"end\":"
         "\"arrow\","
         "\"rel\":\"class.inherit\",\"props\":{\"order\":\"2\"},\"extra\":1e-7},\n"
         "    {\"id\":\"d1\",\"type\":\"draw\",\"x\":5,\"y\":5,\"kind\":\"highlighter\",\"color\":\"red\",\"width\":3,"
         "\"points\":[[0,0],[1.25,2]]},\n"
         "    "
         "{\"id\":\"e1\",\"type\":\"el\",\"x\":1,\"y\":1,\"w\":10,\"h\":10,\"el\":\"bpmn.pool\",\"text\":\"P\","
         "\"props\":{},"
         "\"rows\":[\"a\",\"b\"]},\n"
         "    {\"id\":\"g1\",\"type\":\"diagram\",\"x\":-400,\"y\":-260,\"w\":800,\"h\":520,\"notation\":\"\",\"text\":"
         "\"Diagram\",\"code\":\"x\",\"lang\":\"mermaid\"},\n"
         "    {\"id\":\"b1\",\"type\":\"table\",\"cells\":[[\"a\",\"b\"],[\"c\",\"d\"]],\"head\":true},\n"
         "    {\"id\":\"i1\",\"type\":\"image\",\"src\":\"pic.png\"},\n"
         "    {\"id\":\"p1\",\"type\":\"stamp\",\"by\":{\"any\":1},\"stamp\":\"👍\"},\n"
         "    {\"id\":\"m1\",\"type\":\"embed\",\"ref\":\"abc\",\"text\":\"Doc\",\"kind\":\"doc\"},\n"
         "    {\"type\":\"mystery\",\"id\":\"q1\",\"b\":2,\"a\":1}\n"
         "  ]\n}\n";
}

}  // namespace

// A default Doc already carries the name Whiteboard, and a board without a meeting member reads
// back with none, not with an empty one.
TEST(BoardFile, EmptyBoard) {
  doc::Doc d;
  EXPECT_EQ(doc::serialize(d), kEmpty);
  auto back = doc::parse(kEmpty);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "Whiteboard");
  EXPECT_FALSE(back->meeting);
  EXPECT_TRUE(back->nodes.empty());
}

TEST(BoardFile, CorpusRoundTripsByteForByte) {
  std::string text = corpus_board();
  auto d = doc::parse(text);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->nodes.size(), 13u);
  // The last line is in another key order: it reads, but its re-encoded form differs.
  for (size_t i = 0; i < 13; ++i) EXPECT_TRUE(d->nodes[i].raw.has_value()) << i;
  // Equality holds only because the kept lines are written back: t1 still says 1.0 and c1 still
  // says 1e-7.
  EXPECT_EQ(doc::serialize(*d), text);
  // Re-encoding every node gives the writer's own order and forms, which then round-trip too.
  for (auto& n : d->nodes) n.raw.reset();
  // With raw cleared, the writer has only the maps to go by. It puts id and type first and sorts
  // unknown members, so the mystery node moves from type, id, b, a to id, type, a, b.
  std::string fresh = doc::serialize(*d);
  EXPECT_NE(fresh.find("{\"id\":\"q1\",\"type\":\"mystery\",\"a\":1,\"b\":2}"), std::string::npos);
  EXPECT_NE(fresh.find("\"x\":1,\"y\":2"), std::string::npos);  // 1.0 becomes 1 once re-encoded
  EXPECT_NE(fresh.find("\"extra\":0.0000001"), std::string::npos);
  // Sorting reaches into nested values too: the object inside the zz array turns from b, a into a,
  // b.
  EXPECT_NE(fresh.find("\"zz\":[1,2.5,{\"a\":2,\"b\":1}]"), std::string::npos);
  EXPECT_NE(fresh.find("\"from\":{\"node\":\"n1\",\"side\":\"right\"}"), std::string::npos);
  // The meeting member has a fixed order of its own, not an alphabetical one: end comes before by
  // in timer, and per before start in vote.
  EXPECT_NE(fresh.find("\"meeting\": {\"timer\":{\"end\":1718000000000,\"by\":\"u1\"},\"vote\":{\"per\":3,\"start\":1,"
                       "\"by\":\"u2\"},\"anon\":true,\"zeta\":null}"),
            std::string::npos);
  auto again = doc::parse(fresh);
  ASSERT_TRUE(again);
  // The second pass starts from normalized text, so reading and writing it must change nothing
  // more.
  EXPECT_EQ(doc::serialize(*again), fresh);
  // Same members throughout, but for t1, whose float 1.0 is now the integer 1.
  for (size_t i = 0; i < again->nodes.size(); ++i)
    EXPECT_EQ(doc::same(again->nodes[i].map, d->nodes[i].map), i != 2) << i;
}

// The $vorn member must come first and equal board exactly, though spaces around it are fine. Runs
// of whitespace in a name shrink to one space and its ends are trimmed; a blank or non-string name
// falls back to Whiteboard. A wrongly typed meeting or nodes member is ignored, and a non-object
// among the nodes is skipped, so a, 7, b gives two nodes. Broken JSON or a non-object root gives
// no document.
TEST(BoardFile, ReaderTolerance) {
  struct Case {
    std::string text;
    bool readable;
    std::string name;
    size_t nodes;
  } cases[] = {
      {"{\"v\": 1, \"$vorn\": \"board\"}", false, "", 0},
      {"{ \"$vorn\" : \"board\" }", true, "Whiteboard", 0},
      {"{\"$vorn\": \"board\", \"name\": \"  a \\n b\\t\\tc  \"}", true, "a b c", 0},
      {"{\"$vorn\": \"board\", \"name\": \"   \"}", true, "Whiteboard", 0},
      {"{\"$vorn\": \"board\", \"name\": 5, \"meeting\": 3, \"nodes\": {}}", true, "Whiteboard", 0},
      {"{\"$vorn\": \"board\", \"nodes\": [{\"id\":\"a\"}, 7, {\"id\":\"b\"}]}", true, "Whiteboard", 2},
      {"{\"$vorn\": \"board\", \"nodes\": [", false, "", 0},
      {"{\"$vorn\": \"boards\"}", false, "", 0},
      {"[1]", false, "", 0},
  };
  for (auto& c : cases) {
    auto d = doc::parse(c.text);
    ASSERT_EQ(d.has_value(), c.readable) << c.text;
    // An unreadable case has no document, so its last two columns are not compared.
    if (!d) continue;
    EXPECT_EQ(d->name, c.name) << c.text;
    EXPECT_EQ(d->nodes.size(), c.nodes) << c.text;
  }
  // Too deeply nested: unreadable, so the view opens it read-only and never overwrites it.
  std::string deep =
      "{\"$vorn\": \"board\", \"nodes\": [{\"x\":" + std::string(500, '[') + std::string(500, ']') + "}]}";
  EXPECT_FALSE(doc::parse(deep));
}

// Lines are kept by matching the text's lines to the parsed nodes, so the layout of the source
// decides whether raw is filled.
TEST(BoardFile, KeptLines) {
  std::string crlf =
      "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"W\",\r\n  \"nodes\": [\r\n    {\"id\":\"a\",\"x\":1.0},\r\n"
      "    {\"id\":\"b\"}\r\n  ]\r\n}\r\n";
  auto d = doc::parse(crlf);
  ASSERT_TRUE(d);
  // The kept line excludes the indent, the separating comma and the carriage return. The
  // serializer adds its own, which is why CRLF input is written with plain newlines below.
  EXPECT_EQ(d->nodes[0].raw, "{\"id\":\"a\",\"x\":1.0}");
  EXPECT_EQ(doc::serialize(*d),
            "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"W\",\n  \"nodes\": [\n    {\"id\":\"a\",\"x\":1.0},\n"
            "    {\"id\":\"b\"}\n  ]\n}\n");
  // A number among the nodes: the line count no longer matches, so no node keeps its line.
  auto mixed =
      doc::parse("{\"$vorn\": \"board\",\n  \"nodes\": [\n    {\"id\":\"a\"},\n    5,\n    {\"id\":\"b\"}\n  ]\n}\n");
  ASSERT_TRUE(mixed);
  EXPECT_FALSE(mixed->nodes[0].raw);
  // All nodes on one line.
  auto compact = doc::parse("{\"$vorn\":\"board\",\"nodes\":[{\"id\":\"a\"},{\"id\":\"b\"}]}");
  ASSERT_TRUE(compact);
  // Both nodes share a line with the header, so neither has a line to keep and both will be
  // re-encoded.
  EXPECT_FALSE(compact->nodes[0].raw);
  EXPECT_FALSE(compact->nodes[1].raw);
}

// A setter compares the new value with the stored one, type included, and drops raw only when they
// differ. Otherwise a harmless set would reformat a line nobody changed.
TEST(BoardNode, SettersKeepTheLineUntilARealChange) {
  auto d = doc::parse(
      "{\"$vorn\": \"board\",\n  \"nodes\": [\n    {\"id\":\"a\",\"x\":100},\n    {\"id\":\"b\",\"x\":100.0}\n  "
      "]\n}\n");
  ASSERT_TRUE(d);
  auto& a = d->nodes[0];
  auto& b = d->nodes[1];
  // The double 100.0 is stored as the integer 100, which equals what a already holds, so the line
  // stays.
  a.set_num("x", 100.0);
  EXPECT_TRUE(a.raw);
  // Here the file said 100.0, a float. The integer 100 counts as a different value, so the line
  // goes and the member changes type.
  b.set_num("x", 100.0);
  EXPECT_FALSE(b.raw);
  EXPECT_TRUE(b.map["x"].is_number_unsigned());
  // Removing a member that is absent is no change either.
  a.remove("label");
  EXPECT_TRUE(a.raw);
  a.remove("x");
  EXPECT_FALSE(a.raw);
  // Numbers round to two decimals with halves going away from zero, so 0.005 gives 0.01 and -0.005
  // gives -0.01. A result of negative zero prints as 0, non-finite input becomes 0, and large
  // values are written without an exponent.
  std::pair<double, std::string> nums[] = {{12.3456, "12.35"},
                                           {7.0, "7"},
                                           {-0.004, "0"},
                                           {0.005, "0.01"},
                                           {-0.005, "-0.01"},
                                           {NAN, "0"},
                                           {9e15, "9000000000000000"},
                                           {2.5e16, "25000000000000000"},
                                           {INFINITY, "0"},
                                           {-3.0, "-3"}};
  for (auto& [v, want] : nums) {
    std::string out;
    doc::write_val(doc::num(v), "", out);
    EXPECT_EQ(out, want) << v;
  }
  // The value stays a float although its text has no decimal point; a small whole number such as
  // -3 becomes an integer.
  EXPECT_TRUE(doc::num(9e15).is_number_float());
  EXPECT_TRUE(doc::num(-3.0).is_number_integer());
}

TEST(BoardNode, EndsAndAccessors) {
  // The second color replaces the first, as the lookup of gray below shows.
  auto n = doc::mk({{"from", {{"node", "a1"}, {"side", "right"}}},
                    {"to", {{"node", "a1"}, {"side", ""}}},
                    {"p", {{"node", 5}, {"x", 3}}},
                    {"s", "a1"},
                    {"x", "5"},
                    {"color", "blue"},
                    {"color", "gray"}});
  doc::End from = n.end("from");
  EXPECT_EQ(from.kind, doc::End::NodeRef);
  EXPECT_EQ(from.side, 'r');
  // An empty side means that none was chosen, so the optional stays empty.
  EXPECT_FALSE(n.end("to").side);
  doc::End p = n.end("p");
  // A node member that is not a string does not make a reference. The end is then read as a point,
  // with the missing y taken as 0.
  EXPECT_EQ(p.kind, doc::End::Point);
  EXPECT_EQ(p.pt, (doc::Pt{3, 0}));
  // A plain string is no end at all, the same as a missing member.
  EXPECT_EQ(n.end("s").kind, doc::End::None);
  EXPECT_EQ(n.end("missing").kind, doc::End::None);
  // The stored x is the string 5, and a non-number reads as 0.
  EXPECT_EQ(n.x(), 0);
  EXPECT_EQ(n.text("color"), "gray");
  // The coordinate 0.333 leaves as 0.33, so ends follow the same two-decimal rounding as other
  // numbers.
  doc::End pt{doc::End::Point, "", std::nullopt, {0.333f, -2}};
  std::string out;
  doc::write_val(pt.to_value(), "to", out);
  EXPECT_EQ(out, "{\"x\":0.33,\"y\":-2}");
  out.clear();
  doc::write_val(doc::End{doc::End::NodeRef, "q", std::nullopt, {}}.to_value(), "from", out);
  EXPECT_EQ(out, "{\"node\":\"q\"}");
  EXPECT_TRUE(doc::End{}.to_value().is_null());
  // The bound is in milliseconds; a clock returning seconds would be about a thousand times too
  // small and fail.
  EXPECT_GT(doc::now_ms(), 1700000000000ull);
}

TEST(BoardNode, Strings) {
  std::string out;
  // Control characters with a short escape use it and 0x1f takes the four-digit form. The slash,
  // the byte 0x7f and non-ASCII text pass through as they are.
  doc::js_str("a\"b\\c\b\t\n\f\r\x1f/é\x7f", out);
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\b\\t\\n\\f\\r\\u001f/é\x7f\"");
}

TEST(BoardPalette, ColoursAndStickySizes) {
  // One name gives three different colours in the three lookups, so the kind of node must be known
  // before a colour is resolved.
  EXPECT_EQ(doc::shape_fill("Yellow").first, "#DCEEFF");
  EXPECT_EQ(doc::sticky_fill("Yellow"), "#FFE58F");
  EXPECT_EQ(doc::section_color("Yellow"), "#8A8A8A");
  EXPECT_EQ(doc::shape_fill("green").second, doc::section_color("green"));
  auto sticky = [](size_t chars, double w, std::string extra = "") {
    return doc::sticky_font(doc::mk({{"w", w}, {"text", std::string(chars, 'a') + extra}}));
  };
  // The pairs sit on both sides of each step: the size drops at 16, 32 and 56 characters.
  std::pair<size_t, float> sizes[] = {{15, 22}, {16, 19}, {31, 19}, {32, 16}, {55, 16}, {56, 13}};
  for (auto [n, want] : sizes) EXPECT_EQ(sticky(n, 160), want) << n;
  // Size scales with the width: 22 at 160 becomes 33 at 240, and 0 at width 0.
  EXPECT_EQ(sticky(0, 240), 33);
  EXPECT_EQ(sticky(0, 0), 0);
  // Fifteen letters alone give 22; the emoji brings the count to at least 16 and so to the next
  // smaller size.
  EXPECT_EQ(sticky(15, 160, "😀"), 19);
  // For an el node the el member decides, not the type alone. A section does not count as a
  // container here.
  EXPECT_TRUE(doc::is_container(doc::mk({{"type", "el"}, {"el", "bpmn.pool"}})));
  EXPECT_FALSE(doc::is_container(doc::mk({{"type", "el"}, {"el", "bpmn.start"}})));
  EXPECT_FALSE(doc::is_container(doc::mk({{"type", "section"}})));
}

// Generated boards: parse(serialize(doc)) gives the same members, and writing again the same text.
TEST(BoardFile, GeneratedBoardsRoundTrip) {
  std::mt19937 rng(3);
  const char* types[] = {"sticky", "text", "shape", "connector", "draw", "table", "weird"};
  for (int b = 0; b < 40; ++b) {
    doc::Doc d;
    d.name = "Board " + std::to_string(b);
    for (int i = 0; i < 30; ++i) {
      doc::Node n = doc::mk({{"id", std::to_string(i)}, {"type", types[rng() % 7]}});
      // Sevenths have no short decimal form, so x exercises the rounding. It runs from -5000 to
      // about 9285.6.
      n.set_num("x", static_cast<double>(rng() % 100000) / 7.0 - 5000);
      n.set_num("y", static_cast<double>(rng() % 1000));
      n.set_str("text", std::string("t\"\\\n") + char('a' + rng() % 26));
      if (rng() % 3 == 0) n.set("from", {{"node", "0"}, {"side", "l"}});
      if (rng() % 4 == 0) n.set("zz", Json::array({1, 2.25, nullptr, "x"}));
      d.nodes.push_back(std::move(n));
    }
    std::string text = doc::serialize(d);
    auto back = doc::parse(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->nodes.size(), d.nodes.size());
    for (size_t i = 0; i < d.nodes.size(); ++i) {
      EXPECT_TRUE(doc::same(back->nodes[i].map, d.nodes[i].map)) << b << ":" << i;
      // The generated nodes come back with a kept line because the serializer gives each its own
      // line. The second write below therefore copies lines instead of encoding again.
      EXPECT_TRUE(back->nodes[i].raw);
    }
    EXPECT_EQ(doc::serialize(*back), text);
  }
}
