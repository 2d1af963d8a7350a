#pragma once
// The interface language lives in the base library; shell code may keep including it from here.
#include "base/tr.h"
