// A document exported to an ".html" file, opened from disk in WebKitGTK as a browser opens it:
// the text it shows, its title and its pictures.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "doc-core/docx.h"
#include "tests/shell/fixture.h"
#include "tests/support/doc_text.h"

namespace fs = std::filesystem;

namespace {

using test_util::slurp;

// What WebKit shows of a page file: document.body.innerText, the title, the character set and
// the natural width of every picture (0 for one that did not load).
struct Shown {
  std::string text, title, charset;
  // One entry per image in document order; -1 marks an image that was still not complete when the
  // script ran.
  std::vector<int> picture_widths;
  // Empty on success. When it is set, the other fields keep their empty defaults, so a caller
  // checks it first.
  std::string error;
};

// Loads the file in an off-screen web view and reads the page back with a script. WebKit answers
// asynchronously, so each step is started and the main loop is then turned until a callback sets a
// flag in State: first for the load, then for the script. The answer comes back as one JSON
// string.
Shown show_file(const std::string& path) {
  Shown out;
  if (!gtk_init_check(nullptr, nullptr)) {
    out.error = "no display";
    return out;
  }
  // The callbacks get its address as their user data and write to it while spin turns the loop.
  struct State {
    bool loaded = false, done = false, failed = false;
    std::string json;
  } st;
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  GtkWidget* view = webkit_web_view_new_with_context(context);
  // The view holds its own reference to the context, so the one from the constructor can go.
  g_object_unref(context);
  WebKitWebView* wv = WEBKIT_WEB_VIEW(view);
  GtkWidget* window = gtk_offscreen_window_new();
  gtk_widget_set_size_request(view, 900, 700);
  // The window now owns the view, so destroying the window at the end also ends the view.
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  // Both signals are connected before the load starts, so no event is missed.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer p) {
                     if (e == WEBKIT_LOAD_FINISHED) static_cast<State*>(p)->loaded = true;
                   }),
                   &st);
  g_signal_connect(view, "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer p) -> gboolean {
                     static_cast<State*>(p)->failed = true;
                     return FALSE;
                   }),
                   &st);
  // The URI form escapes what a path may hold: "báo cáo.html" becomes "b%C3%A1o%20c%C3%A1o.html".
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  webkit_web_view_load_uri(wv, uri);
  g_free(uri);
  // The flag is taken by reference so that a callback's write is seen here. The iteration does not
  // block, which lets the deadline be checked; after 60 seconds spin returns with the flag still
  // false.
  auto spin = [](const bool& flag) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!flag && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, FALSE);
  };
  spin(st.loaded);
  // WebKit reports a finished load after a failed one too, so loaded alone does not prove that the
  // page came up.
  if (st.loaded && !st.failed) {
    const char* script =
        "JSON.stringify({text: document.body.innerText, title: document.title, charset: document.characterSet, "
        "pictures: Array.from(document.images, i => i.complete ? i.naturalWidth : -1)})";
    webkit_web_view_evaluate_javascript(
        wv, script, -1, nullptr, nullptr, nullptr,
        +[](GObject* o, GAsyncResult* r, gpointer p) {
          auto* s = static_cast<State*>(p);
          GError* err = nullptr;
          if (JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(o), r, &err)) {
            gchar* str = jsc_value_to_string(v);
            s->json = str;
            g_free(str);
            g_object_unref(v);
          } else {
            g_error_free(err);
          }
          // Set on success and on error alike, so a failing script ends the wait at once and
          // leaves json empty.
          s->done = true;
        },
        &st);
    spin(st.done);
  }
  gtk_widget_destroy(window);
  if (st.json.empty()) {
    out.error = st.loaded ? "the page's text could not be read" : "the page did not load";
    return out;
  }
  auto j = nlohmann::json::parse(st.json);
  out.text = j["text"];
  out.title = j["title"];
  out.charset = j["charset"];
  for (auto& w : j["pictures"]) out.picture_widths.push_back(w);
  return out;
}

// The non-empty lines of a text, trimmed.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string l;
  while (std::getline(in, l)) {
    // For "  ab " a is 2 and b is 3, giving two characters. A blank line gives npos and is
    // dropped; tabs inside a line stay.
    auto a = l.find_first_not_of(" \t\r"), b = l.find_last_not_of(" \t\r");
    if (a != std::string::npos) out.push_back(l.substr(a, b - a + 1));
  }
  return out;
}

class PageExportTest : public shell_test::AppTest {};

TEST_F(PageExportTest, BrowserShowsTheTextTitleAndPictures) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
  const fs::path corpus = fs::path(VORNIC_SOURCE_DIR) / "tests/doc-core/docx/corpus";
  const std::string png = docx::read(slurp(corpus / "python-docx.docx"))->media.at(0).second;
  {
    // The block ends this store object before start() runs.
    Store s = open_store();
    std::string id = *s.create_item(s.current_space()->id, std::nullopt, "doc",
                                    "<!--vorn:doc {\"title\":\"Báo cáo quý\",\"size\":\"a4\"}-->\n"
                                    "<ol><li><h1>Tiếng Việt có dấu</h1><ol><li>Đoạn một &amp; hai</li></ol></li></ol>\n"
                                    "<p>Giá: 100&nbsp;€ — “trích dẫn”</p>\n"
                                    "<table><tbody><tr><th>Cột</th><td>Ô</td></tr></tbody></table>\n"
                                    "<p><img src=\"docx-media:dot.png\" alt=\"chấm\"></p>");
    s.put_image(id, "docx-media:dot.png", std::vector<uint8_t>(png.begin(), png.end()));
    s.set_meta("last", id);
  }
  start();
  const std::string file = folder + "/báo cáo.html";
  // The answer is queued first because export_file asks for the path while it runs.
  dialogs.path_answers.push_back(file);
  app->export_file();
  ASSERT_TRUE(fs::exists(file));

  Shown shown = show_file(file);
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  EXPECT_EQ(shown.charset, "UTF-8");
  EXPECT_EQ(shown.title, "Báo cáo quý");
  // innerText decodes &amp;, keeps the no-break space as the bytes C2 A0 and puts a tab between
  // the cells of a row.
  EXPECT_EQ(lines(shown.text), (std::vector<std::string>{"Tiếng Việt có dấu", "Đoạn một & hai",
                                                         "Giá: 100\xC2\xA0€ — “trích dẫn”", "Cột\tÔ"}))
      << shown.text;
  // The picture came from its data address: the 4 × 3 dot.
  EXPECT_EQ(shown.picture_widths, (std::vector<int>{4}));
}

}  // namespace
