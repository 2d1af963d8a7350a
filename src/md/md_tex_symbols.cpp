/*
 * Maps TeX command names to UTF-8 text through two independent lookups. The symbol function
 * binary-searches a table built at compile time and gives the text with a style and an atom class,
 * while delim_name walks a short chain of comparisons and gives the text alone. Both know names
 * such as langle and Vert, with the same bytes, so changing such a glyph means changing it in both
 * places. Neither keeps state, and the views they return point at string literals, so they stay
 * valid for the whole program.
 */
#include "md/md_tex_symbols.h"

#include <algorithm>
#include <array>

namespace md::tex {

namespace {

// One row of the table. Every row spells out this type because std::array deduces its element type
// and length from the initializers, so a new row needs no count to be updated, only its right
// place in the order.
struct Entry {
  // Search key, compared byte by byte, so case matters: "Delta" and "delta" are separate rows.
  // Capitals sort before small letters, and a prefix before the longer name, as "in" before
  // "infty".
  std::string_view name;
  // Text, then style, then class, with the numbers of Style and Class in md_tex_parse.h. For
  // example, "alpha" has 0, 0 and is an italic ordinary symbol, "leq" has 1, 3 and is an upright
  // relation, and "langle" has 1, 4 and is an opening delimiter. The numbers are written by hand,
  // so renumbering those enums would silently change the meaning of the rows.
  SymDef def;
};

// Sorted by name (byte order) for binary search.
constexpr std::array kSymbols = {
    Entry{"Delta", {"\xCE\x94", 1, 0}},
    Entry{"Gamma", {"\xCE\x93", 1, 0}},
    Entry{"Im", {"\xE2\x84\x91", 1, 0}},
    Entry{"Lambda", {"\xCE\x9B", 1, 0}},
    Entry{"Leftarrow", {"\xE2\x87\x90", 1, 3}},
    Entry{"Leftrightarrow", {"\xE2\x87\x94", 1, 3}},
    Entry{"Omega", {"\xCE\xA9", 1, 0}},
    Entry{"Phi", {"\xCE\xA6", 1, 0}},
    Entry{"Pi", {"\xCE\xA0", 1, 0}},
    Entry{"Psi", {"\xCE\xA8", 1, 0}},
    Entry{"Re", {"\xE2\x84\x9C", 1, 0}},
    Entry{"Rightarrow", {"\xE2\x87\x92", 1, 3}},
    Entry{"Sigma", {"\xCE\xA3", 1, 0}},
    Entry{"Theta", {"\xCE\x98", 1, 0}},
    Entry{"Upsilon", {"\xCE\xA5", 1, 0}},
    Entry{"Vert", {"\xE2\x80\x96", 1, 0}},
    Entry{"Xi", {"\xCE\x9E", 1, 0}},
    Entry{"aleph", {"\xE2\x84\xB5", 1, 0}},
    Entry{"alpha", {"\xCE\xB1", 0, 0}},
    Entry{"angle", {"\xE2\x88\xA0", 1, 0}},
    Entry{"approx", {"\xE2\x89\x88", 1, 3}},
    Entry{"ast", {"\xE2\x88\x97", 1, 2}},
    Entry{"because", {"\xE2\x88\xB5", 1, 3}},
    Entry{"beta", {"\xCE\xB2", 0, 0}},
    Entry{"bullet", {"\xE2\x88\x99", 1, 2}},
    Entry{"cap", {"\xE2\x88\xA9", 1, 2}},
    Entry{"cdot", {"\xE2\x8B\x85", 1, 2}},
    Entry{"cdots", {"\xE2\x8B\xAF", 1, 0}},
    Entry{"chi", {"\xCF\x87", 0, 0}},
    Entry{"circ", {"\xE2\x88\x98", 1, 2}},
    Entry{"colon", {":", 1, 6}},
    Entry{"cong", {"\xE2\x89\x85", 1, 3}},
    Entry{"cup", {"\xE2\x88\xAA", 1, 2}},
    Entry{"ddots", {"\xE2\x8B\xB1", 1, 0}},
    Entry{"degree", {"\xC2\xB0", 1, 0}},
    Entry{"delta", {"\xCE\xB4", 0, 0}},
    Entry{"div", {"\xC3\xB7", 1, 2}},
    Entry{"dots", {"\xE2\x80\xA6", 1, 0}},
    Entry{"downarrow", {"\xE2\x86\x93", 1, 3}},
    Entry{"ell", {"\xE2\x84\x93", 1, 0}},
    Entry{"emptyset", {"\xE2\x88\x85", 1, 0}},
    Entry{"epsilon", {"\xCF\xB5", 0, 0}},
    Entry{"equiv", {"\xE2\x89\xA1", 1, 3}},
    Entry{"eta", {"\xCE\xB7", 0, 0}},
    Entry{"exists", {"\xE2\x88\x83", 1, 0}},
    Entry{"forall", {"\xE2\x88\x80", 1, 0}},
    Entry{"gamma", {"\xCE\xB3", 0, 0}},
    Entry{"ge", {"\xE2\x89\xA5", 1, 3}},
    Entry{"geq", {"\xE2\x89\xA5", 1, 3}},
    Entry{"gets", {"\xE2\x86\x90", 1, 3}},
    Entry{"gg", {"\xE2\x89\xAB", 1, 3}},
    Entry{"hbar", {"\xE2\x84\x8F", 1, 0}},
    Entry{"iff", {"\xE2\x9F\xBA", 1, 3}},
    Entry{"implies", {"\xE2\x9F\xB9", 1, 3}},
    Entry{"in", {"\xE2\x88\x88", 1, 3}},
    Entry{"infty", {"\xE2\x88\x9E", 1, 0}},
    Entry{"iota", {"\xCE\xB9", 0, 0}},
    Entry{"kappa", {"\xCE\xBA", 0, 0}},
    Entry{"lambda", {"\xCE\xBB", 0, 0}},
    Entry{"land", {"\xE2\x88\xA7", 1, 2}},
    Entry{"langle", {"\xE2\x9F\xA8", 1, 4}},
    Entry{"lbrace", {"{", 1, 4}},
    Entry{"lceil", {"\xE2\x8C\x88", 1, 4}},
    Entry{"ldots", {"\xE2\x80\xA6", 1, 0}},
    Entry{"le", {"\xE2\x89\xA4", 1, 3}},
    Entry{"leftarrow", {"\xE2\x86\x90", 1, 3}},
    Entry{"leftrightarrow", {"\xE2\x86\x94", 1, 3}},
    Entry{"leq", {"\xE2\x89\xA4", 1, 3}},
    Entry{"lfloor", {"\xE2\x8C\x8A", 1, 4}},
    Entry{"ll", {"\xE2\x89\xAA", 1, 3}},
    Entry{"lnot", {"\xC2\xAC", 1, 0}},
    Entry{"longleftarrow", {"\xE2\x9F\xB5", 1, 3}},
    Entry{"longrightarrow", {"\xE2\x9F\xB6", 1, 3}},
    Entry{"lor", {"\xE2\x88\xA8", 1, 2}},
    Entry{"lvert", {"|", 1, 0}},
    Entry{"mapsto", {"\xE2\x86\xA6", 1, 3}},
    Entry{"mid", {"\xE2\x88\xA3", 1, 3}},
    Entry{"mp", {"\xE2\x88\x93", 1, 2}},
    Entry{"mu", {"\xCE\xBC", 0, 0}},
    Entry{"nabla", {"\xE2\x88\x87", 1, 0}},
    Entry{"ne", {"\xE2\x89\xA0", 1, 3}},
    Entry{"neg", {"\xC2\xAC", 1, 0}},
    Entry{"neq", {"\xE2\x89\xA0", 1, 3}},
    Entry{"ni", {"\xE2\x88\x8B", 1, 3}},
    Entry{"notin", {"\xE2\x88\x89", 1, 3}},
    Entry{"nu", {"\xCE\xBD", 0, 0}},
    Entry{"omega", {"\xCF\x89", 0, 0}},
    Entry{"omicron", {"\xCE\xBF", 0, 0}},
    Entry{"oplus", {"\xE2\x8A\x95", 1, 2}},
    Entry{"otimes", {"\xE2\x8A\x97", 1, 2}},
    Entry{"parallel", {"\xE2\x88\xA5", 1, 3}},
    Entry{"partial", {"\xE2\x88\x82", 1, 0}},
    Entry{"perp", {"\xE2\x8A\xA5", 1, 3}},
    Entry{"phi", {"\xCF\x95", 0, 0}},
    Entry{"pi", {"\xCF\x80", 0, 0}},
    Entry{"pm", {"\xC2\xB1", 1, 2}},
    Entry{"prime", {"\xE2\x80\xB2", 1, 0}},
    Entry{"propto", {"\xE2\x88\x9D", 1, 3}},
    Entry{"psi", {"\xCF\x88", 0, 0}},
    Entry{"rangle", {"\xE2\x9F\xA9", 1, 5}},
    Entry{"rbrace", {"}", 1, 5}},
    Entry{"rceil", {"\xE2\x8C\x89", 1, 5}},
    Entry{"rfloor", {"\xE2\x8C\x8B", 1, 5}},
    Entry{"rho", {"\xCF\x81", 0, 0}},
    Entry{"rightarrow", {"\xE2\x86\x92", 1, 3}},
    Entry{"rvert", {"|", 1, 0}},
    Entry{"setminus", {"\xE2\x88\x96", 1, 2}},
    Entry{"sigma", {"\xCF\x83", 0, 0}},
    Entry{"sim", {"\xE2\x88\xBC", 1, 3}},
    Entry{"simeq", {"\xE2\x89\x83", 1, 3}},
    Entry{"star", {"\xE2\x8B\x86", 1, 2}},
    Entry{"subset", {"\xE2\x8A\x82", 1, 3}},
    Entry{"subseteq", {"\xE2\x8A\x86", 1, 3}},
    Entry{"supset", {"\xE2\x8A\x83", 1, 3}},
    Entry{"supseteq", {"\xE2\x8A\x87", 1, 3}},
    Entry{"tau", {"\xCF\x84", 0, 0}},
    Entry{"therefore", {"\xE2\x88\xB4", 1, 3}},
    Entry{"theta", {"\xCE\xB8", 0, 0}},
    Entry{"times", {"\xC3\x97", 1, 2}},
    Entry{"to", {"\xE2\x86\x92", 1, 3}},
    Entry{"triangle", {"\xE2\x96\xB3", 1, 0}},
    Entry{"uparrow", {"\xE2\x86\x91", 1, 3}},
    Entry{"upsilon", {"\xCF\x85", 0, 0}},
    Entry{"varepsilon", {"\xCE\xB5", 0, 0}},
    Entry{"varnothing", {"\xE2\x88\x85", 1, 0}},
    Entry{"varphi", {"\xCF\x86", 0, 0}},
    Entry{"varpi", {"\xCF\x96", 0, 0}},
    Entry{"varrho", {"\xCF\xB1", 0, 0}},
    Entry{"varsigma", {"\xCF\x82", 0, 0}},
    Entry{"vartheta", {"\xCF\x91", 0, 0}},
    Entry{"vdots", {"\xE2\x8B\xAE", 1, 0}},
    Entry{"vee", {"\xE2\x88\xA8", 1, 2}},
    Entry{"vert", {"|", 1, 0}},
    Entry{"wedge", {"\xE2\x88\xA7", 1, 2}},
    Entry{"xi", {"\xCE\xBE", 0, 0}},
    Entry{"zeta", {"\xCE\xB6", 0, 0}},
};

}  // namespace

std::optional<SymDef> symbol(std::string_view name) {
  // Finds the first row whose name is not less than the one asked for. This relies on the table
  // order: a row in the wrong place can be missed although it is present.
  auto it = std::lower_bound(kSymbols.begin(), kSymbols.end(), name,
                             [](const Entry& e, std::string_view n) { return e.name < n; });
  // The end test must come first, since a name after "zeta" leaves nothing to dereference. The
  // name test rejects near misses: "alph" lands on "alpha" and gives nullopt, and an empty name
  // lands on "Delta" and does the same.
  if (it == kSymbols.end() || it->name != name) return std::nullopt;
  return it->def;
}

// Takes the name or single character that follows the backslash. The characters "{", "}" and "|"
// are accepted here but have no row in the symbol table.
std::string_view delim_name(std::string_view n) {
  if (n == "{" || n == "lbrace") return "{";
  if (n == "}" || n == "rbrace") return "}";
  // A bar passed in here means the command form, which TeX draws as a double bar. A caller holding
  // a plain bar character must not send it through this function, or it would come back doubled.
  if (n == "|" || n == "Vert") return "\xE2\x80\x96";
  // The left and right variants give the same single bar, so the side is lost in the result.
  if (n == "vert" || n == "lvert" || n == "rvert") return "|";
  if (n == "lceil") return "\xE2\x8C\x88";
  if (n == "rceil") return "\xE2\x8C\x89";
  if (n == "lfloor") return "\xE2\x8C\x8A";
  if (n == "rfloor") return "\xE2\x8C\x8B";
  if (n == "langle") return "\xE2\x9F\xA8";
  if (n == "rangle") return "\xE2\x9F\xA9";
  // The empty view is the only sign of failure, as no delimiter above has empty text. Ordinary
  // characters such as "(" also end up here.
  return {};
}

}  // namespace md::tex
