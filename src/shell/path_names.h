#pragma once
// The names the transfer of files takes from a path: the file name, its stem and its extension.
#include <string>
#include <string_view>

namespace shell {

struct PathNames {
  std::string name;  // the last component
  std::string stem;  // the name without "." and extension; the whole name without an extension
  std::string ext;   // after the last ".", ASCII letters in lower case; empty when there is none
};

// A name without a dot, one whose only dot is its first character, and ".." have no extension.
// A part that is not valid UTF-8 is empty.
PathNames path_names(std::string_view path);

}  // namespace shell
