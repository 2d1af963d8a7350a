/*
 * Builds the top-level GTK window (menu bar above an overlay that holds the drawing area) and
 * turns GTK's signals into the shell's events. The signal handlers get the window object as user
 * data, compare size, scale, focus and modifiers with the last known values and emit only what
 * differs. Key presses go through the input method first, whose commit and preedit callbacks share
 * flags with the key handler. GTK may destroy the widgets before this object goes, so
 * forget_widgets clears the pointers and the methods that use them test them first.
 */
#include "platform/gtk_window.h"

#include <cmath>
#include <cstring>

#include "platform/key_names.h"

namespace platform {

namespace {

Modifiers mods_of(guint state) {
  Modifiers m;
  m.shift = state & GDK_SHIFT_MASK;
  m.control = state & GDK_CONTROL_MASK;
  m.option = state & GDK_MOD1_MASK;
  // Control and Super both count as command, so Control alone sets control and command together.
  m.command = (state & (GDK_CONTROL_MASK | GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0;
  return m;
}

// The state after this key event: a modifier key's own press or release is not yet in the
// event's state.
Modifiers mods_after(const GdkEventKey* e) {
  Modifiers m = mods_of(e->state);
  bool down = e->type == GDK_KEY_PRESS;
  bool super = (e->state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0;
  switch (e->keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: m.shift = down; break;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      m.control = down;
      // On release the event's state still contains Control, so command is worked out afresh: it
      // stays on only while Super is held.
      m.command = down || super;
      break;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R: m.option = down; break;
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R: m.command = down || m.control; break;
    default: break;
  }
  return m;
}

// The digit of the key's first two levels in the event's group (the digit row gives it on its
// plain level on most layouts, on the shifted one on others); 0 when neither is a digit.
char key_digit(const GdkEventKey* e) {
  GdkKeymap* map =
      gdk_keymap_get_for_display(e->window ? gdk_window_get_display(e->window) : gdk_display_get_default());
  GdkKeymapKey* keys = nullptr;
  guint* vals = nullptr;
  gint n = 0;
  if (!map || !gdk_keymap_get_entries_for_keycode(map, e->hardware_keycode, &keys, &vals, &n)) return 0;
  char digit = 0;
  // The plain level is tried before the shifted one: on a French layout the first key of the digit
  // row gives an ampersand plain and 1 shifted, so the result is '1'.
  for (gint level = 0; level < 2 && !digit; ++level)
    for (gint i = 0; i < n && !digit; ++i)
      if (keys[i].group == e->group && keys[i].level == level && vals[i] >= GDK_KEY_0 && vals[i] <= GDK_KEY_9)
        digit = static_cast<char>('0' + (vals[i] - GDK_KEY_0));
  g_free(keys);
  g_free(vals);
  return digit;
}

const char* cursor_name(CursorShape s) {
  switch (s) {
    case CursorShape::Arrow: return "default";
    case CursorShape::Text: return "text";
    case CursorShape::Hand: return "pointer";
    case CursorShape::Move: return "move";
    case CursorShape::Crosshair: return "crosshair";
    case CursorShape::ResizeLR: return "ew-resize";
    case CursorShape::ResizeUD: return "ns-resize";
  }
  return "default";
}

}  // namespace

// Signal handlers, with access to the window's state.
struct GtkAppWindowSignals {
  static GtkAppWindow* self(gpointer p) { return static_cast<GtkAppWindow*>(p); }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer p) {
    self(p)->emit(ev::CloseRequested{});
    return TRUE;  // the shell decides; the window stays until it is dropped
  }
  // The window system destroyed the window under us: ask to close like the close button.
  static gboolean on_destroy_event(GtkWidget*, GdkEvent*, gpointer p) {
    self(p)->emit(ev::CloseRequested{});
    // Lets GTK go on and destroy the widget, which then reaches on_destroy.
    return FALSE;
  }
  static void on_destroy(GtkWidget*, gpointer p) { self(p)->forget_widgets(); }

  static gboolean on_focus(GtkWidget*, GdkEventFocus* e, gpointer p) {
    auto* w = self(p);
    bool in = e->in != 0;
    if (w->im_) {
      if (in) gtk_im_context_focus_in(w->im_);
      else gtk_im_context_focus_out(w->im_);
    }
    if (w->focused_ != in) {
      w->focused_ = in;
      w->emit(ev::Focus{in});
    }
    return FALSE;
  }

  static gboolean on_state(GtkWidget*, GdkEventWindowState* e, gpointer p) {
    auto* w = self(p);
    // Only a minimised or withdrawn window counts as hidden; one merely covered by others does
    // not.
    bool hidden = (e->new_window_state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) != 0;
    if (hidden != w->occluded_) {
      w->occluded_ = hidden;
      w->emit(ev::Occluded{hidden});
    }
    return FALSE;
  }

  static void on_size(GtkWidget* area, GdkRectangle* alloc, gpointer p) {
    auto* w = self(p);
    // Allocations are in logical pixels and the shell's sizes in device pixels: 400 × 300 at scale
    // 2 becomes 800 × 600. Neither side is ever reported as 0.
    int s = gtk_widget_get_scale_factor(area);
    DeviceSize d{static_cast<uint32_t>(std::max(1, alloc->width * s)),
                 static_cast<uint32_t>(std::max(1, alloc->height * s))};
    if (s != w->scale_) {
      // A scale_ of 0 means none has been seen yet, so the first one is stored without an event. A
      // change of scale is emitted before the new size, so the shell can read that size with the
      // right scale.
      bool first = w->scale_ == 0;
      w->scale_ = s;
      if (!first) w->emit(ev::ScaleChanged{static_cast<double>(s)});
    }
    if (d.width != w->size_.width || d.height != w->size_.height) {
      w->size_ = d;
      w->emit(ev::Resized{d.width, d.height});
    }
  }

  static void on_scale(GObject*, GParamSpec*, gpointer p) {
    auto* w = self(p);
    if (!w->area_) return;
    // A new scale can leave the logical allocation as it was, so the current one is run through
    // on_size again to work out the device size.
    GtkAllocation a;
    gtk_widget_get_allocation(w->area_, &a);
    on_size(w->area_, &a, p);
  }

  static void on_realize(GtkWidget* area, gpointer p) {
    auto* w = self(p);
    if (w->im_) gtk_im_context_set_client_window(w->im_, gtk_widget_get_window(area));
    // The area's new GdkWindow has no cursor yet; -1 matches no shape, so the next set_cursor is
    // carried out even for the shape used before.
    w->cursor_ = -1;
  }
  static void on_unrealize(GtkWidget*, gpointer p) {
    auto* w = self(p);
    // The input method must not hold on to a GdkWindow that is about to go.
    if (w->im_) gtk_im_context_set_client_window(w->im_, nullptr);
  }

  // Serves presses and releases. A change of modifiers is emitted before the key itself. On a
  // press the input method sees the key first, and becomes the source of the text unless it
  // declines the key or only passes it through.
  static gboolean on_key(GtkWidget*, GdkEventKey* e, gpointer p) {
    auto* w = self(p);
    w->update_mods(mods_after(e));
    if (e->type == GDK_KEY_RELEASE) {
      // Releasing the key pressed last ends its run of repeats; releasing another leaves it alone.
      // Hold A, then B, and let go of A: further presses of B still count as repeats.
      if (e->hardware_keycode == w->last_keycode_) w->last_keycode_ = 0;
      if (w->im_) gtk_im_context_filter_keypress(w->im_, e);
      return FALSE;
    }
    bool repeat = e->hardware_keycode == w->last_keycode_;
    w->last_keycode_ = e->hardware_keycode;
    std::string text = key_text(e->keyval);
    // The key event carries the modifiers from before the key: pressing Shift itself gives shift
    // false here, though update_mods has already recorded true.
    Modifiers m = mods_of(e->state);
    if (w->im_) {
      // While filtering_ is set, on_commit collects the text instead of emitting it, so that the
      // choice between Key and Commit can wait until the filter has returned.
      w->filtering_ = true;
      w->filter_committed_ = false;
      w->filter_commit_.clear();
      // Read before the filter runs, as the call may end the composition and clear preedit_open_
      // through on_preedit.
      bool was_composing = w->preedit_open_;
      gboolean taken = gtk_im_context_filter_keypress(w->im_, e);
      w->filtering_ = false;
      if (taken) {
        if (!w->filter_committed_) return TRUE;  // the key went into a composition
        // A plain character that the input method only passed through is an ordinary key.
        if (!was_composing && !w->preedit_open_ && w->filter_commit_ == text) {
          if (auto name = key_name(e->keyval)) w->emit(ev::Key{*name, text, m, repeat, key_digit(e)});
          return TRUE;
        }
        w->emit(ev::Commit{w->filter_commit_, m.command ? std::string() : text});
        return TRUE;
      }
    }
    auto name = key_name(e->keyval);
    if (!name) return FALSE;
    w->emit(ev::Key{*name, text, m, repeat, key_digit(e)});
    return TRUE;
  }

  static void on_commit(GtkIMContext*, const char* str, gpointer p) {
    auto* w = self(p);
    if (w->filtering_) {
      w->filter_committed_ = true;
      // One key press may commit more than once, so the pieces are joined.
      w->filter_commit_ += str ? str : "";
      return;
    }
    // A commit outside a key press, such as a candidate picked with the mouse, has no key text to
    // go with it.
    w->emit(ev::Commit{str ? str : "", {}});
  }

  static void on_preedit(GtkIMContext* im, gpointer p) {
    auto* w = self(p);
    gchar* s = nullptr;
    gtk_im_context_get_preedit_string(im, &s, nullptr, nullptr);
    std::string text = s ? s : "";
    g_free(s);
    // An empty string means the composition is over; it is emitted too, so that the shell can take
    // the old text away.
    w->preedit_open_ = !text.empty();
    w->emit(ev::Preedit{text});
  }

  static gboolean on_button(GtkWidget* area, GdkEventButton* e, gpointer p) {
    auto* w = self(p);
    // GTK adds a second event for double and triple presses; the shell counts clicks itself.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
    // GTK sends keys to the focused widget, so a click on the content takes the focus back from
    // any other widget in the window.
    if (e->type == GDK_BUTTON_PRESS && !gtk_widget_has_focus(area)) gtk_widget_grab_focus(area);
    w->update_mods(mods_of(e->state));
    ev::Button b = e->button == 1   ? ev::Button::Primary
                   : e->button == 3 ? ev::Button::Secondary
                   : e->button == 2 ? ev::Button::Middle
                                    : ev::Button::Other;
    // Positions stay in logical pixels, unlike the sizes in Resized: at scale 2, x = 100 is device
    // column 200.
    w->emit(ev::PointerButton{b, e->type == GDK_BUTTON_PRESS, static_cast<float>(e->x), static_cast<float>(e->y)});
    return TRUE;
  }

  static gboolean on_motion(GtkWidget*, GdkEventMotion* e, gpointer p) {
    auto* w = self(p);
    w->update_mods(mods_of(e->state));
    w->emit(ev::PointerMoved{static_cast<float>(e->x), static_cast<float>(e->y)});
    return TRUE;
  }

  static gboolean on_leave(GtkWidget*, GdkEventCrossing* e, gpointer p) {
    // A move onto a child window of the area also sends a leave event, though the pointer is still
    // inside.
    if (e->detail != GDK_NOTIFY_INFERIOR) self(p)->emit(ev::PointerLeft{});
    return FALSE;
  }

  static gboolean on_scroll(GtkWidget*, GdkEventScroll* e, gpointer p) {
    auto* w = self(p);
    // A wheel step can arrive as a smooth event and again as an emulated one; taking both would
    // scroll twice.
    if (gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(e))) return TRUE;
    w->update_mods(mods_of(e->state));
    ev::Wheel wh;
    switch (e->direction) {
      case GDK_SCROLL_UP: wh.dy = 1; break;
      case GDK_SCROLL_DOWN: wh.dy = -1; break;
      case GDK_SCROLL_LEFT: wh.dx = 1; break;
      case GDK_SCROLL_RIGHT: wh.dx = -1; break;
      case GDK_SCROLL_SMOOTH:
        // GDK's deltas grow to the right and down, the shell's to the left and up. A delta_y of 1
        // gives dy = -1, the same as GDK_SCROLL_DOWN.
        wh.dx = -e->delta_x;
        wh.dy = -e->delta_y;
        break;
    }
    if (wh.dx != 0 || wh.dy != 0) w->emit(wh);
    return TRUE;
  }

  static void on_drop(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer p) {
    auto* w = self(p);
    gchar** uris = gtk_selection_data_get_uris(data);
    if (!uris) return;
    for (gchar** u = uris; *u; ++u) {
      // Gives null for anything but a local file, which is then passed over; each file that
      // remains gets its own event.
      gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
      if (path) {
        w->emit(ev::FileDropped{path});
        g_free(path);
      }
    }
    g_strfreev(uris);
  }

  static gboolean on_draw(GtkWidget* area, cairo_t* cr, gpointer p) {
    auto* w = self(p);
    // Until present_pixels has stored a frame there is nothing to paint, and what earlier handlers
    // drew has to stay.
    if (!w->soft_active_ || !w->soft_) return FALSE;
    double s = gtk_widget_get_scale_factor(area);
    // Tells cairo how many surface pixels make one unit, so that a frame 800 wide at scale 2
    // covers 400 units and not 800.
    cairo_surface_set_device_scale(w->soft_, s, s);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, w->soft_, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE;
  }
};

using S = GtkAppWindowSignals;

GtkAppWindow::GtkAppWindow(LoopCore& core, const WindowSpec& spec) : core_(core) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window_) return;
  // GTK owns top-level windows itself. This reference is our own and keeps window_ valid until we
  // drop it, even after the widget has been destroyed.
  g_object_ref_sink(window_);
  gtk_window_set_title(GTK_WINDOW(window_), spec.title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);

  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  menu_bar_ = gtk_menu_bar_new();
  overlay_ = gtk_overlay_new();
  area_ = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(overlay_), area_);
  gtk_box_pack_start(GTK_BOX(box_), menu_bar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_), overlay_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);

  // The minimum applies to the content alone; the menu bar's height is added by the box.
  gtk_widget_set_size_request(area_, static_cast<int>(spec.min_width), static_cast<int>(spec.min_height));
  gtk_widget_set_can_focus(area_, TRUE);
  gtk_widget_add_events(area_, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_BUTTON_PRESS_MASK |
                                   GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK |
                                   GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_FOCUS_CHANGE_MASK);
  static const GtkTargetEntry uri_target = {const_cast<gchar*>("text/uri-list"), 0, 0};
  // With GTK_DEST_DEFAULT_ALL GTK checks the type, asks for the data and finishes the drag, so
  // on_drop only has to read the list.
  gtk_drag_dest_set(area_, GTK_DEST_DEFAULT_ALL, &uri_target, 1, GDK_ACTION_COPY);

  im_ = gtk_im_multicontext_new();
  g_signal_connect(im_, "commit", G_CALLBACK(S::on_commit), this);
  g_signal_connect(im_, "preedit-changed", G_CALLBACK(S::on_preedit), this);

  // Connected before the window is shown: showing it realizes the area and gives it its first
  // size, and both handlers must see that.
  g_signal_connect(window_, "delete-event", G_CALLBACK(S::on_delete), this);
  g_signal_connect(window_, "destroy-event", G_CALLBACK(S::on_destroy_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(S::on_destroy), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(S::on_focus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(S::on_focus), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(S::on_state), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(S::on_size), this);
  g_signal_connect(area_, "notify::scale-factor", G_CALLBACK(S::on_scale), this);
  g_signal_connect(area_, "realize", G_CALLBACK(S::on_realize), this);
  g_signal_connect(area_, "unrealize", G_CALLBACK(S::on_unrealize), this);
  g_signal_connect(area_, "key-press-event", G_CALLBACK(S::on_key), this);
  g_signal_connect(area_, "key-release-event", G_CALLBACK(S::on_key), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(S::on_button), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(S::on_button), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(S::on_motion), this);
  g_signal_connect(area_, "leave-notify-event", G_CALLBACK(S::on_leave), this);
  g_signal_connect(area_, "scroll-event", G_CALLBACK(S::on_scroll), this);
  g_signal_connect(area_, "drag-data-received", G_CALLBACK(S::on_drop), this);
  // Runs after handlers connected the plain way, so a soft frame is painted over what those drew.
  g_signal_connect_after(area_, "draw", G_CALLBACK(S::on_draw), this);

  // Size the content, not the window: the menu bar's height comes on top.
  gtk_widget_show_all(box_);
  int bar_h = 0;
  gtk_widget_get_preferred_height(menu_bar_, nullptr, &bar_h);
  gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(spec.width), static_cast<int>(spec.height) + bar_h);
  gtk_widget_grab_focus(area_);
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

// Null when GTK gave no window. The object has to be held by a shared_ptr, as others take weak
// references to it through weak_from_this.
std::shared_ptr<GtkAppWindow> GtkAppWindow::create(LoopCore& core, const WindowSpec& spec) {
  auto w = std::make_shared<GtkAppWindow>(core, spec);
  if (!w->window_) return nullptr;
  return w;
}

// Runs from the window's destroy signal, while GTK takes the widgets down. The handlers are cut
// off before the pointers are cleared, and with window_ null the destructor will not destroy the
// window again. The input method is kept until the destructor.
void GtkAppWindow::forget_widgets() {
  if (im_) gtk_im_context_set_client_window(im_, nullptr);
  if (window_) g_signal_handlers_disconnect_by_data(window_, this);
  if (area_) g_signal_handlers_disconnect_by_data(area_, this);
  area_ = overlay_ = menu_bar_ = box_ = nullptr;
  if (window_) {
    GtkWidget* w = window_;
    window_ = nullptr;
    g_object_unref(w);
  }
}

// Handlers go first, so that destroying the widgets cannot call back into an object that is itself
// being destroyed. The input method loses its client window before that window goes, and is
// released after it.
GtkAppWindow::~GtkAppWindow() {
  if (im_) {
    g_signal_handlers_disconnect_by_data(im_, this);
    gtk_im_context_set_client_window(im_, nullptr);
  }
  if (window_) {
    GtkWidget* w = window_;
    g_signal_handlers_disconnect_by_data(w, this);
    if (area_) g_signal_handlers_disconnect_by_data(area_, this);
    window_ = nullptr;
    gtk_widget_destroy(w);
    g_object_unref(w);
  }
  if (im_) g_object_unref(im_);
  if (soft_) cairo_surface_destroy(soft_);
}

// Called for key, button, motion and scroll events, so a modifier changed while another window had
// the keyboard is noticed at the next pointer move.
void GtkAppWindow::update_mods(Modifiers m) {
  if (m == mods_) return;
  mods_ = m;
  emit(ev::ModifiersChanged{m});
}

// Asks GTK for the present allocation, which may be newer than the last size on_size reported;
// once the widgets are gone, that last size is the answer.
DeviceSize GtkAppWindow::inner_size() const {
  if (!area_) return size_;
  GtkAllocation a;
  gtk_widget_get_allocation(area_, &a);
  int s = gtk_widget_get_scale_factor(area_);
  return {static_cast<uint32_t>(std::max(1, a.width * s)), static_cast<uint32_t>(std::max(1, a.height * s))};
}

double GtkAppWindow::scale_factor() const { return area_ ? gtk_widget_get_scale_factor(area_) : 1.0; }

void GtkAppWindow::set_title(std::string_view title) {
  if (!window_) return;
  // A string_view need not end in a zero byte, which GTK requires, hence the copy.
  std::string t(title);
  gtk_window_set_title(GTK_WINDOW(window_), t.c_str());
}

void GtkAppWindow::set_cursor(CursorShape shape) {
  if (!area_ || static_cast<int>(shape) == cursor_) return;
  GdkWindow* gw = gtk_widget_get_window(area_);
  // Before the area is realized there is nothing to set. The shape is not recorded, so a later
  // call with the same one still takes effect.
  if (!gw) return;
  GdkCursor* c = gdk_cursor_new_from_name(gtk_widget_get_display(area_), cursor_name(shape));
  gdk_window_set_cursor(gw, c);
  if (c) g_object_unref(c);
  cursor_ = static_cast<int>(shape);
}

void GtkAppWindow::set_ime_cursor_area(float x, float y, float w, float h) {
  // Rounding NaN or an infinity to an integer has no defined result, so such values are ignored.
  if (!im_ || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return;
  // The rectangle is relative to the area, in logical pixels, and at least 1 × 1: a caret 0.4 wide
  // rounds to 0 and is widened to 1.
  GdkRectangle r{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                 std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
  gtk_im_context_set_cursor_location(im_, &r);
}

// Goes to the loop, as a GTK redraw would only paint the frame already held.
void GtkAppWindow::request_redraw() { core_.request_redraw(); }

void GtkAppWindow::focus() {
  if (!window_) return;
  gtk_window_present(GTK_WINDOW(window_));
  if (area_) gtk_widget_grab_focus(area_);
}

// Copies the frame into a surface of the window's own, so the caller may reuse its memory on
// return, unlike with GtkPresent. The surface is reused while the size stays the same.
bool GtkAppWindow::present_pixels(const uint32_t* pixels, uint32_t width, uint32_t height) {
  if (!area_ || !pixels || width == 0 || height == 0 || width > 32767 || height > 32767) return false;
  if (!soft_ || cairo_image_surface_get_width(soft_) != static_cast<int>(width) ||
      cairo_image_surface_get_height(soft_) != static_cast<int>(height)) {
    if (soft_) cairo_surface_destroy(soft_);
    soft_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(soft_) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(soft_);
      soft_ = nullptr;
      return false;
    }
  }
  // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards, or it
  // may go on using an older copy.
  cairo_surface_flush(soft_);
  unsigned char* dst = cairo_image_surface_get_data(soft_);
  int stride = cairo_image_surface_get_stride(soft_);
  // Copied row by row because cairo chooses the surface's stride, while the source rows are packed
  // at width × 4 bytes.
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(dst + static_cast<size_t>(y) * stride, pixels + static_cast<size_t>(y) * width, width * 4);
  cairo_surface_mark_dirty(soft_);
  soft_active_ = true;
  gtk_widget_queue_draw(area_);
  return true;
}

// Null for a null pointer and for a window of another kind.
GtkAppWindow* as_gtk(Window* window) { return dynamic_cast<GtkAppWindow*>(window); }

}  // namespace platform
