/*
 * Decides the interface language from the environment once and keeps the answer. lang_vi gathers
 * the inputs, asking system_locale only when the program's own variable gives nothing usable, and
 * is_vi judges them.
 */
#include "base/tr.h"

#include <cstdlib>
#include <mutex>

#include "base/text.h"

namespace shell {

namespace {
std::optional<std::string_view> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string_view(v);
}
std::optional<std::string_view> nonempty_env(const char* name) {
  auto v = env(name);
  if (!v || v->empty()) return std::nullopt;
  return v;
}
}  // namespace

bool is_vi(std::optional<std::string_view> lang, std::optional<std::string_view> locale) {
  // A `lang` that is set but empty still wins over the locale and gives false.
  std::optional<std::string_view> s = lang ? lang : locale;
  if (!s || s->size() < 2) return false;
  // Only the first two letters count, so "vi_VN.UTF-8" and "VI" both match.
  return ascii_lower((*s)[0]) == 'v' && ascii_lower((*s)[1]) == 'i';
}

std::optional<std::string> system_locale() {
  std::optional<std::string_view> loc = nonempty_env("LC_ALL");
  if (!loc) loc = nonempty_env("LC_MESSAGES");
  if (!loc) loc = nonempty_env("LANG");
  bool plain = !loc || *loc == "C" || *loc == "POSIX" || loc->starts_with("C.");
  if (!plain) {
    if (auto list = nonempty_env("LANGUAGE")) {
      // "vi:en" gives "vi"; a list that starts with ":" has an empty first entry and leaves the
      // choice to the locale.
      std::string_view first = list->substr(0, list->find(':'));
      if (!first.empty()) return std::string(first);
    }
  }
  if (!loc) return std::nullopt;
  return std::string(*loc);
}

bool lang_vi() {
  static std::once_flag once;
  static bool vi = false;
  // Threads that call at the same time wait here until the one decision is made.
  std::call_once(once, [] {
    std::optional<std::string_view> lang = env("VORNIC_LANG");
    if (lang && !utf8::valid(*lang)) lang.reset();
    std::optional<std::string> loc;
    if (!lang) loc = system_locale();
    vi = is_vi(lang, loc ? std::optional<std::string_view>(*loc) : std::nullopt);
  });
  return vi;
}

}  // namespace shell
