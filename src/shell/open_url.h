#pragma once
// Handing a link or one of our own files to the system's opener (xdg-open).
#include <string>
#include <string_view>

namespace platform {
class Launcher;
}

namespace shell {

// Whether `text` may be handed to the system: an http, https or mailto address (scheme in any
// case), or an absolute path or file:// URL of a file inside our private folder. Addresses with
// control characters are refused.
bool url_allowed(std::string_view text);

// A mailto address with only the query fields a mail program should take from a link: to, cc,
// bcc, subject and body (names in any case), in their order; others ("attach=" and the like) and
// a fragment are dropped, and the "?" too when no field is left.
std::string mail_fields_only(std::string_view mailto);

// Starts "xdg-open" with `text` as its one argument (a mailto address after `mail_fields_only`), without a shell and
// without waiting. Refused texts and a failure to start are ignored. Returns whether it was started.
bool open_url(platform::Launcher& launcher, std::string_view text);

// The same through the program's launcher (the process launcher unless one was installed).
bool open_url(std::string_view text);

// Installs the launcher `open_url(text)` uses (tests install a fake); null restores the real one.
void set_url_launcher(platform::Launcher* launcher);

}  // namespace shell
