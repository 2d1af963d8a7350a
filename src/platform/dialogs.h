#pragma once
// Native dialogs. Each runs modally and returns the user's answer; while one is open the loop
// delivers no input and runs no idle step.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class MessageLevel : uint8_t { Info, Warning, Error };

// A named filter of an open or save dialog; an extension "*" matches every file.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "png", "jpg"
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message with one button.
  virtual void message(MessageLevel level, const std::string& title, const std::string& text,
                       const std::string& button) = 0;
  // A question with two buttons; true when the user picks `yes`.
  virtual bool confirm(const std::string& title, const std::string& text, const std::string& yes,
                       const std::string& no) = 0;
  // One existing file; none when cancelled. An empty title leaves the system's own.
  virtual std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters) = 0;
  // Several existing files in the order the dialog gives them; empty when cancelled.
  virtual std::vector<std::string> open_files(const std::string& title, const std::vector<FileFilter>& filters) = 0;
  // A path to write to, proposing `name`; none when cancelled.
  virtual std::optional<std::string> save_file(const std::string& title, const std::string& name,
                                               const std::vector<FileFilter>& filters) = 0;
};

}  // namespace platform
