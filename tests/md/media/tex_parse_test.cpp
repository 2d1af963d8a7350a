// TeX math parser: formula text to node trees, malformed input included.
#include <gtest/gtest.h>

#include "md/md_tex_parse.h"
#include "tex_dump.h"

namespace {

using md::tex::parse;
using texdump::dump;

struct Case {
  std::string tex, tree;
};

// A formula's list is dumped with single spaces between nodes, so an empty list compares equal to
// "". Failures name the formula and do not stop the remaining rows.
void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(dump(parse(c.tex)), c.tree) << c.tex;
}

// A script goes into the free slot of the node before it, so both orders of ^ and _ give the same
// tree. If the slot is taken, the whole node becomes the base of a new one, as in "x^2^3". Primes
// follow the same rule. A missing base or script is an empty group, and an unbraced script takes a
// single atom: in "x^\\alpha2" the 2 stays outside.
TEST(MdTexParse, ScriptsAndPrimes) {
  check({
      {"x^2_i", "S(x/i0^2/u0_i/i0)"},
      {"x_i^2", "S(x/i0^2/u0_i/i0)"},
      {"x^2^3", "S(S(x/i0^2/u0)^3/u0)"},
      {"^2", "S({}^2/u0)"},
      {"x^", "S(x/i0^{})"},
      {"x ^ {a b}", "S(x/i0^{a/i0 b/i0})"},
      {"f''", "S(S(f/i0^′/u0)^′/u0)"},
      {"'", "′/u0"},
      {"x_1'", "S(x/i0^′/u0_1/u0)"},
      {"x^\\alpha2", "S(x/i0^α/i0) 2/u0"},
  });
}

// The hyphen and the asterisk are replaced by the minus and asterisk operators, so the expected
// text differs from the input. In "//u0" the first slash is the symbol and the second belongs to
// the dump. Letters of any script shown come out italic, digits upright, superscript two included.
TEST(MdTexParse, CharactersAndClasses) {
  check({
      {"a-b", "a/i0 −/u2 b/i0"},
      {"a*b", "a/i0 ∗/u2 b/i0"},
      {"a+b", "a/i0 +/u2 b/i0"},
      {"x=1<2>3:y", "x/i0 =/u3 1/u0 </u3 2/u0 >/u3 3/u0 :/u3 y/i0"},
      {"(a,b;c]", "(/u4 a/i0 ,/u6 b/i0 ;/u6 c/i0 ]/u5"},
      {"[x)", "[/u4 x/i0 )/u5"},
      {"12.5/!?|", "1/u0 2/u0 ./u0 5/u0 //u0 !/u0 ?/u0 |/u0"},
      {"é ж 中", "é/i0 ж/i0 中/i0"},
      {"\xC2\xAA", "\xC2\xAA/i0"},
      {"²", "²/u0"},
      {"a~b&c", "a/i0 sp(0.33) b/i0 sp(1) c/i0"},
      {"", ""},
      {" \t\n ", ""},
  });
}

// An unknown command stays visible as an upright symbol with its backslash. \label swallows its
// argument, while \color swallows the colour and leaves the coloured group. Spaces print with six
// significant digits, so 1/6 appears as 0.166667.
TEST(MdTexParse, Commands) {
  check({
      {"\\alpha\\Gamma\\varepsilon\\epsilon", "α/i0 Γ/u0 ε/i0 ϵ/i0"},
      {"\\le\\to\\pm\\langle\\rangle\\colon\\infty", "≤/u3 →/u3 ±/u2 ⟨/u4 ⟩/u5 :/u6 ∞/u0"},
      {"\\#\\$\\%\\&\\_\\{\\}\\|", "#/u0 $/u0 %/u0 &/u0 _/u0 {/u4 }/u5 ‖/u0"},
      {"\\sum\\int\\oint\\bigoplus", "Op(∑) Int(∫) Int(∮) Op(⨁)"},
      {"\\sin x\\lim\\Pr", "fn(sin) x/i0 lim(lim) fn(Pr)"},
      {"\\operatorname{rank}", "fn(rank)"},
      {"\\,\\:\\>\\;\\!\\ \\\\\\quad\\qquad",
       "sp(0.166667) sp(0.222222) sp(0.222222) sp(0.277778) sp(-0.166667) sp(0.33) sp(1) sp(1) sp(2)"},
      {"\\foo", "\\foo/u0"},
      {"\\foo{x}", "\\foo/u0 {x/i0}"},
      {"a\\", "a/i0 \\/u0"},
      {"\\alpha2", "α/i0 2/u0"},
      {"\\label{eq}x", "{} x/i0"},
      {"\\color{red}{x}", "{} {x/i0}"},
      {"\\displaystyle x", "{} x/i0"},
      {"\\begin{matrix}a&b\\\\c&d\\end{matrix}", "{} a/i0 sp(1) b/i0 sp(1) c/i0 sp(1) d/i0 {}"},
  });
}

