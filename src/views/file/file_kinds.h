#pragma once
// What an uploaded file is: its MIME type by name, the body the file page shows for it, a name
// that is safe on disk, its size as people read it, and whether opening it runs code.
#include <cstdint>
#include <string>
#include <string_view>

namespace views::file {

// The MIME type of a file name by its extension; "application/octet-stream" when unknown.
std::string_view mime_of(std::string_view name);

// A name usable as one file name on disk: reserved and control characters become "_", white
// space is trimmed, leading dots dropped; "file" when nothing remains.
std::string safe_name(std::string_view name);

// "1023 B", "1.5 KB", "2 KB", "1 MB" … with a decimal comma in Vietnamese.
std::string size_label(uint64_t bytes, bool vi);

enum class BodyKind : uint8_t { Missing, Image, Text, Other };

// The body for a file with this name and MIME type (the blob exists).
BodyKind body_kind(std::string_view name, std::string_view mime);

// The colour of the file card's icon.
std::string_view kind_colour(bool missing, std::string_view name, std::string_view mime);

// True for files whose opening with the default program runs code: programs, launchers,
// scripts, installers and packages of programs, known by the name (trailing dots and blanks
// left out), by the MIME type or by the first bytes of `data`.
bool runs_code(std::string_view name, std::string_view mime, std::string_view data);

// The folder name for an item's copies: ASCII letters, digits, "_" and "-" of the id, else "x".
std::string folder_of(std::string_view item_id);

}  // namespace views::file
