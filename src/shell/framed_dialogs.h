#pragma once
// The platform's dialogs with a step before each: the shell presents a fresh frame there, so that
// what the last action closed (an overlay, a menu) is not left painted behind the modal dialog,
// whose nested loop shows the window as it was last presented.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

namespace shell {

class FramedDialogs final : public platform::Dialogs {
 public:
  FramedDialogs(platform::Dialogs& inner, std::function<void()> before) : inner_(inner), before_(std::move(before)) {}

  void message(platform::MessageLevel level, const std::string& title, const std::string& text,
               const std::string& button) override {
    before_();
    inner_.message(level, title, text, button);
  }
  bool confirm(const std::string& title, const std::string& text, const std::string& yes,
               const std::string& no) override {
    before_();
    return inner_.confirm(title, text, yes, no);
  }
  std::optional<std::string> open_file(const std::string& title,
                                       const std::vector<platform::FileFilter>& filters) override {
    before_();
    return inner_.open_file(title, filters);
  }
  std::vector<std::string> open_files(const std::string& title,
                                      const std::vector<platform::FileFilter>& filters) override {
    before_();
    return inner_.open_files(title, filters);
  }
  std::optional<std::string> save_file(const std::string& title, const std::string& name,
                                       const std::vector<platform::FileFilter>& filters) override {
    before_();
    return inner_.save_file(title, name, filters);
  }

 private:
  platform::Dialogs& inner_;
  std::function<void()> before_;
};

}  // namespace shell
