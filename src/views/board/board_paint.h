#pragma once
// The colours of the board's two themes and the small text helpers its painters share.
#include <string>
#include <string_view>

namespace views::board {

struct Palette {
  const char* bg;
  const char* dot;
  const char* ink;
  const char* muted;
  const char* line;
  const char* surface;
  const char* accent;
  const char* link;
  const char* select;
  bool dark;
};

Palette palette(bool dark);
// "rgba(r,g,b,alpha)" of a colour text, or the text unchanged when it is not a colour.
std::string rgba(std::string_view color, float alpha);
// One line of a text node shown plain: emphasis markers removed, a leading "- " or "* " as a bullet.
std::string plain_rich(std::string_view line);

}  // namespace views::board
