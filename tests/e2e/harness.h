#pragma once
// Runs the real program on a display of its own (a private Xvfb server, so that tests running
// side by side cannot take each other's keyboard focus) and drives it with xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

inline bool wait_for(const std::function<bool()>& ok, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return ok();
}

// A child process with its own environment additions; killed when dropped.
class Child {
 public:
  Child() = default;
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out_fd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      if (out_fd >= 0) dup2(out_fd, 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  Child(Child&& o) noexcept : pid_(std::exchange(o.pid_, -1)) {}
  Child& operator=(Child&& o) noexcept {
    kill_now();
    pid_ = std::exchange(o.pid_, -1);
    return *this;
  }
  ~Child() { kill_now(); }

  bool running() {
    if (pid_ <= 0) return false;
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      status_ = st;
      pid_ = -1;
      return false;
    }
    return true;
  }
  // The exit status once the process ended by itself within the limit; none otherwise.
  std::optional<int> wait_exit(std::chrono::milliseconds limit) {
    if (!wait_for([&] { return !running(); }, limit)) return std::nullopt;
    if (status_ && WIFEXITED(*status_)) return WEXITSTATUS(*status_);
    return -1;
  }
  void signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }
  void kill_now() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "Xvfb or xdotool missing";
    if (!std::filesystem::exists(std::string(VORNIC_BINARY_DIR) + "/vornic")) GTEST_SKIP() << "program not built";
    std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-e2e-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    root = tmpl;
    data = root + "/data";
    // Xvfb picks a free display number and writes it to the pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // -noreset: by default the server resets when its last client leaves, and an xdotool query
    // that ends just as the program connects then makes the program's connection fail.
    xvfb = Child(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"},
        {}, -1);
    close(fds[1]);
    std::string num;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') num += c;
    close(fds[0]);
    ASSERT_FALSE(num.empty()) << "Xvfb did not start";
    display = ":" + num;
  }
  void TearDown() override {
    app.kill_now();
    xvfb.kill_now();
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }

  void launch() {
    app = Child({std::string(VORNIC_BINARY_DIR) + "/vornic"},
                {"DISPLAY=" + display, "VORNIC_DATA=" + data, "VORNIC_LANG=en", "NO_AT_BRIDGE=1",
                 "FONTCONFIG_FILE=" + std::string(VORNIC_SOURCE_DIR) + "/tests/fonts.conf"});
  }

  // What a shell command writes on its standard output.
  static std::string output_of(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[512];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }
  // Output of an xdotool command on the test's display.
  std::string xdo(const std::string& args) {
    std::string out = output_of("DISPLAY=" + display + " xdotool " + args + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }
  // Visible windows whose name matches the pattern.
  std::vector<std::string> windows(const std::string& pattern) {
    std::vector<std::string> out;
    std::string list = xdo("search --onlyvisible --name '" + pattern + "'");
    size_t i = 0;
    while (i < list.size()) {
      size_t j = list.find('\n', i);
      if (j == std::string::npos) j = list.size();
      if (j > i) out.push_back(list.substr(i, j - i));
      i = j + 1;
    }
    return out;
  }
  std::optional<std::string> window_named(const std::string& pattern, std::chrono::milliseconds limit = 8s) {
    std::optional<std::string> found;
    wait_for(
        [&] {
          auto w = windows(pattern);
          if (!w.empty()) found = w.front();
          return found.has_value();
        },
        limit);
    if (!found) {
      std::string names;
      for (const std::string& w : windows(".*")) names += " [" + xdo("getwindowname " + w) + "]";
      ADD_FAILURE() << "no window named " << pattern << "; running " << app.running() << "; windows" << names;
    }
    return found;
  }
  // How far the content area (1280 × 860) sits below the window's top: the menu bar's height.
  // The window can be found at the content's height, before it grows by the bar (a slow build
  // maps it a moment earlier), so this waits a while for the taller window.
  int content_top(const std::string& win) {
    int h = 0;
    wait_for(
        [&] {
          int w = 0;
          const std::string geo = xdo("getwindowgeometry " + win);
          const size_t at = geo.find("Geometry: ");
          if (at != std::string::npos) std::sscanf(geo.c_str() + at + 10, "%dx%d", &w, &h);
          return h > 860;
        },
        3s);
    return std::max(0, h - 860);
  }
  void type(const std::string& win, const std::string& text) {
    xdo("windowfocus --sync " + win);
    std::this_thread::sleep_for(200ms);
    xdo("type --delay 15 '" + text + "'");
  }

  // One value of a query on the database (read-only), empty when there is none.
  std::string query(const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2((data + "/vornic.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        if (const unsigned char* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  }

  std::string root, data, display;
  Child xvfb, app;
};

}  // namespace e2e
