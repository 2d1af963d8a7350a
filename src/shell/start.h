#pragma once

namespace shell {
// Runs the program: opens the store and the window, runs the event loop. Returns the exit status.
int start();
}  // namespace shell
