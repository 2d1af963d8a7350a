// The system clipboard over GTK: UTF-8 text and text/html. Reads block in a nested loop.
#include <gtk/gtk.h>

#include "platform/gtk.h"
#include "platform/gtk_loop.h"

namespace platform {

namespace {

// What one set() offers. It lives on the heap because GTK asks for the data later, through
// offer_get, and gives it up through offer_clear.
struct Offer {
  std::optional<std::string> html, text;
};

enum : guint { kHtml = 1, kText = 2 };

// Answers one paste request. `info` is the number set() gave the target, so all the text targets
// lead to the same string. A request with nothing to match leaves the selection unset.
void offer_get(GtkClipboard*, GtkSelectionData* sel, guint info, gpointer p) {
  auto* o = static_cast<Offer*>(p);
  if (info == kHtml && o->html) {
    gtk_selection_data_set(sel, gtk_selection_data_get_target(sel), 8, reinterpret_cast<const guchar*>(o->html->data()),
                           static_cast<gint>(o->html->size()));
  } else if (info == kText && o->text) {
    gtk_selection_data_set_text(sel, o->text->data(), static_cast<gint>(o->text->size()));
  }
}

void offer_clear(GtkClipboard*, gpointer p) { delete static_cast<Offer*>(p); }

// HTML from other programs may come as UTF-16 with a byte-order mark.
std::optional<std::string> html_text(const guchar* data, gint len) {
  if (!data || len <= 0) return std::nullopt;
  std::string out;
  // FF FE marks little-endian and FE FF big-endian; the conversion takes the byte order from the
  // mark.
  if (len >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
    gchar* s = g_convert(reinterpret_cast<const gchar*>(data), len, "UTF-8", "UTF-16", nullptr, nullptr, nullptr);
    if (!s) return std::nullopt;
    out = s;
    g_free(s);
  } else {
    out.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(len));
  }
  while (!out.empty() && out.back() == '\0') out.pop_back();
  // Unmarked bytes were copied unchecked, so other encodings are refused here. Zero bytes inside
  // the text fail too, which is why trailing ones are dropped first.
  if (!g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr)) return std::nullopt;
  return out;
}

class GtkClipboardImpl final : public Clipboard {
 public:
  explicit GtkClipboardImpl(GtkLoop* loop) : loop_(loop) {}

  std::optional<std::string> text() override {
    GtkClipboard* cb = board();
    if (!cb) return std::nullopt;
    gchar* s;
    {
      // Covers just the wait, which runs other loop sources while it blocks; the scope ends before
      // the result is used.
      ModalScope modal(core());
      s = gtk_clipboard_wait_for_text(cb);
    }
    if (!s) return std::nullopt;
    std::string out = s;
    g_free(s);
    return out;
  }

  std::optional<std::string> html() override {
    GtkClipboard* cb = board();
    if (!cb) return std::nullopt;
    GtkSelectionData* sel;
    {
      ModalScope modal(core());
      sel = gtk_clipboard_wait_for_contents(cb, gdk_atom_intern_static_string("text/html"));
    }
    if (!sel) return std::nullopt;
    gint len = 0;
    const guchar* data = gtk_selection_data_get_data_with_length(sel, &len);
    auto out = html_text(data, len);
    gtk_selection_data_free(sel);
    return out;
  }

  bool set(std::optional<std::string> html, std::optional<std::string> text) override {
    GtkClipboard* cb = board();
    if (!cb) return false;
    // An empty string still counts as an offer; it takes two missing values to clear the
    // clipboard.
    if (!html && !text) {
      gtk_clipboard_clear(cb);
      return true;
    }
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    if (html) gtk_target_list_add(list, gdk_atom_intern_static_string("text/html"), 0, kHtml);
    if (text) gtk_target_list_add_text_targets(list, kText);
    gint n = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &n);
    auto* offer = new Offer{std::move(html), std::move(text)};
    const bool ok = gtk_clipboard_set_with_data(cb, targets, static_cast<guint>(n), offer_get, offer_clear, offer);
    // On failure GTK does not call offer_clear, so the offer is freed here; on success GTK holds
    // it. Success also marks every format as storable, so a clipboard manager can keep the
    // contents after the program exits.
    if (!ok) delete offer;
    else gtk_clipboard_set_can_store(cb, nullptr, 0);
    gtk_target_table_free(targets, n);
    gtk_target_list_unref(list);
    return ok;
  }

 private:
  // Looked up on each call. Without a display it is null, which makes reads answer none and set()
  // answer false.
  static GtkClipboard* board() {
    GdkDisplay* d = gdk_display_get_default();
    return d ? gtk_clipboard_get_for_display(d, GDK_SELECTION_CLIPBOARD) : nullptr;
  }
  LoopCore* core() const { return loop_ ? &loop_->core() : nullptr; }
  GtkLoop* loop_;
};

}  // namespace

std::unique_ptr<Clipboard> gtk_clipboard(RunLoop* loop) {
  // Any other kind of loop casts to null, and the reads then run with no core to tell.
  return std::make_unique<GtkClipboardImpl>(dynamic_cast<GtkLoop*>(loop));
}

}  // namespace platform
