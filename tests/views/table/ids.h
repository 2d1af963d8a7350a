#pragma once
// Deterministic stand-in for the store's id generator: 12 hex digits from a counter.
#include <cstdio>
#include <string>

#include "views/table/table_doc.h"

struct CountingIds {
  unsigned long long next = 0x1000;
  std::string operator()() {
    char b[16];
    std::snprintf(b, sizeof b, "%04llx%08llx", next & 0xffff, next);
    ++next;
    return b;
  }
};

inline views::table::model::NewId counting_ids() { return CountingIds{}; }
