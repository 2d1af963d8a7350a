// Laying a map out again after edits gives what a fresh layout gives, while measuring only the
// ideas that changed.
#include <gtest/gtest.h>

#include <random>

#include "views/mindmap/layout.h"
#include "views/mindmap/text.h"

using namespace views::mindmap;
using doc::Map;

namespace {

// A fixed advance per character that differs by font, so that a stale font would show; counts
// the ideas measured.
struct CountingMeasure : Measure {
  size_t calls = 0;
  float width(std::string_view font, std::string_view t) override { return stops(font, t).back(); }
  std::vector<float> stops(std::string_view font, std::string_view t) override {
    ++calls;
    const float adv = static_cast<float>(font.size() % 5 + 6);
    std::vector<float> s{0};
    for (size_t i = 0, len; i < t.size(); i += len) {
      text::decode(t, i, len);
      s.push_back(s.back() + adv);
    }
    return s;
  }
};

void expect_same(const Layout& got, const Layout& want) {
  ASSERT_EQ(got.order, want.order);
  ASSERT_EQ(got.geos.size(), want.geos.size());
  for (size_t i = 0; i < got.geos.size(); ++i) ASSERT_EQ(got.geos[i], want.geos[i]) << "idea " << i;
  for (int k = 0; k < 4; ++k) ASSERT_EQ(got.bounds[k], want.bounds[k]);
  ASSERT_EQ(got.spots, want.spots);
}

// One random edit of the kinds the editor makes; the ideas whose text or style it changed go to
// `edited`.
void edit(Map& m, std::mt19937& rng, bool& dark, bool& vi, std::vector<size_t>& edited) {
  std::vector<size_t> live = m.all(m.root);
  auto pick = [&] { return live[rng() % live.size()]; };
  auto maybe = [&](const char* const* values, size_t n) -> std::optional<std::string> {
    size_t k = rng() % (n + 1);
    return k == n ? std::nullopt : std::optional<std::string>(values[k]);
  };
  static const char* const kShapes[] = {"card", "pill", "ul", "plain"};
  static const char* const kSizes[] = {"s", "l", "m"};
  static const char* const kColors[] = {"3", "+5", "9", "red"};
  const size_t at = pick();
  doc::Node& n = m.nodes[at];
  const unsigned kind = rng() % 16;
  if (kind <= 7 || kind == 14) edited.push_back(at);
  switch (kind) {
    case 0:
    case 1:
    case 2:
      n.text += static_cast<char>('a' + rng() % 26);
      if (rng() % 4 == 0) n.text += ' ';
      break;
    case 3:
      if (!n.text.empty()) n.text.pop_back();
      break;
    case 4: n.style.shape = maybe(kShapes, 4); break;
    case 5: n.style.size = maybe(kSizes, 3); break;
    case 6: n.style.bold = !n.style.bold; break;
    case 7: n.style.color = maybe(kColors, 4); break;
    case 8: n.task = static_cast<uint8_t>(rng() % 3); break;
    case 9:
      if (rng() % 2) n.note = n.note.empty() ? "a note" : "";
      else if (n.media) n.media.reset();
      else n.media = doc::Media{"a.png", "pic"};
      break;
    case 10: n.folded = !n.folded && !n.children.empty(); break;
    case 11: m.add_child(pick(), rng() % 2 ? "" : "new idea with several words"); break;
    case 12:
      if (rng() % 2) m.remove(pick());
      else m.outdent(pick());
      break;
    case 13: m.reparent(pick(), pick()); break;
    case 14:
      if (rng() % 2) n.offset = std::pair<double, double>(static_cast<double>(rng() % 400) - 200, 15);
      else n.style.link = rng() % 2 ? std::optional<std::string>("https://x.org") : std::nullopt;
      break;
    default:
      switch (rng() % 3) {
        case 0: m.layout = static_cast<uint8_t>(rng() % 3); break;
        case 1: dark = !dark; break;
        default: vi = !vi;
      }
  }
}

}  // namespace

TEST(MindmapRelayout, RandomEditsLayOutAsAFreshLayout) {
  std::mt19937 rng(11);
  Map m = Map::parse("# Centre\n- one\n  - one a\n  - one b\n- two\n  - two a\n    - deep\n      - deeper\n- three");
  bool dark = false, vi = false;
  CountingMeasure kept, told, fresh;
  Layout l, hinted;
  std::vector<size_t> edited;
  for (int step = 0; step < 3000; ++step) {
    edit(m, rng, dark, vi, edited);
    lay_out(m, kept, dark, vi, l);
    // Told which ideas were edited, and sometimes only every few edits.
    if (step % 3 != 1) {
      lay_out(m, told, dark, vi, hinted, &edited);
      edited.clear();
    }
    SCOPED_TRACE(step);
    const Layout want = lay_out(m, fresh, dark, vi);
    expect_same(l, want);
    if (step % 3 != 1) expect_same(hinted, want);
    if (HasFatalFailure()) return;
  }
  // Far fewer ideas were measured than a full layout each time would have measured.
  EXPECT_LT(kept.calls * 3, fresh.calls);
}

