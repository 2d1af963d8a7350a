#pragma once
// Handing a link or one of our own files to the system's opener (xdg-open).
#include <functional>
#include <string>
#include <string_view>

namespace platform {
class Launcher;
struct Ended;
}  // namespace platform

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
// without waiting. Returns whether it was started; a refused text starts nothing and reports nothing. With `ended`,
// the opener is watched on the main loop and `ended` runs there with how it ended (or why it could not start).
bool open_url(platform::Launcher& launcher, std::string_view text,
              std::function<void(const platform::Ended&)> ended = {});

// The same through the program's launcher (the process launcher unless one was installed).
bool open_url(std::string_view text, std::function<void(const platform::Ended&)> ended = {});

// How an opener's failure reads after a notice's heading: the system's reason it could not start,
// its exit status, or the signal that ended it.
std::string opener_failure(const platform::Ended& e);

// Installs the launcher `open_url(text)` uses (tests install a fake); null restores the real one.
void set_url_launcher(platform::Launcher* launcher);

}  // namespace shell
