// Native dialogs over GTK. Each runs a nested loop, so the event loop is told a modal step runs.
#include <gtk/gtk.h>

#include "platform/gtk.h"
#include "platform/gtk_loop.h"
#include "platform/gtk_window.h"

namespace platform {

namespace {

// message() and confirm() build, run and destroy their own dialog, while the three file calls
// share choose(). The loop is borrowed and may be null.
class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(GtkLoop* loop) : loop_(loop) {}

  void message(MessageLevel level, const std::string& title, const std::string& text,
               const std::string& button) override {
    GtkMessageType type = level == MessageLevel::Error     ? GTK_MESSAGE_ERROR
                          : level == MessageLevel::Warning ? GTK_MESSAGE_WARNING
                                                           : GTK_MESSAGE_INFO;
    // The text is passed through "%s" so that a percent sign in it is shown and not read as a
    // format.
    GtkWidget* d =
        gtk_message_dialog_new(parent(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               type, GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(d), title.c_str());
    gtk_dialog_add_button(GTK_DIALOG(d), button.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    run(d);
    // An answered dialog is still alive when the run returns, so it has to be destroyed here.
    gtk_widget_destroy(d);
  }

  bool confirm(const std::string& title, const std::string& text, const std::string& yes,
               const std::string& no) override {
    GtkWidget* d =
        gtk_message_dialog_new(parent(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(d), title.c_str());
    gtk_dialog_add_button(GTK_DIALOG(d), no.c_str(), GTK_RESPONSE_NO);
    gtk_dialog_add_button(GTK_DIALOG(d), yes.c_str(), GTK_RESPONSE_YES);
    // Enter answers No unless the user moves to the other button.
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_NO);
    // Closing the window gives a different response from either button and so counts as No.
    bool ok = run(d) == GTK_RESPONSE_YES;
    gtk_widget_destroy(d);
    return ok;
  }

  std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters) override {
    auto paths = choose(GTK_FILE_CHOOSER_ACTION_OPEN, title, filters, false, "");
    // An empty list is how choose() reports a cancelled dialog.
    if (paths.empty()) return std::nullopt;
    return paths.front();
  }

  std::vector<std::string> open_files(const std::string& title, const std::vector<FileFilter>& filters) override {
    return choose(GTK_FILE_CHOOSER_ACTION_OPEN, title, filters, true, "");
  }

  std::optional<std::string> save_file(const std::string& title, const std::string& name,
                                       const std::vector<FileFilter>& filters) override {
    auto paths = choose(GTK_FILE_CHOOSER_ACTION_SAVE, title, filters, false, name);
    if (paths.empty()) return std::nullopt;
    return paths.front();
  }

 private:
  // Asked again for each dialog, since the window may be made after this object. Null, before
  // there is a loop or window, gives a dialog without a parent.
  GtkWindow* parent() const {
    if (!loop_) return nullptr;
    auto w = loop_->window();
    return w ? w->gtk_window() : nullptr;
  }
  LoopCore* core() const { return loop_ ? &loop_->core() : nullptr; }

  // A dialog closed because the run is ending answers as if it was closed by its window's button.
  int run(GtkWidget* d) {
    // The callback lets the loop's core end the dialog from outside: the response makes
    // gtk_dialog_run return, and confirm() then answers false.
    ModalScope modal(core(), [d] { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT); });
    return gtk_dialog_run(GTK_DIALOG(d));
  }

  // Sets up a native chooser, runs it and returns the accepted paths, or an empty list for any
  // other outcome. `name` matters just for saving.
  std::vector<std::string> choose(GtkFileChooserAction action, const std::string& title,
                                  const std::vector<FileFilter>& filters, bool many, const std::string& name) {
    GtkFileChooserNative* fc =
        gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), parent(), action, nullptr, nullptr);
    GtkFileChooser* ch = GTK_FILE_CHOOSER(fc);
    // The result is read as file names, which a remote location might not have.
    gtk_file_chooser_set_local_only(ch, TRUE);
    gtk_file_chooser_set_select_multiple(ch, many ? TRUE : FALSE);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_do_overwrite_confirmation(ch, TRUE);
      if (!name.empty()) gtk_file_chooser_set_current_name(ch, name.c_str());
    }
    for (const auto& f : filters) {
      GtkFileFilter* ff = gtk_file_filter_new();
      gtk_file_filter_set_name(ff, f.name.c_str());
      for (const auto& e : f.extensions) {
        // A lone star must skip the prefix below: "*.*" would miss names without a dot.
        if (e == "*") {
          gtk_file_filter_add_pattern(ff, "*");
          continue;
        }
        // Patterns match case-sensitively: accept both spellings of every extension.
        std::string lower = "*." + e, upper = "*." + e;
        // "Png" gives "*.png" and "*.PNG"; a file ending in ".Png" matches neither.
        for (auto& c : lower) c = static_cast<char>(g_ascii_tolower(c));
        for (auto& c : upper) c = static_cast<char>(g_ascii_toupper(c));
        gtk_file_filter_add_pattern(ff, lower.c_str());
        // An extension without letters, such as "7", has a single spelling and needs one pattern.
        if (upper != lower) gtk_file_filter_add_pattern(ff, upper.c_str());
      }
      gtk_file_chooser_add_filter(ch, ff);  // takes the floating reference
    }
    std::vector<std::string> out;
    gint response;
    {
      // Hiding the chooser ends its run with a response other than accept, so the list stays
      // empty.
      ModalScope modal(core(), [fc] { gtk_native_dialog_hide(GTK_NATIVE_DIALOG(fc)); });
      response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(fc));
    }
    if (response == GTK_RESPONSE_ACCEPT) {
      // The caller owns both the list and its strings: each name is freed once copied, then the
      // list itself.
      GSList* list = gtk_file_chooser_get_filenames(ch);
      for (GSList* l = list; l; l = l->next) {
        out.emplace_back(static_cast<char*>(l->data));
        g_free(l->data);
      }
      g_slist_free(list);
    }
    // Released last, because the names are read from the chooser after its run.
    g_object_unref(fc);
    return out;
  }

  GtkLoop* loop_;
};

}  // namespace

bool gtk_ready() {
  // Has to come before GTK starts, as it may set an environment variable that is read then.
  quiet_for_leak_checker();
  return gtk_init_check(nullptr, nullptr) != FALSE;
}

std::unique_ptr<Dialogs> gtk_dialogs(RunLoop* loop) {
  return std::make_unique<GtkDialogs>(dynamic_cast<GtkLoop*>(loop));
}

}  // namespace platform
