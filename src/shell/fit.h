#pragma once
// The shell's name for the program's one label fit, as the sidebar uses it.
#include "render/fit.h"

namespace shell {

using render::fit;

}  // namespace shell
