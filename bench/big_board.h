/*
 * Builds one synthetic board in memory and returns it serialized as a string. A single generator
 * with a fixed seed supplies the words, so repeated calls create the same nodes. Ids count up in
 * creation order and grid positions follow a running index, so changing the order or size of a
 * loop shifts the nodes after it. Connectors come last and name their ends by computed id.
 */
#pragma once
// The large whiteboard of the board benchmarks and of bench/compare/board_nudge.sh: 5,000 nodes.
#include <random>
#include <string>

#include "views/board/doc.h"

namespace bench {

namespace doc = views::board::doc;

inline const char* kWords[] = {"plan", "ship", "board", "idea",   "review", "customer", "launch", "metric", "design",
                               "sync", "team", "goal",  "sprint", "risk",   "budget",   "tiếng",  "Việt",   "note"};
inline const char* kShapes[] = {"round", "rect", "ellipse", "diamond", "triangle",
                                "db",    "para", "star",    "hexagon", "cloud"};

inline std::string words(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(i ? " " : "") + kWords[rng() % 18];
  return s;
}

// 3,000 stickies, 800 shapes, 500 texts, 500 connectors, 100 notation elements, 100 strokes.
inline std::string big_board() {
  std::mt19937 rng(11);
  doc::Doc d;
  // The grid has 80 columns and a step of 220: i = 3000 gives column 40 and row 37, so x = 8800
  // and y = 8140. Each group adds the sizes of the groups before it, so no two nodes share a slot.
  auto place = [&](doc::Node& n, int i, float w, float h) {
    n.set_num("x", (i % 80) * 220.0);
    n.set_num("y", (i / 80) * 220.0);
    n.set_num("w", w);
    n.set_num("h", h);
  };
  int k = 0;
  auto id = [&] { return std::to_string(100000000000 + k++); };
  for (int i = 0; i < 3000; ++i) {
    doc::Node n = doc::mk({{"id", id()}, {"type", "sticky"}, {"color", "yellow"}});
    place(n, i, 160, 160);
    // The length is 5 to 60 words.
    n.set_str("text", words(rng, 5 + static_cast<int>(rng() % 56)));
    d.nodes.push_back(std::move(n));
  }
  for (int i = 0; i < 800; ++i) {
    doc::Node n = doc::mk({{"id", id()}, {"type", "shape"}, {"shape", kShapes[i % 10]}, {"color", "blue"}});
    place(n, 3000 + i, 180, 100);
    n.set_str("text", words(rng, 2));
    d.nodes.push_back(std::move(n));
  }
  for (int i = 0; i < 500; ++i) {
    doc::Node n = doc::mk({{"id", id()}, {"type", "text"}, {"auto", true}});
    place(n, 3800 + i, 100, 28);
    n.set_str("text", words(rng, 3));
    d.nodes.push_back(std::move(n));
  }
  for (int i = 0; i < 100; ++i) {
    doc::Node n = doc::mk({{"id", id()}, {"type", "el"}, {"el", i % 2 ? "bpmn.task" : "flow.decision"}});
    place(n, 4300 + i, 160, 80);
    n.set_str("text", words(rng, 2));
    d.nodes.push_back(std::move(n));
  }
  for (int i = 0; i < 100; ++i) {
    doc::Node n = doc::mk({{"id", id()}, {"type", "draw"}});
    place(n, 4400 + i, 150, 80);
    doc::Json pts = doc::Json::array();
    // The points stay inside the 150 by 80 size: x ends at 145 and y wraps below 80.
    for (int p = 0; p < 30; ++p) pts.push_back({p * 5, (p * 37) % 80});
    n.set("points", pts);
    d.nodes.push_back(std::move(n));
  }
  for (int i = 0; i < 500; ++i) {
    doc::Node n = doc::mk({{"id", id()}, {"type", "connector"}});
    // The ends are stickies, which hold the first 3,000 ids: the last connector, i = 499, joins
    // numbers 2994 and 2995.
    n.set("from", doc::Json{{"node", std::to_string(100000000000 + i * 6)}});
    n.set("to", doc::Json{{"node", std::to_string(100000000000 + i * 6 + 1)}});
    if (i % 3 == 0) n.set_str("style", "elbow");
    d.nodes.push_back(std::move(n));
  }
  return doc::serialize(d);
}

}  // namespace bench
