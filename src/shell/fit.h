#pragma once
// The shell's name for the program's one label fit.
#include "render/fit.h"

namespace shell {

using render::fit;
using render::fit_by;

}  // namespace shell
