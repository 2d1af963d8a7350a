/*
 * Decides which links and paths may leave the program and hands the accepted ones to `xdg-open`.
 * Both forms of `open_url` end in the one that takes a launcher, which asks `url_allowed` before
 * anything else; a mailto address then has its query cut down by `mail_fields_only`. The only
 * shared state is the installed launcher pointer, read anew by each call that names no launcher.
 */
#include "shell/open_url.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "base/files.h"
#include "base/text.h"
#include "base/tr.h"
#include "platform/launcher.h"

namespace shell {

namespace {

// Only `s` is lowered, so `prefix` must be given in lower case.
bool starts_ci(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (ascii_lower(s[i]) != prefix[i]) return false;
  return true;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a file:// URL on this machine, percent escapes decoded; none when malformed.
std::optional<std::string> file_url_path(std::string_view url) {
  // The caller has already matched these seven bytes; `substr` throws on a shorter text.
  std::string_view rest = url.substr(7);  // after "file://"
  // Takes off nine characters and keeps the slash: "localhost/a" becomes "/a". Any other host
  // fails the next test.
  if (starts_ci(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '?' || rest[i] == '#') return std::nullopt;
    if (rest[i] != '%') {
      out.push_back(rest[i]);
      continue;
    }
    // Two digits must follow: "%41" gives 4 * 16 + 1 = 65, "A", while a closing "%4" makes the
    // whole URL malformed.
    if (i + 2 >= rest.size()) return std::nullopt;
    int h = hex(rest[i + 1]), l = hex(rest[i + 2]);
    if (h < 0 || l < 0) return std::nullopt;
    char c = static_cast<char>(h * 16 + l);
    if (c == '\0') return std::nullopt;
    out.push_back(c);
    i += 2;
  }
  return out;
}

// Not owned: an installed launcher must outlive its use here.
std::atomic<platform::Launcher*> installed{nullptr};

}  // namespace

bool url_allowed(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text) {
    // Where `char` is signed, UTF-8 bytes would be negative and fall under 32.
    auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) return false;
  }
  if (strip_controls(text).size() != text.size()) return false;  // C1 controls
  if (starts_ci(text, "http://") || starts_ci(text, "https://")) return true;
  if (starts_ci(text, "mailto:")) return text.size() > 7;
  if (starts_ci(text, "file://")) {
    // The folder test gets the decoded path, so "%2e%2e" reaches it as "..".
    auto p = file_url_path(text);
    return p && is_private_path(*p);
  }
  if (text[0] == '/') return is_private_path(std::string(text));
  return false;
}

std::string mail_fields_only(std::string_view mailto) {
  std::string_view rest = mailto;
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  size_t q = rest.find('?');
  std::string out(rest.substr(0, q));
  if (q == std::string_view::npos) return out;
  std::string_view query = rest.substr(q + 1);
  // Stays "?" until a field is kept, so "mailto:x?attach=1&cc=y" becomes "mailto:x?cc=y".
  char sep = '?';
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view field = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    std::string name(field.substr(0, field.find('=')));
    for (char& c : name) c = ascii_lower(c);
    // Names are compared undecoded, so one written with percent escapes is dropped.
    if (name != "to" && name != "cc" && name != "bcc" && name != "subject" && name != "body") continue;
    out += sep;
    out += field;
    sep = '&';
  }
  return out;
}

bool open_url(platform::Launcher& launcher, std::string_view text, std::function<void(const platform::Ended&)> ended) {
  if (!url_allowed(text)) return false;
  if (starts_ci(text, "mailto:")) return launcher.launch({"xdg-open", mail_fields_only(text)}, std::move(ended));
  return launcher.launch({"xdg-open", std::string(text)}, std::move(ended));
}

bool open_url(std::string_view text, std::function<void(const platform::Ended&)> ended) {
  if (platform::Launcher* l = installed.load()) return open_url(*l, text, std::move(ended));
  // Built by the first call that finds nothing installed, then kept for later ones.
  static const std::unique_ptr<platform::Launcher> real = platform::process_launcher();
  return open_url(*real, text, std::move(ended));
}

std::string opener_failure(const platform::Ended& e) {
  if (!e.error.empty()) return e.error;
  if (e.signal != 0) return std::string(tr("bị dừng bởi tín hiệu ", "ended by signal ")) + std::to_string(e.signal);
  return std::string(tr("mã thoát ", "exit status ")) + std::to_string(e.code);
}

void set_url_launcher(platform::Launcher* launcher) { installed.store(launcher); }

}  // namespace shell
