#pragma once
// Seeds a workspace with one item of a kind before the program starts and names it the item
// the program reopens.
#include <gtest/gtest.h>
#include <string>

#include "store/store.h"

namespace e2e {

inline void seed_item(const std::string& data, const std::string& kind, const std::string& source) {
  std::string error;
  auto store = Store::open_in(data, error);
  ASSERT_TRUE(store) << error;
  auto space = store->current_space();
  ASSERT_TRUE(space);
  auto id = store->create_item(space->id, store->drafts_folder(space->id), kind, source);
  ASSERT_TRUE(id);
  EXPECT_TRUE(store->set_meta("last", *id));
}

}  // namespace e2e
