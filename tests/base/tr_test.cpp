// The interface language switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "base/tr.h"

using shell::is_vi;

// Once the first value is set it decides alone, and the locale counts only when it is nullopt.
// Case is ignored and longer forms such as "vietnamese" are accepted, but "v" is too short.
TEST(Lang, VornicLangWinsOverTheLocale) {
  struct Case {
    std::optional<std::string_view> lang, locale;
    bool vi;
  } cases[] = {
      {"VI", std::nullopt, true},           {"vi_VN", "en_US.UTF-8", true},      {"vietnamese", std::nullopt, true},
      {"en", "vi_VN.UTF-8", false},         {"", "vi_VN.UTF-8", false},  // set but empty still decides
      {"v", std::nullopt, false},           {std::nullopt, "vi-VN", true},       {std::nullopt, "vi_VN.UTF-8", true},
      {std::nullopt, "en_GB.UTF-8", false}, {std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_vi(c.lang, c.locale), c.vi)
        << (c.lang ? *c.lang : "(unset)") << " / " << (c.locale ? *c.locale : "(none)");
}

namespace {
// Sets environment variables for one test and puts them back afterwards.
class EnvScope {
 public:
  // A null value removes the variable. The old value is saved only on the first call for a name; a
  // second call, as for LANG below, would otherwise save the test's own value and restore that.
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // The text is copied before the variable changes, because setenv may invalidate the pointer
      // from getenv.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvScope() {
    for (auto& [k, v] : saved_) {
      if (v) ::setenv(k.c_str(), v->c_str(), 1);
      else ::unsetenv(k.c_str());
    }
  }

 private:
  // nullopt marks a variable that was not set, so that it is removed at the end instead of being
  // left empty.
  std::map<std::string, std::optional<std::string>> saved_;
};
}  // namespace

// All four variables are cleared first, so the environment of the test run cannot leak in. Each
// later step then sets one that outranks those before it, and the earlier ones stay set to prove
// it.
TEST(Lang, SystemLocaleFollowsTheUsualOrder) {
  EnvScope env;
  env.set("LANGUAGE", nullptr);
  env.set("LC_ALL", nullptr);
  env.set("LC_MESSAGES", nullptr);
  env.set("LANG", nullptr);
  EXPECT_EQ(shell::system_locale(), std::nullopt);
  env.set("LANG", "vi_VN.UTF-8");
  EXPECT_EQ(shell::system_locale(), "vi_VN.UTF-8");
  env.set("LC_MESSAGES", "en_US.UTF-8");
  EXPECT_EQ(shell::system_locale(), "en_US.UTF-8");
  // LANGUAGE holds a list separated by colons, of which the first entry is taken.
  env.set("LANGUAGE", "vi:en");
  EXPECT_EQ(shell::system_locale(), "vi");
  env.set("LC_ALL", "C");
  EXPECT_EQ(shell::system_locale(), "C") << "LANGUAGE does not apply to the C locale";
}

// The language is fixed at its first use in the process, so VORNIC_LANG must be set before
// anything asks for it. Restoring the variable afterwards does not undo that choice.
TEST(Lang, TrIsDecidedOnceFromVornicLang) {
  EnvScope env;
  env.set("VORNIC_LANG", "en");
  EXPECT_FALSE(shell::lang_vi());
  EXPECT_EQ(tr("Chưa mở mục nào", "Nothing open"), "Nothing open");
  // A later change of the variable does not switch the language mid-run.
  env.set("VORNIC_LANG", "vi");
  EXPECT_FALSE(shell::lang_vi());
  EXPECT_EQ(tr("Chưa mở mục nào", "Nothing open"), "Nothing open");
}
