#pragma once
// The font families installed on this machine, as the font picker lists them.
#include <string>
#include <vector>

namespace render {

// Every family name fontconfig knows (the process's configuration), sorted case-insensitively
// with duplicates removed; empty when fontconfig cannot be read.
std::vector<std::string> font_families();

}  // namespace render
