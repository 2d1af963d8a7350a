/*
 * Sorts files by extension, MIME type and leading bytes, and turns names, ids and sizes into text
 * for disk or display. The extension is asked first and the MIME type settles what it leaves open;
 * runs_code also looks at the content, since a name can say nothing about it. The functions keep
 * no state, and their tables are constants searched from front to back. Views returned for MIME
 * types and colours point at literals, so they outlive the arguments.
 */
#include "views/file/file_kinds.h"

#include <array>
#include <cstdio>
#include <utility>

#include "doc-core/utf8.h"
#include "views/code/columns.h"

namespace views::file {
namespace {

// The array size has to match the number of rows. A larger one still compiles but leaves empty
// pairs at the end, and an empty extension would match those and get an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 50> kMime = {{
    {"md", "text/markdown"},
    {"markdown", "text/markdown"},
    {"txt", "text/plain"},
    {"log", "text/plain"},
    {"csv", "text/csv"},
    {"tsv", "text/tab-separated-values"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"cjs", "text/javascript"},
    {"ts", "text/typescript"},
    {"tsx", "text/typescript"},
    {"css", "text/css"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"json", "application/json"},
    {"xml", "application/xml"},
    {"yml", "application/yaml"},
    {"yaml", "application/yaml"},
    {"pdf", "application/pdf"},
    {"epub", "application/epub+zip"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"bmp", "image/bmp"},
    {"webp", "image/webp"},
    {"heic", "image/heic"},
    {"avif", "image/avif"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"zip", "application/zip"},
    {"gz", "application/gzip"},
    {"tar", "application/x-tar"},
    {"7z", "application/x-7z-compressed"},
    {"rar", "application/vnd.rar"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"m4a", "audio/mp4"},
    {"ogg", "audio/ogg"},
    {"flac", "audio/flac"},
    {"mp4", "video/mp4"},
    {"mov", "video/quicktime"},
    {"mkv", "video/x-matroska"},
    {"webm", "video/webm"},
}};

template <size_t N>
bool one_of(std::string_view s, const std::array<std::string_view, N>& set) {
  for (std::string_view x : set)
    if (s == x) return true;
  return false;
}

constexpr std::array<std::string_view, 6> kImageExt = {"png", "jpg", "gif", "bmp", "jpeg", "webp"};
// "svg" stands here and not among the images, so a drawing is shown as its source text.
constexpr std::array<std::string_view, 26> kTextExt = {
    "md",  "js",  "ts",  "rs",  "py",  "sh",  "txt", "csv", "tsv",  "mjs",  "cjs",  "tsx",  "jsx",
    "css", "htm", "xml", "log", "svg", "yml", "ini", "sql", "json", "html", "yaml", "toml", "markdown"};
// Extensions of files that the default program runs or installs rather than shows.
constexpr std::array<std::string_view, 31> kCodeExt = {
    "sh",  "bash", "zsh", "csh", "ksh",      "fish",    "py",  "pyw", "pl",  "rb",  "php",
    "js",  "mjs",  "cjs", "jar", "exe",      "msi",     "bat", "cmd", "com", "ps1", "vbs",
    "deb", "rpm",  "run", "bin", "appimage", "desktop", "apk", "elf", "out"};

// substr stops at the end of s, so a text shorter than the prefix compares unequal instead of
// being read past its end.
constexpr bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::string_view mime_of(std::string_view name) {
  const std::string ext = code::ext_of(name);
  for (const auto& [e, m] : kMime)
    if (e == ext) return m;
  return "application/octet-stream";
}

// Replaces first, then trims, then drops leading dots: "..a/b?.txt" becomes "..a_b_.txt" and then
// "a_b_.txt". Trimming before the dots lets " .profile" come out as "profile". A name of dots
// alone ends up empty and becomes "file".
std::string safe_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    // The call moves i past the character it reads; the loop has no other step.
    const char32_t c = utf8::next(name, i);
    const bool bad = c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\' ||
                     c == '|' || c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
    if (bad) out += '_';
    else utf8::append(out, c);  // a malformed byte reads as the replacement character
  }
  std::string_view t = utf8::trim(out);
  while (!t.empty() && t.front() == '.') t.remove_prefix(1);
  // t is a view into the local string, so the result has to be a copy.
  return t.empty() ? std::string("file") : std::string(t);
}

