#pragma once
// Label fitting lives in the base library; shell code may keep including it from here.
#include "base/fit.h"