TEST(MindmapRelayout, ATypedCharacterMeasuresOneIdea) {
  Map m = Map::parse("# Centre");
  for (int i = 0; i < 200; ++i) m.add_child(static_cast<size_t>(i / 3), "idea " + std::to_string(i));
  CountingMeasure cm;
  Layout l;
  lay_out(m, cm, false, false, l);
  cm.calls = 0;
  m.nodes[120].text += "x";
  lay_out(m, cm, false, false, l);
  EXPECT_EQ(cm.calls, 1u);
  // Moving an idea by an offset measures nothing.
  m.nodes[40].offset = std::pair<double, double>(30, 30);
  lay_out(m, cm, false, false, l);
  EXPECT_EQ(cm.calls, 1u);
}

// Told that only some ideas' texts changed, the layout places again only what their new sizes
// move and moves every other branch whole: through random typing on a large map, in each of the
// three layouts, with folded branches, task boxes, wrapped ideas and manual offsets, it equals a
// fresh layout, and it takes that way for most edits.
TEST(MindmapRelayout, TypingPlacesAgainWhatMovesAsAFreshLayoutDoes) {
  for (uint8_t layout : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
    SCOPED_TRACE(static_cast<int>(layout));
    std::mt19937 rng(5 + layout);
    Map m = Map::parse("# Centre");
    m.layout = layout;
    for (size_t i = 1; i < 400; ++i) {
      const size_t parent = rng() % 3 ? rng() % i : rng() % std::min<size_t>(i, 6);
      m.add_child(parent, std::string(rng() % 30, 'w') + " idea " + std::to_string(i));
    }
    for (size_t i = 1; i < m.nodes.size(); ++i) {
      if (rng() % 9 == 0) m.nodes[i].task = static_cast<uint8_t>(rng() % 2);
      if (rng() % 13 == 0) m.nodes[i].offset = std::pair<double, double>(static_cast<double>(rng() % 7), 2.25);
    }
    CountingMeasure cm;
    Layout l;
    lay_out(m, cm, false, false, l);
    // Each step lays the whole map out afresh to compare; a checked build, whose allocations are
    // many times slower, takes fewer steps of the same sequence.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kSteps = 300;
#else
    constexpr int kSteps = 1500;
#endif
    int fast = 0, steps = 0;
    for (int step = 0; step < kSteps; ++step) {
      SCOPED_TRACE(step);
      std::vector<size_t> live = m.all(m.root);
      const size_t i = rng() % 5 == 0 ? m.root : live[rng() % live.size()];
      doc::Node& n = m.nodes[i];
      bool same_tree = true;
      switch (rng() % 12) {
        case 0: n.text += " and a good many more words to wrap"; break;
        case 1: n.text = n.text.substr(0, n.text.size() / 2); break;
        case 2: n.task = static_cast<uint8_t>((n.task + 1) % 3); break;
        case 3: n.text.clear(); break;
        case 4:
          // Now and then the tree changes too.
          if (i != m.root && !n.children.empty()) n.folded = !n.folded;
          else m.add_child(i, "added");
          same_tree = false;
          break;
        case 5:
          n.offset = std::pair<double, double>(static_cast<double>(rng() % 5) + 0.5, 0);
          same_tree = false;
          break;
        default: n.text += static_cast<char>('a' + rng() % 26);
      }
      const std::vector<size_t> edited{i};
      lay_out(m, cm, false, false, l, &edited, same_tree);
      if (same_tree) ++steps, fast += !l.changed_all;
      CountingMeasure fm;
      expect_same(l, lay_out(m, fm, false, false));
      if (HasFatalFailure()) return;
    }
    EXPECT_GT(fast * 4, steps * 3);
  }
}

// A first-level branch that grows tips the balance of the two sides: a later branch changes
// sides, which a relayout places as a fresh layout does.
TEST(MindmapRelayout, AGrowingBranchMovesAnotherToTheOtherSide) {
  Map m = Map::parse("# R\n- a\n- b\n- c\n- d");
  CountingMeasure cm;
  Layout l;
  lay_out(m, cm, false, false, l);
  std::vector<int> sides;
  for (int k = 0; k < 40; ++k) {
    m.nodes[3].text += " word";
    const std::vector<size_t> edited{3};
    lay_out(m, cm, false, false, l, &edited, true);
    CountingMeasure fm;
    expect_same(l, lay_out(m, fm, false, false));
    if (HasFatalFailure()) return;
    if (sides.empty() || sides.back() != l.geos[4]->side) sides.push_back(l.geos[4]->side);
  }
  EXPECT_EQ(sides, (std::vector<int>{-1, 1}));
}
