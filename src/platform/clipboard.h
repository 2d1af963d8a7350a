#pragma once
// The system clipboard: plain text and HTML.
#include <optional>
#include <string>

namespace platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The plain text on the clipboard; none when there is none or it cannot be read.
  virtual std::optional<std::string> text() = 0;
  // The HTML on the clipboard (UTF-8); none when there is none.
  virtual std::optional<std::string> html() = 0;
  // Replaces the clipboard's contents with the given representations; with neither, clears it.
  // False when the system did not take them (a cut must then keep its content).
  virtual bool set(std::optional<std::string> html, std::optional<std::string> text) = 0;
};

}  // namespace platform
