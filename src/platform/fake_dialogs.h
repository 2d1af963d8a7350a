#pragma once
// Dialogs for tests: each call is recorded and answered from a queue the test fills.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace platform {

class FakeDialogs final : public Dialogs {
 public:
  struct Call {
    std::string kind;  // "message", "confirm", "open_file", "open_files", "save_file"
    std::string title, text;
    std::vector<std::string> buttons;  // message: {button}; confirm: {yes, no}
    std::string name;                  // save_file's proposed name
    std::vector<FileFilter> filters;
    MessageLevel level = MessageLevel::Info;
  };
  std::vector<Call> calls;
  std::deque<bool> confirm_answers;                     // empty: No
  std::deque<std::optional<std::string>> path_answers;  // open_file, save_file; empty: cancel
  std::deque<std::vector<std::string>> paths_answers;   // open_files; empty: cancel
  // Runs as each dialog is shown, after it is recorded.
  std::function<void(const Call&)> on_show;

  void message(MessageLevel level, const std::string& title, const std::string& text,
               const std::string& button) override {
    calls.push_back({"message", title, text, {button}, {}, {}, level});
    shown();
  }
  bool confirm(const std::string& title, const std::string& text, const std::string& yes,
               const std::string& no) override {
    calls.push_back({"confirm", title, text, {yes, no}, {}, {}, MessageLevel::Info});
    shown();
    return pop(confirm_answers, false);
  }
  std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters) override {
    calls.push_back({"open_file", title, {}, {}, {}, filters, MessageLevel::Info});
    shown();
    return pop(path_answers, std::optional<std::string>{});
  }
  std::vector<std::string> open_files(const std::string& title, const std::vector<FileFilter>& filters) override {
    calls.push_back({"open_files", title, {}, {}, {}, filters, MessageLevel::Info});
    shown();
    return pop(paths_answers, std::vector<std::string>{});
  }
  std::optional<std::string> save_file(const std::string& title, const std::string& name,
                                       const std::vector<FileFilter>& filters) override {
    calls.push_back({"save_file", title, {}, {}, name, filters, MessageLevel::Info});
    shown();
    return pop(path_answers, std::optional<std::string>{});
  }

 private:
  void shown() {
    if (on_show) on_show(calls.back());
  }
  template <class T>
  static T pop(std::deque<T>& q, T fallback) {
    if (q.empty()) return fallback;
    T v = std::move(q.front());
    q.pop_front();
    return v;
  }
};

}  // namespace platform
