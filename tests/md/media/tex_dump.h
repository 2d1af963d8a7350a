#pragma once
// A compact text form of TeX node trees for table tests.
//   Sym        text/<style><class>   style i, u or b; class 0..6     x/i0  +/u2
//   Group      {a b}
//   Scripts    S(base^sup_sub)
//   Frac       F(num,den)  or  B(num,den) without a bar
//   Sqrt       R(body)  or  R[index](body)
//   BigOp      Op(∑) or Int(∫)       Func fn(sin) or lim(lim)
//   LeftRight  LR(l,r,body)          Text T(text)    Space sp(em)    Accent A(mark,body)
#include <sstream>
#include <string>

#include "md/md_tex_parse.h"

namespace texdump {

inline std::string dump(const md::tex::Node& n);

inline std::string dump(const md::tex::NodeList& l) {
  std::string s;
  for (const auto& n : l) {
    if (!s.empty()) s += ' ';
    s += dump(n);
  }
  return s;
}

inline std::string dump(const md::tex::Node& n) {
  using N = md::tex::Node;
  if (auto* v = n.as<N::Sym>()) return v->text + "/" + "iub"[v->style % 3] + std::to_string(int(v->cls));
  if (auto* v = n.as<N::Group>()) return "{" + dump(v->items) + "}";
  if (auto* v = n.as<N::Scripts>()) {
    std::string s = "S(" + dump(*v->base);
    if (v->sup) s += "^" + dump(**v->sup);
    if (v->sub) s += "_" + dump(**v->sub);
    return s + ")";
  }
  if (auto* v = n.as<N::Frac>()) return std::string(v->rule ? "F(" : "B(") + dump(*v->num) + "," + dump(*v->den) + ")";
  if (auto* v = n.as<N::Sqrt>())
    return "R" + (v->index ? "[" + dump(**v->index) + "]" : std::string()) + "(" + dump(*v->body) + ")";
  if (auto* v = n.as<N::BigOp>()) return std::string(v->integral ? "Int(" : "Op(") + v->text + ")";
  if (auto* v = n.as<N::Func>()) return std::string(v->limits ? "lim(" : "fn(") + v->name + ")";
  if (auto* v = n.as<N::LeftRight>()) return "LR(" + v->left + "," + v->right + "," + dump(*v->body) + ")";
  if (auto* v = n.as<N::Text>()) return "T(" + v->text + ")";
  if (auto* v = n.as<N::Space>()) {
    std::ostringstream o;
    o << v->em;
    return "sp(" + o.str() + ")";
  }
  if (auto* v = n.as<N::Accent>()) return "A(" + v->mark + "," + dump(*v->body) + ")";
  return "?";
}

}  // namespace texdump
