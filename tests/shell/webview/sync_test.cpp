// The preview web view's bringing in line with what the shell wants, on a fake web view, and the
// shell's use of it for an open HTML page.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fake_clock.h"
#include "platform/fake_loop.h"
#include "platform/fake_webview_host.h"
#include "shell/app.h"
#include "shell/sidebar.h"
#include "shell/webview_sync.h"
#include "tests/support/app_probe.h"

namespace {

using platform::FakeWebViewHost;
using platform::WebBounds;
using webview::Wanted;

// A factory that makes fake web views (or fails while `fail` is set) and remembers the last one.
struct Factory {
  // Not owned: the view belongs to whoever received it from make(), and the pointer is good only
  // while that owner keeps it.
  FakeWebViewHost* made = nullptr;
  // A copy of what the last successful creation was given, including the failed callback, which a
  // test can call as the engine would.
  platform::WebInit init;
  // Counts failed attempts too, as it goes up before fail is looked at.
  int calls = 0;
  bool fail = false;
  // The returned function captures this, so the Factory must stay in place for as long as the
  // function is used.
  webview::Make make() {
    return [this](const platform::WebInit& i, std::string& error) -> std::unique_ptr<platform::WebViewHost> {
      ++calls;
      if (fail) {
        error = "no engine";
        return nullptr;
      }
      init = i;
      auto v = std::make_unique<FakeWebViewHost>();
      // A new view counts as shown from the start, so the tests can expect no show call after a
      // creation.
      v->visible = true;
      made = v.get();
      return v;
    };
  }
};

// Holds what has to last from one webview::sync call to the next; calling the object runs one sync
// with the given wish. The host stays empty until a creation succeeds.
struct Sync {
  std::optional<webview::WebHost> host;
  Factory factory;
  std::string text = "<p>one</p>";
  // How often sync requested the page text, which shows whether it fetched the text without need.
  int asked = 0;
  void operator()(std::optional<Wanted> w) {
    webview::sync(
        host, factory.make(), w,
        [this] {
          ++asked;
          return text;
        },
        nullptr);
  }
};

TEST(WebSync, CreatedOnFirstNeedWithThePageAndBounds) {
  Sync s;
  s(std::nullopt);  // nothing wanted and nothing made
  EXPECT_EQ(s.factory.calls, 0);
  EXPECT_EQ(s.asked, 0);
  // The height of 0 is deliberate: the view must still be created, with a height of 1.
  s(Wanted{"a", {220, 36, 500, 0}, 7, true});
  ASSERT_TRUE(s.host);
  EXPECT_EQ(s.factory.init.html, "<p>one</p>");
  EXPECT_EQ(s.factory.init.bounds, (WebBounds{220, 36, 500, 1}));  // at least 1 by 1
  EXPECT_TRUE(s.factory.init.dark);
  EXPECT_EQ(s.host->id, "a");
  EXPECT_EQ(s.host->gen, 7u);
  EXPECT_TRUE(s.host->visible);
  EXPECT_EQ(s.factory.made->loads, 0);  // the first page came with the creation
}

TEST(WebSync, AFailedCreationIsTriedAgainAtTheNextCall) {
  Sync s;
  s.factory.fail = true;
  testing::internal::CaptureStderr();
  s(Wanted{"a", {0, 36, 10, 10}, 1, false});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "vornic: không mở được webview: no engine\n");
  // The host stays empty after the failure, which is why the next call creates again and calls
  // reaches 2.
  EXPECT_FALSE(s.host);
  s.factory.fail = false;
  s(Wanted{"a", {0, 36, 10, 10}, 1, false});
  EXPECT_TRUE(s.host);
  EXPECT_EQ(s.factory.calls, 2);
}

TEST(WebSync, ReloadsOnlyForAnotherItemOrGeneration) {
  Sync s;
  const Wanted first{"a", {0, 36, 800, 564}, 3, false};
  s(first);
  FakeWebViewHost& v = *s.factory.made;
  // The creation itself has already asked for the text, so later counts are compared with this
  // value.
  const int asked = s.asked;
  s(first);  // nothing changed: nothing asked, loaded or placed
  EXPECT_EQ(s.asked, asked);
  // The counters only go up from zero, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(v.loads + v.places + v.shows + v.hides, 0);

  // The text changes before the resize, so a later load can be told from the first page by its
  // content.
  s.text = "<p>two</p>";
  Wanted moved = first;
  moved.rect = {0, 36, 900, 600};
  s(moved);  // a resize places without reloading
  EXPECT_EQ(v.loads, 0);
  EXPECT_EQ(v.places, 1);
  EXPECT_EQ(v.bounds, (WebBounds{0, 36, 900, 600}));

  Wanted next = moved;
  // The id stays "a" and only the generation goes from 3 to 4, which is enough for one load.
  next.gen = 4;
  s(next);
  EXPECT_EQ(v.loads, 1);
  EXPECT_EQ(v.page, "<p>two</p>");
  Wanted other = next;
  other.id = "b";  // another page with the same generation still loads
  s(other);
  EXPECT_EQ(v.loads, 2);
  EXPECT_EQ(s.host->id, "b");
}

TEST(WebSync, HiddenWhenNothingIsWantedAndShownAgainWithoutReload) {
  Sync s;
  const Wanted w{"a", {0, 36, 800, 564}, 3, false};
  s(w);
  FakeWebViewHost& v = *s.factory.made;
  s(std::nullopt);
  EXPECT_FALSE(v.visible);
  EXPECT_FALSE(s.host->visible);
  s(std::nullopt);  // already hidden
  EXPECT_EQ(v.hides, 1);
  // The id and generation still match those kept in the host, so the hidden view is only shown
  // again: one show, no load.
  s(w);
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.shows, 1);
  EXPECT_EQ(v.loads, 0);
}