// Missing arguments become empty groups, and an unbraced argument is one atom, so "\\frac12" is 1
// over 2. Command names are read whole: \rightarrow inside \left( must not end the pair as \right
// would. An unclosed brace ends at \right, and a stray \right with its delimiter leaves an empty
// group.
TEST(MdTexParse, Structures) {
  check({
      {"\\frac ab", "F(a/i0,b/i0)"},
      {"\\frac{a}{b}", "F({a/i0},{b/i0})"},
      {"\\frac a{b}", "F(a/i0,{b/i0})"},
      {"\\frac12", "F(1/u0,2/u0)"},
      {"\\frac", "F({},{})"},
      {"\\binom nk", "LR((,),B(n/i0,k/i0))"},
      {"\\sqrt[3]{x}", "R[{3/u0}]({x/i0})"},
      {"\\sqrt[n x", "R[{n/i0 x/i0}]({})"},
      {"\\sqrt x", "R(x/i0)"},
      {"\\left( x \\right)", "LR((,),{x/i0})"},
      {"\\left. x \\right|", "LR(,|,{x/i0})"},
      {"\\left( a \\rightarrow b \\right)", "LR((,),{a/i0 →/u3 b/i0})"},
      {"\\left\\{ x \\right\\rangle", "LR({,⟩,{x/i0})"},
      {"\\left\\lfloor x \\right\\Vert", "LR(⌊,‖,{x/i0})"},
      {"\\left( x", "LR((,,{x/i0})"},
      {"\\left( {x \\right)", "LR((,),{{x/i0}})"},
      {"\\right) x", "{} x/i0"},
      {"\\big( \\Bigr\\rangle \\middle|", "(/u0 ⟩/u0 |/u0"},
      {"\\text{a b\\}}", "T(a b})"},
      {"\\text x", "T(x)"},
      {"\\text{a {b} c", "T(a {b} c)"},
      {"\\mbox{\\ x\\{}", "T( x{)"},
      {"\\hat x\\bar{y}\\overrightarrow{v}\\underline{u}\\widetilde a",
       "A(hat,x/i0) A(bar,{y/i0}) A(vec,{v/i0}) A(under,{u/i0}) A(tilde,a/i0)"},
  });
}

// Restyling reaches the symbols of the argument and the base of a script, but not the script
// itself or the parts of a fraction. The class is kept, so a bold plus is still spaced as an
// operator. Letters with no double-struck form, such as x, turn upright.
TEST(MdTexParse, FontCommandsRestyle) {
  check({
      {"\\mathbb{RZx}", "{ℝ/u0 ℤ/u0 x/u0}"},
      {"\\mathbb R", "ℝ/u0"},
      {"\\mathbf{x+1}", "{x/b0 +/b2 1/b0}"},
      {"\\mathbf{x^2}", "{S(x/b0^2/u0)}"},
      {"\\mathbf{\\frac{a}{b}}", "{F({a/i0},{b/i0})}"},
      {"\\mathrm{d}x", "{d/u0} x/i0"},
      {"\\mathit 1", "1/i0"},
  });
}

// A closing brace without a partner is skipped and the text after it is still read. What is open
// at the end of the input is closed there.
TEST(MdTexParse, MalformedInput) {
  check({
      {"}x}", "x/i0"},
      {"{x", "{x/i0}"},
      {"x}{y}", "x/i0 {y/i0}"},
      {"\\sqrt", "R({})"},
      {"\\left", "LR(,,{})"},
      {"\\text", "T()"},
      {"\\text{", "T()"},
  });
}

