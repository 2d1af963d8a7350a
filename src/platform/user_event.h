#pragma once
// The event loop's user event: one menu command id.
#include <string>

struct UserEvent {
  std::string command;
};
