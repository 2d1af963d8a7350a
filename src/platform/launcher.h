#pragma once
// Starts programs: no shell, arguments passed as given, standard input, output and error
// inherited, never waited for.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// How a watched program ended: its exit code or the signal that ended it, or, when it could not
// start at all, the system's reason.
struct Ended {
  int code = 0;
  int signal = 0;
  std::string error = {};
  bool ok() const { return code == 0 && signal == 0 && error.empty(); }
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // argv[0] is looked up on PATH. False when the program could not be started. Without `ended`
  // the child is detached and reaped by the system. With it, the child is watched on the main
  // loop and `ended` runs there once the child has ended, or, when it could not start, soon after
  // this call returns.
  virtual bool launch(const std::vector<std::string>& argv, std::function<void(const Ended&)> ended = {}) = 0;
};

// The real launcher (GLib spawning).
std::unique_ptr<Launcher> process_launcher();

}  // namespace platform
