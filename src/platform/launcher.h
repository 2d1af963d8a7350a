#pragma once
// Starts programs: no shell, arguments passed as given, standard input, output and error
// inherited, never waited for (the child is detached and reaped by the system).
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // argv[0] is looked up on PATH. False when the program could not be started.
  virtual bool launch(const std::vector<std::string>& argv) = 0;
};

// The real launcher (GLib spawning).
std::unique_ptr<Launcher> process_launcher();

}  // namespace platform