// Deep input is bounded: it parses without exhausting the stack and keeps its characters.
TEST(MdTexParse, NestingIsBounded) {
  // Walks with its own stack instead of recursion, so that measuring a tree that is too deep fails
  // the check and does not exhaust the call stack. The root counts as 1.
  auto depth_of = [](const md::tex::Node& root) {
    std::size_t best = 0;
    std::vector<std::pair<const md::tex::Node*, std::size_t>> stack = {{&root, 1}};
    using N = md::tex::Node;
    while (!stack.empty()) {
      // The pair is copied, not bound by reference, because pop_back destroys the element it came
      // from.
      auto [n, d] = stack.back();
      stack.pop_back();
      best = std::max(best, d);
      auto push = [&](const N& c) { stack.push_back({&c, d + 1}); };
      if (auto* g = n->as<N::Group>())
        for (const auto& c : g->items) push(c);
      if (auto* s = n->as<N::Scripts>()) {
        push(*s->base);
        if (s->sup) push(**s->sup);
        if (s->sub) push(**s->sub);
      }
      // The comma operator keeps both pushes under the one condition.
      if (auto* f = n->as<N::Frac>()) push(*f->num), push(*f->den);
      if (auto* r = n->as<N::Sqrt>()) {
        push(*r->body);
        if (r->index) push(**r->index);
      }
      if (auto* l = n->as<N::LeftRight>()) push(*l->body);
      if (auto* a = n->as<N::Accent>()) push(*a->body);
    }
    return best;
  };
  std::size_t count = 0;
  // A std::function, because the lambda has to call itself by name. It adds to the outer count,
  // which must be reset before each use. It descends into groups and scripts but not fractions or
  // roots, which suffices for the two inputs it is used on.
  std::function<void(const md::tex::Node&)> count_syms = [&](const md::tex::Node& n) {
    using N = md::tex::Node;
    if (n.is<N::Sym>()) ++count;
    if (auto* g = n.as<N::Group>())
      for (const auto& c : g->items) count_syms(c);
    if (auto* s = n.as<N::Scripts>()) {
      count_syms(*s->base);
      if (s->sup) count_syms(**s->sup);
      if (s->sub) count_syms(**s->sub);
    }
  };
  const int n = 50000;
  // The checks below pick entries 0 and 2 by position, so new inputs belong at the end.
  std::vector<std::string> inputs = {
      std::string(n, '{') + "x" + std::string(n, '}'),
      std::string(n, '{') + "x",
      [&] {
        std::string s = "x";
        for (int i = 0; i < n; ++i) s += "^a";
        return s;
      }(),
      [&] {
        std::string s = "f";
        for (int i = 0; i < n; ++i) s += "'";
        return s;
      }(),
      [&] {
        std::string s;
        for (int i = 0; i < n / 10; ++i) s += "\\frac";
        return s + "ab";
      }(),
      [&] {
        std::string s;
        for (int i = 0; i < n / 10; ++i) s += "\\sqrt[\\left(";
        return s;
      }(),
      [&] {
        std::string s;
        for (int i = 0; i < n / 10; ++i) s += "x^{";
        return s;
      }(),
  };
  for (const auto& in : inputs) {
    // Just the first 20 bytes, since an input can be 100,001 characters long.
    SCOPED_TRACE(in.substr(0, 20));
    md::tex::NodeList l = parse(in);
    for (const auto& node : l) EXPECT_LT(depth_of(node), 1000u);
  }
  // Braces past the bound are read flat: the letter is still there, once.
  count = 0;
  for (const auto& node : parse(inputs[0])) count_syms(node);
  // Fifty thousand braces surround one letter, and it must be neither lost nor read twice.
  EXPECT_EQ(count, 1u);
  // A long chain of scripts keeps every script.
  count = 0;
  for (const auto& node : parse(inputs[2])) count_syms(node);
  // The base x plus 50,000 letters a, 50,001 symbols.
  EXPECT_EQ(count, std::size_t(n) + 1);
  // Text after a deep group still parses normally.
  auto tail = parse(std::string(100, '{') + "x" + std::string(100, '}') + "+y");
  // back() needs a non-empty list, so this has to come before it.
  ASSERT_GE(tail.size(), 2u);
  EXPECT_EQ(dump(tail.back()), "y/i0");
}

TEST(MdTexParse, HelpersAndParserSteps) {
  EXPECT_EQ(md::tex::double_struck('R'), U'\u211D');
  EXPECT_EQ(md::tex::double_struck('x'), U'x');
  EXPECT_EQ(md::tex::big_op("prod"), (std::pair<std::string, bool>{"∏", false}));
  EXPECT_EQ(md::tex::big_op("iint"), (std::pair<std::string, bool>{"∬", true}));
  EXPECT_EQ(md::tex::big_op("foo"), std::nullopt);
  // command() takes a run of letters, or one character if it is not a letter, so "ab1" is read in
  // two calls. skip_ws passes the em space as well. peek leaves the character in place, bump
  // consumes it, and at the end they give no character and an empty name.
  md::tex::Parser p("ab1 \xE2\x80\x83z");
  EXPECT_EQ(p.command(), "ab");
  EXPECT_EQ(p.command(), "1");
  p.skip_ws();
  EXPECT_EQ(p.peek(), U'z');
  EXPECT_EQ(p.bump(), U'z');
  EXPECT_EQ(p.bump(), std::nullopt);
  EXPECT_EQ(p.command(), "");
  // An escaped brace loses its backslash and does not count for the nesting, while the inner pair
  // is kept as text. The delimiter read next skips the space and takes a single character.
  md::tex::Parser q(" {a\\}b{c}} rest");
  EXPECT_EQ(q.raw_group(), "a}b{c}");
  EXPECT_EQ(q.delim(), "r");
  // An empty result has three causes here: the dot, an unknown command and the end of the input.
  // Callers cannot tell them apart.
  md::tex::Parser d(" . \\lceil \\foo");
  EXPECT_EQ(d.delim(), "");
  EXPECT_EQ(d.delim(), "⌈");
  EXPECT_EQ(d.delim(), "");
  EXPECT_EQ(d.delim(), "");
}

}  // namespace
