// The real program under the test display: a window whose title names the program (alone, or
// after the open item) appears, and the program ends with status 0 on Ctrl+Q and when its window
// goes away.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

class Smoke : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no display";
    if (run("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is missing";
    binary_ = fs::path(VORNIC_BINARY_DIR) / "vornic";
    ASSERT_TRUE(fs::exists(binary_)) << binary_;
    data_ = fs::temp_directory_path() / ("vornic-smoke-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    fs::create_directories(data_);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!data_.empty()) fs::remove_all(data_);
  }

  void start() {
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setenv("VORNIC_DATA", data_.c_str(), 1);
      ::execl(binary_.c_str(), binary_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  // Starts the program and waits for its window. The shared test display now and then refuses a
  // connection under load; a program that could not connect is started again.
  std::string start_with_window() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      start();
      std::string win = wait_window();
      if (!win.empty() || pid_ > 0) return win;
    }
    return {};
  }

  // The visible window of our child whose title names the program: "Vornic", or the open item
  // (on a first start the welcome page) followed by its status.
  std::string wait_window() {
    std::string cmd =
        "xdotool search --all --onlyvisible --pid " + std::to_string(pid_) + " --name 'Vornic' 2>/dev/null";
    for (int i = 0; i < 200; ++i) {
      std::string out = run(cmd);
      if (!out.empty()) return out.substr(0, out.find('\n'));
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return {};
      }
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }

  // The exit status, or -1 when the program did not end in time.
  int wait_exit(std::chrono::milliseconds limit = 10s) {
    for (auto waited = 0ms; waited < limit; waited += 50ms) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }

  fs::path binary_, data_;
  pid_t pid_ = -1;
};

}  // namespace

TEST_F(Smoke, QuitsWithCtrlQ) {
  std::string win = start_with_window();
  ASSERT_FALSE(win.empty()) << "no window titled Vornic";
  // Keys go to the focused window as real input; other windows on the test display may take the
  // focus meanwhile, so focus and press again until the program ends.
  int status = -1;
  for (int attempt = 0; attempt < 10 && status < 0; ++attempt) {
    run("xdotool windowfocus --sync " + win + " key --window " + win + " ctrl+q 2>/dev/null");
    status = wait_exit(1s);
  }
  EXPECT_EQ(status, 0);
}

// What a window manager sends when the user closes the window: a WM_DELETE_WINDOW message.
// Sent through libX11 from Python, as no window manager runs on the test display.
const char* kSendDelete = R"(
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(2)
w = int(sys.argv[1])
e = XEvent()
e.xclient.type = 33  # ClientMessage
e.xclient.window = w
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, w, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
)";

TEST_F(Smoke, QuitsWhenTheWindowIsClosed) {
  if (run("command -v python3").empty()) GTEST_SKIP() << "python3 is missing";
  fs::path script = data_ / "send_delete.py";
  {
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(kSendDelete, f);
    std::fclose(f);
  }
  std::string win = start_with_window();
  ASSERT_FALSE(win.empty()) << "no window titled Vornic";
  int status = -1;
  for (int attempt = 0; attempt < 5 && status < 0; ++attempt) {
    run("python3 " + script.string() + " " + win);
    status = wait_exit(2s);
  }
  EXPECT_EQ(status, 0);
}
