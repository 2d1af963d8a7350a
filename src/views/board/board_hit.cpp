// Where the selection's handles stand on screen.
#include "views/board/board_view.h"
#include "views/board/palette.h"

namespace views::board {

std::pair<std::vector<std::pair<std::string, Pt>>, std::vector<std::pair<char, Pt>>> BoardView::handles(
    Fonts& fonts) const {
  std::pair<std::vector<std::pair<std::string, Pt>>, std::vector<std::pair<char, Pt>>> out;
  if (read_only_ || selection_.size() != 1 || edit_) return out;
  const Node* n = node(selection_[0]);
  if (!n) return out;
  std::string ty = n->ty();
  if (ty == "draw" || ty == "stamp" || ty == "connector") return out;
  const Json* lv = n->get("locked");
  if (lv && lv->is_boolean() && lv->get<bool>()) return out;
  doc::Bx b = nbox(fonts, *n);
  float l = pan_.x + zoom_ * b.x, t = pan_.y + zoom_ * b.y;
  float r = pan_.x + zoom_ * (b.x + b.w), bt = pan_.y + zoom_ * (b.y + b.h);
  out.first = {{"nw", {l - 3, t - 3}}, {"ne", {r + 3, t - 3}}, {"sw", {l - 3, bt + 3}}, {"se", {r + 3, bt + 3}}};
  bool connectable = (ty == "el" && !doc::is_container(*n)) || ty == "shape" || ty == "image" || ty == "table" ||
                     ty == "embed" || ty == "sticky";
  if (connectable)
    out.second = {{'t', {(l + r) / 2, t - 20}},
                  {'r', {r + 20, (t + bt) / 2}},
                  {'b', {(l + r) / 2, bt + 20}},
                  {'l', {l - 20, (t + bt) / 2}}};
  return out;
}

}  // namespace views::board
