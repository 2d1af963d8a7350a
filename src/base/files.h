#pragma once
// Reading outside files, and the program's own private folder for files it hands to other
// programs (previews, copies of uploaded files).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The bytes of a regular file of at most `limit` bytes. Symbolic links are followed, devices,
// pipes and folders are refused. On failure `error` (when given) gets the reason.
std::optional<std::vector<uint8_t>> read_regular_file(const std::filesystem::path& path, uint64_t limit,
                                                      std::string* error = nullptr);

// The per-user folder for our own temporary files: "vornic-<uid>" in TMPDIR (or /tmp), created
// with mode 0700. None when it cannot be made, is a symbolic link, is not ours or is open to others.
std::optional<std::filesystem::path> private_dir();

// Writes `bytes` to `name` inside `sub` of the private folder (`sub` of ASCII letters, digits, ".",
// "_" and "-"; `name` one path component without control characters, not starting with "."), through a temporary file
// renamed into place, so a reader never sees half a file and a planted symbolic link is replaced, not followed. Returns
// the absolute path.
std::optional<std::filesystem::path> write_private_file(std::string_view sub, std::string_view name,
                                                        std::span<const uint8_t> bytes, std::string* error = nullptr);

// Writes `bytes` to `path` through a temporary file beside it that is renamed over it, so a failed
// write leaves an existing file whole and a reader never sees half a file.
bool write_file_replacing(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                          std::string* error = nullptr);

// True when `path` names an existing file or folder inside the private folder (after resolving
// symbolic links).
bool is_private_path(const std::filesystem::path& path);

}  // namespace shell
