// Image sources: classification, percent escapes, data URL bytes and cache keys.
#include <gtest/gtest.h>

#include <cstdlib>

#include "md/md_hash.h"
#include "md/md_image_src.h"

namespace {

namespace media = md::media;
using media::Data;
using media::Path;
using media::Remote;
using media::Src;

// Sets or clears environment variables for one test and restores them afterwards.
class EnvGuard {
 public:
  explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
    for (auto& n : names_) {
      // The value is copied at once, because the pointer from getenv may no longer hold after
      // setenv changes the environment.
      const char* v = std::getenv(n.c_str());
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~EnvGuard() {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (saved_[i]) setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
      else unsetenv(names_[i].c_str());
    }
  }

 private:
  std::vector<std::string> names_;
  // Runs parallel to names_; nullopt marks a variable that was not set, which is different from an
  // empty one and is unset again at the end.
  std::vector<std::optional<std::string>> saved_;
};

TEST(MdImageSrc, Classify) {
  // The guard has to come before the first setenv, or it would save the test's own value.
  EnvGuard env({"HOME", "USERPROFILE"});
  setenv("HOME", "/Users/a", 1);
  // A drive path needs a letter, a colon and a slash or backslash, so "c:x.png" and "1:/x.png" are
  // remote. A leading slash means a local path, except in "//cdn/x.png" and "/f/abc". File URLs
  // are percent-decoded and lose the slash before a drive letter. In "~//etc/x.png" the part after
  // "~/" is itself absolute and replaces the home directory.
  const std::vector<std::pair<std::string, Src>> cases = {
      {"/Users/a/b.png", Path{"/Users/a/b.png"}},
      {"//cdn/x.png", Remote{}},
      {"/f/abc", Remote{}},
      {"/", Path{"/"}},
      {"x", Remote{}},
      {"", Remote{}},
      {"C:\\x.png", Path{"C:\\x.png"}},
      {"c:/x.png", Path{"c:/x.png"}},
      {"c:x.png", Remote{}},
      {"1:/x.png", Remote{}},
      {"x.png", Remote{}},
      {"https://example.com/a.png", Remote{}},
      {"file:///tmp/a%20b.png", Path{"/tmp/a b.png"}},
      {"file://localhost/tmp/a.png", Path{"/tmp/a.png"}},
      {"file:///C:/x.png", Path{"C:/x.png"}},
      {"file:///tmp/%FF.png", Path{"/tmp/\xEF\xBF\xBD.png"}},
      {"data:", Data{"data:"}},
      {"data:image/png;base64,AAAA", Data{"data:image/png;base64,AAAA"}},
      {"~/pics/a.png", Path{"/Users/a/pics/a.png"}},
      {"~//etc/x.png", Path{"/etc/x.png"}},
  };
  for (const auto& [s, want] : cases) {
    SCOPED_TRACE(s);
    EXPECT_EQ(media::classify(s), want);
  }
  // A home directory that already ends in a slash must not give a double one.
  setenv("HOME", "/Users/a/", 1);
  EXPECT_EQ(media::classify("~/a.png"), Src(Path{"/Users/a/a.png"}));
  // USERPROFILE steps in once HOME is gone; with neither set, "~" cannot be resolved and the
  // source counts as remote.
  unsetenv("HOME");
  setenv("USERPROFILE", "/home/u", 1);
  EXPECT_EQ(media::classify("~/a.png"), Src(Path{"/home/u/a.png"}));
  unsetenv("USERPROFILE");
  EXPECT_EQ(media::classify("~/pics/a.png"), Src(Remote{}));
}

TEST(MdImageSrc, PercentDecoding) {
  EXPECT_EQ(media::pct_decode("a%20b+c"), "a b+c");
  EXPECT_EQ(media::pct_decode("%41%4a%4A"), "AJJ");
  // A percent sign without two hex digits after it stays as plain text.
  EXPECT_EQ(media::pct_decode("100%"), "100%");
  EXPECT_EQ(media::pct_decode("%4"), "%4");
  EXPECT_EQ(media::pct_decode("%zz%2"), "%zz%2");
  EXPECT_EQ(media::pct_decode("%C3%A9"), "\xC3\xA9");
  // Invalid UTF-8 becomes U+FFFD, one per maximal ill-formed piece.
  EXPECT_EQ(media::pct_decode("a%FFb"),
            "a\xEF\xBF\xBD"
            "b");
  // E2 82 is the valid start of a three-byte character and counts as one piece. C0 can start no
  // character and A0 may not follow ED, so in the next two cases each byte is replaced separately.
  EXPECT_EQ(media::pct_decode("%E2%82"), "\xEF\xBF\xBD");
  EXPECT_EQ(media::pct_decode("%C0%80"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(media::pct_decode("%ED%A0%80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // The byte variant repairs nothing. The length 4 is given because the expected string goes on
  // after a zero byte.
  EXPECT_EQ(media::pct_decode_bytes("a%FF%00b"), std::string("a\xFF\0b", 4));
}

TEST(MdImageSrc, DataBytes) {
  EXPECT_EQ(media::data_bytes("data:;base64,SGVsbG8="), "Hello");
  EXPECT_EQ(media::data_bytes("data:text/plain;base64,SGVs\nbG8=\r\n"), "Hello");
  // Spaces are skipped and the padding may be missing.
  EXPECT_EQ(media::data_bytes("data:x;base64, S G V s b G 8"), "Hello");
  // What follows the padding is ignored, but the same stray character before it makes the data
  // invalid.
  EXPECT_EQ(media::data_bytes("data:x;base64,SGVsbG8=*ignored"), "Hello");
  EXPECT_EQ(media::data_bytes("data:x;base64,SGV*sbG8="), std::nullopt);
  // Standard and URL-safe alphabets alike.
  EXPECT_EQ(media::data_bytes("data:x;base64,+/8="), std::string("\xFB\xFF"));
  EXPECT_EQ(media::data_bytes("data:x;base64,-_8="), std::string("\xFB\xFF"));
  // Leftover bits of an incomplete group are dropped.
  EXPECT_EQ(media::data_bytes("data:x;base64,QQ"), "A");
  // One digit carries six bits, too few for a byte, so the result is empty yet still valid.
  EXPECT_EQ(media::data_bytes("data:x;base64,Q"), "");
  EXPECT_EQ(media::data_bytes("data:;base64"), std::nullopt);  // no comma
  EXPECT_EQ(media::data_bytes("data:,a%20b"), "a b");
  EXPECT_EQ(media::data_bytes("data:base64,SGVsbG8="), "SGVsbG8=");  // header too short for ";base64"
  // Percent-encoded binary keeps its raw bytes.
  EXPECT_EQ(media::data_bytes("data:image/png,%89PNG%0D%0A%1A%0A%00"), std::string("\x89PNG\r\n\x1A\n\0", 9));
  EXPECT_EQ(media::data_bytes("dat"), std::nullopt);
  EXPECT_EQ(media::data_bytes("https://x,y"), std::nullopt);
}

TEST(MdImageSrc, KeyIsTheDigestOfTheText) {
  EXPECT_EQ(media::key("a.png"), md::Digest().text("a.png").finish());
  // The digest of a text covers its bytes and then one FF byte, which never occurs in UTF-8 and so
  // marks the end.
  std::string bytes = "a.png";
  bytes += '\xFF';
  EXPECT_EQ(media::key("a.png"), md::siphash13(bytes.data(), bytes.size()));
  EXPECT_NE(media::key("a.png"), media::key("b.png"));
}

}  // namespace