TEST(WebSync, AStoppedPageShowsTheNoticeUntilTheNextPageIsLoaded) {
  Sync s;
  const Wanted w{"a", {0, 36, 800, 564}, 3, false};
  s(w);
  FakeWebViewHost& v = *s.factory.made;
  // Checked before the calls below, which need a callback to be set.
  ASSERT_TRUE(s.factory.init.failed);
  testing::internal::CaptureStderr();
  s.factory.init.failed(platform::WebFailure::OutOfMemory);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vornic: không mở được webview: the page used more than 1 GB of memory and was stopped\n");
  EXPECT_EQ(v.notice, "Couldn't open: the page used more than 1 GB of memory and was stopped");
  // The failure leaves the host's id and generation as they were, so this wish still matches and
  // the notice stays.
  s(w);  // the same page is not loaded again by itself
  EXPECT_EQ(v.loads, 0);
  // Captured only to keep the message out of the test output; its text is not compared here.
  testing::internal::CaptureStderr();
  s.factory.init.failed(platform::WebFailure::Crashed);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(v.notice, "Couldn't open: the process showing the page stopped unexpectedly");
  EXPECT_EQ(v.notices, 2);
  Wanted next = w;
  next.gen = 4;  // back from editing: the page is loaded again
  s(next);
  EXPECT_EQ(v.loads, 1);
}

TEST(WebSync, WhatThePreviewMayOpen) {
  struct Case {
    const char* url;
    bool gesture, open;
  } cases[] = {
      {"https://example.com/", true, true},
      {"http://a.b", true, true},
      {"mailto:x@y.z", true, true},
      {"https://example.com/", false, false},
      {"HTTPS://example.com", true, false},
      {"javascript:alert(1)", true, false},
      {"file:///etc/passwd", true, false},
      {"http:/", true, false},
      {"mailto", true, false},
      {"http:a.b", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(webview::may_open(c.url, c.gesture), c.open) << c.url;
}

// The shell over a fake loop, with fake web views.
class ShellPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-web-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    folder = tmpl;
    std::string err;
    auto s = Store::open_in(folder, err);
    ASSERT_TRUE(s) << err;
    auto sp = s->current_space();
    // The items are made while the test still holds the store, which is moved into the app further
    // down.
    html = *s->create_item(sp->id, std::nullopt, "html", "<title>T</title><h1>Hi</h1>");
    note = *s->create_item(sp->id, std::nullopt, "note", "# Note");
    loop = std::make_unique<platform::FakeLoop>(clock);
    shell::Services sv;
    sv.make_web = [this](platform::Window&, const platform::WebInit& i, std::string& e) {
      return factory.make()(i, e);
    };
    app = std::make_unique<shell::App>(std::move(*s), clock, std::move(sv));
    loop->attach(*app);
    settle();
  }
  void TearDown() override {
    // The app goes first, while the loop and the clock it was built with still exist, and the
    // folder goes last. The error code keeps a failed removal from throwing.
    app.reset();
    loop.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // Turns the loop until a turn finds nothing ready. The limit of 50 turns keeps a loop that
  // always has work from hanging the test.
  void settle() {
    for (int i = 0; i < 50; ++i)
      if (!loop->turn().ready) break;
  }
  void open(const std::string& id) {
    app->open_item(id);
    settle();
  }

  std::string folder, html, note;
  platform::FakeClock clock;
  Factory factory;
  std::unique_ptr<platform::FakeLoop> loop;
  std::unique_ptr<shell::App> app;
};

TEST_F(ShellPreview, AnHtmlPageShowsItsPreviewUnderItsHeaderAndHidesItForTheSource) {
  open(html);
  ASSERT_TRUE(factory.made);
  EXPECT_FALSE(shell::AppProbe(*app).edit);  // a page with a preview opens in viewing mode
  EXPECT_EQ(factory.init.html, "<title>T</title><h1>Hi</h1>");
  EXPECT_EQ(factory.init.bounds.x, shell::kSidebarWidth);
  EXPECT_EQ(factory.init.bounds.y, 36);
  FakeWebViewHost& v = *factory.made;
  // Later loads are counted from here, so the test does not depend on how many the opening took.
  const int loads = v.loads;

  app->act(overlay::Act::ToggleMode, "");
  settle();
  EXPECT_TRUE(shell::AppProbe(*app).edit);
  EXPECT_FALSE(v.visible);
  app->act(overlay::Act::ToggleMode, "");
  settle();
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.loads, loads + 1);  // each switch into the preview loads the text again

  open(note);
  EXPECT_FALSE(v.visible);
  // Switching to the note hides the existing view rather than replacing it, so one creation serves
  // the whole test.
  EXPECT_EQ(factory.calls, 1);
}

}  // namespace

namespace {

TEST_F(ShellPreview, AnOpenOverlayHidesThePreviewUntilItCloses) {
  open(html);
  ASSERT_TRUE(factory.made);
  FakeWebViewHost& v = *factory.made;
  // Makes sure the view was showing, so that finding it hidden below is the overlay's doing.
  ASSERT_TRUE(v.visible);
  app->quick_open();
  settle();
  EXPECT_FALSE(v.visible);
  // The key enters through the window like real input, so the app itself has to close the overlay.
  loop->window()->emit(platform::ev::Key{"Escape", "", {}, false});
  settle();
  EXPECT_TRUE(v.visible);
}

}  // namespace
