#pragma once
// Runs the real program on a private Xvfb display for the benchmarks that time it from outside,
// reading its "[prof] " timing lines from standard error.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace bench {

inline std::string program() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "vornic").string();
}

// A private display for the runs.
struct Display {
  pid_t pid = -1;
  std::string name;
  Display() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    std::string num;
    while (read(fds[0], &c, 1) == 1 && c != '\n') num += c;
    close(fds[0]);
    if (!num.empty()) name = ":" + num;
  }
  ~Display() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

struct Run {
  double value_ms = -1;  // the number after the awaited mark
  long rss_kb = -1;
};

// Starts the program over the data folder, reads its timing lines until one begins with `mark`,
// optionally waits half a second and reads its resident memory, then kills it.
inline Run run_program(const std::string& display, const std::string& data, const std::string& mark,
                       bool measure_memory) {
  Run out;
  int err[2];
  if (pipe(err) != 0) return out;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 2);
    close(err[0]);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("VORNIC_DATA", data.c_str(), 1);
    setenv("VORNIC_PROF", "", 1);
    setenv("VORNIC_LANG", "en", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    std::string p = program();
    execl(p.c_str(), p.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  std::string text;
  char buf[4096];
  while (true) {
    ssize_t n = read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    size_t at = text.find(mark);
    if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
      out.value_ms = std::atof(text.c_str() + at + mark.size());
      break;
    }
  }
  if (measure_memory && out.value_ms >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::ifstream st("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(st, line))
      if (line.rfind("VmRSS:", 0) == 0) out.rss_kb = std::atol(line.c_str() + 6);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(err[0]);
  return out;
}

}  // namespace bench
