#pragma once
// The interface language: Vietnamese or English, decided once per run.
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// True when the interface is Vietnamese. Decided on the first call, from "VORNIC_LANG" when it
// is set to valid UTF-8 (even empty), else from the system locale; English without either.
bool lang_vi();

// The decision itself: `lang` is VORNIC_LANG (none when unset or not valid UTF-8), `locale` the
// system's preferred locale (none when there is none).
bool is_vi(std::optional<std::string_view> lang, std::optional<std::string_view> locale);

// The system's preferred locale from the environment: the first entry of LANGUAGE (unless the
// locale is C/POSIX), else LC_ALL, LC_MESSAGES, LANG; none when all are unset or empty.
std::optional<std::string> system_locale();

// The text of the interface language.
inline std::string_view tr(std::string_view vi, std::string_view en) { return lang_vi() ? vi : en; }

}  // namespace shell

using shell::tr;