// Units are powers of 1024 and are picked from the exact byte count, before rounding: 1023 stays
// in bytes, 1536 gives "1.5 KB" and 1048576 gives "1 MB".
std::string size_label(uint64_t n, bool vi) {
  if (n < 1024) return std::to_string(n) + " B";
  const double k = 1024.0;
  double v = static_cast<double>(n) / k;
  const char* unit = "KB";
  if (n >= 1024ull * 1024 * 1024) {
    v = static_cast<double>(n) / k / k / k;
    unit = "GB";
  } else if (n >= 1024ull * 1024) {
    v = static_cast<double>(n) / k / k;
    unit = "MB";
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string num = buf;
  // Drops a zero decimal, so 2048 reads "2 KB" and not "2.0 KB". This has to come before the comma
  // is put in, because the test looks for a dot.
  if (num.size() > 2 && num.compare(num.size() - 2, 2, ".0") == 0) num.resize(num.size() - 2);
  if (vi)
    for (char& c : num)
      if (c == '.') c = ',';
  return num + " " + unit;
}

// The extension wins over the MIME type, which counts just when neither list has the extension:
// "a.svg" is Text even as image/svg+xml. With an unlisted extension, svg, heic and avif image
// types fall through to Other. Missing is not returned here; the caller has to settle that.
BodyKind body_kind(std::string_view name, std::string_view mime) {
  const std::string ext = code::ext_of(name);
  if (one_of(ext, kImageExt)) return BodyKind::Image;
  if (one_of(ext, kTextExt)) return BodyKind::Text;
  if (starts(mime, "text/") || mime == "application/xml" || mime == "application/json") return BodyKind::Text;
  if (starts(mime, "image/") && mime.find("svg") == std::string_view::npos &&
      mime.find("heic") == std::string_view::npos && mime.find("avif") == std::string_view::npos)
    return BodyKind::Image;
  return BodyKind::Other;
}

// Document and archive extensions are tested before the MIME type, so "a.zip" sent as video/mp4
// still gets the archive colour. A missing file gets an empty string, which the caller must handle
// as no colour.
std::string_view kind_colour(bool missing, std::string_view name, std::string_view mime) {
  if (missing) return "";
  const std::string ext = code::ext_of(name);
  if (ext == "pdf") return "#e5484d";
  if (ext == "doc" || ext == "docx") return "#2b6cde";
  if (ext == "xls" || ext == "xlsx" || ext == "csv") return "#1f9d55";
  if (ext == "ppt" || ext == "pptx" || ext == "key") return "#e3702b";
  if (ext == "zip" || ext == "tar" || ext == "rar" || ext == "gz" || ext == "7z") return "#8a6d3b";
  if (starts(mime, "video/")) return "#8e4ec6";
  if (starts(mime, "audio/")) return "#d6409f";
  return "#6b7280";
}

namespace {

// The name as the system reads it: trailing dots and blanks do not count ("a.desktop. " is a
// desktop entry to a file manager, and to another desktop's).
std::string_view name_as_read(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  // The result is a view into the argument: "a.desktop. " gives "a.desktop", and a name of dots
  // and blanks gives an empty view.
  return name;
}

// Whether the bytes are a desktop entry: its group header, after a byte-order mark and any blank
// or comment lines.
bool desktop_entry(std::string_view data) {
  // The mark would otherwise stick to the first line and keep it from matching the header.
  if (starts(data, "\xEF\xBB\xBF")) data.remove_prefix(3);
  // Bounds the scan for large files; a header has to lie within these first 4096 bytes.
  data = data.substr(0, 4096);
  while (!data.empty()) {
    size_t end = data.find('\n');
    std::string_view line = data.substr(0, end);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (line == "[Desktop Entry]") return true;
    // The first line that is neither blank nor a comment decides: "# note" is passed over, while
    // "Name=x" ahead of the header ends the search with false.
    if (!line.empty() && line.front() != '#') return false;
    // The last line has no newline. Without this exit, end + 1 would wrap round to 0, nothing
    // would be removed and the loop would not end.
    if (end == std::string_view::npos) break;
    data.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

// One match by name, leading bytes or MIME type is enough: "notes.txt" that starts with "#!"
// counts as code, and so does "a.sh" with empty data. The ELF mark is written as two literals
// because the hex escape would otherwise take the E as a further digit.
bool runs_code(std::string_view name, std::string_view mime, std::string_view data) {
  if (one_of(code::ext_of(name_as_read(name)), kCodeExt)) return true;
  // Programs and scripts by their first bytes, whatever they are called: ELF, a script's "#!",
  // a desktop entry, a Windows program.
  if (starts(data,
             "\x7F"
             "ELF") ||
      starts(data, "#!") || starts(data, "MZ") || desktop_entry(data))
    return true;
  return mime == "application/x-executable" || mime == "application/x-sharedlib" ||
         mime == "application/x-msdownload" || mime == "application/x-sh" ||
         mime == "application/vnd.microsoft.portable-executable" || mime == "application/java-archive" ||
         mime == "application/x-desktop" || mime == "application/vnd.debian.binary-package" ||
         mime == "application/x-rpm";
}

// Other characters are dropped, not replaced: "a/b-1" becomes "ab-1". No dot or separator
// survives, so the result is a single path component. The explicit ranges do not depend on the
// locale and leave out the bytes of non-ASCII letters.
std::string folder_of(std::string_view id) {
  std::string out;
  for (char c : id)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') out += c;
  return out.empty() ? std::string("x") : out;
}

}  // namespace views::file
