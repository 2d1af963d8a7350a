#pragma once
// The interface through which the shell drives every item view. Coordinates are logical pixels from the content area's
// top-left corner.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-core/result.h"
#include "keys.h"
#include "render/canvas.h"
#include "render/image_decoder.h"
#include "store/kinds.h"

class Fonts;
class Store;

namespace platform {
class Clipboard;
class Dialogs;
}  // namespace platform

// What a view may ask of the shell during a call. The shell implements it; tests fake it.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  // Hands a web address or one of our own private files to the system; false when refused or
  // not started. Without waiting: when the opener cannot start or ends with a failure, the view
  // that asked hears of it later through `View::open_failed`, if it is still open.
  virtual bool open_url(std::string_view url) = 0;
  // Opens another item of the workspace once the current call has returned.
  virtual void go_to_item(std::string_view id) = 0;
  // A short message shown on the status line for a while.
  virtual void status(std::string_view message) = 0;
  // Asks for a new frame soon.
  virtual void redraw() = 0;
};

// What a view receives with most calls; built afresh by the shell for each call. The pointers
// are absent in tests that do not need them; a view treats an absent service as one that fails.
struct ViewCtx {
  Fonts& fonts;
  Store& store;
  std::string id{};  // the open item's id, empty when none
  bool dark = false;
  platform::Clipboard* clipboard = nullptr;
  platform::Dialogs* dialogs = nullptr;
  ViewHost* host = nullptr;
  // The modifiers held during a pointer or wheel call; `control` is the Control key itself,
  // which only the wheel reads.
  Mods mods{};
  bool control = false;
  // The system's image decoder; absent: pictures are measured but not decoded.
  const render::ImageDecoder* decoder = nullptr;
  // The same decoder row by row, for pictures shown without a whole copy; absent: `decoder`.
  const render::RowDecoder* row_decoder = nullptr;
};

// Pointer shapes a view's hover can ask for.
enum class Cursor : uint8_t {
  Arrow = 0,
  Text = 1,
  Hand = 2,
  Move = 3,
  Crosshair = 4,
  ResizeLR = 5,
  ResizeUD = 6,
  Default = 7,  // the arrow as well; the shell shows every other code as the arrow too
};

struct CaretView {
  float x = 0, y = 0, h = 0;
};

struct WebRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// Mode requests a view can make after a pointer press.
enum class ModeRequest : uint8_t { View = 0, Edit = 1, None = 2 };

class View {
 public:
  virtual ~View() = default;
  virtual void paint(ViewCtx& ctx, render::Canvas& p, bool caret) = 0;
  virtual void resize(float w, float h) = 0;
  virtual bool key(ViewCtx& ctx, std::string_view name, Mods mods) = 0;
  virtual void type_text(ViewCtx& ctx, std::string_view text) {}
  virtual void compose_update(ViewCtx& ctx, std::string_view preedit) {}
  virtual void compose_end(ViewCtx& ctx, std::string_view text) {}
  virtual bool composing() const { return false; }
  virtual void pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) = 0;
  virtual void pointer_move(ViewCtx& ctx, float x, float y) = 0;
  virtual void pointer_up(ViewCtx& ctx, float x, float y) = 0;
  virtual bool dragging() const = 0;
  virtual Cursor hover(ViewCtx& ctx, float x, float y) = 0;
  // Whether the view paints feedback for the pointer's position, so that any motion over it
  // asks for a frame; otherwise only motion during a drag does.
  virtual bool hover_feedback() const { return true; }
  // The pointer left the content area (the window, or onto the sidebar): hover feedback ends.
  virtual void pointer_left(ViewCtx& ctx) {}
  virtual void scroll_by(float dx, float dy) = 0;
  virtual void zoom_at(float x, float y, float factor) {}
  // A wheel turn at (x, y) by (dx, dy), positive moving the content up. Control or command zooms
  // about the point; a vertical turn with shift held scrolls sideways.
  virtual void wheel(ViewCtx& ctx, float x, float y, float dx, float dy) {
    if (ctx.control || ctx.mods.command) {
      zoom_at(x, y, std::clamp(1 + dy / -400.0f, 0.5f, 2.0f));
      return;
    }
    if (ctx.mods.shift && dx == 0) std::swap(dx, dy);
    scroll_by(dx, dy);
  }
  // True when the source changed since the last call; the call clears the flag.
  virtual bool take_dirty() { return false; }
  virtual std::string source() const = 0;
  virtual void set_dark(bool dark) {}
  virtual void set_focused(bool focused) {}
  virtual void set_read_only(bool read_only) {}
  virtual std::optional<CaretView> caret_view(ViewCtx& ctx) = 0;
  virtual bool command(ViewCtx& ctx, std::string_view id) = 0;
  virtual std::string status() const = 0;
  virtual bool tick() { return false; }
  // Work the view does a piece at a time in `tick` while nothing else happens (decoding a picture
  // ahead of a zoom): while it answers true, the shell calls `tick` again at once when idle.
  virtual bool idle_work() const { return false; }
  virtual void flush(ViewCtx& ctx) {}
  virtual std::optional<WebRect> web_rect() const { return std::nullopt; }
  virtual uint64_t web_gen() const { return 0; }
  virtual bool has_preview() const { return false; }
  virtual ModeRequest take_mode_request() { return ModeRequest::None; }
  // The system's opener, started for this view through `ViewHost::open_url`, could not start or
  // ended with a failure; `why` is the reason or the exit status.
  virtual void open_failed(std::string_view why) {}
  // True once after a press that asked the shell to export the open item.
  virtual bool take_export_request() { return false; }

  // Export: the formats the view writes of its own content, whatever kind its item is listed as
  // (a document: Word and HTML; a page: Markdown). None: the item is exported by its kind.
  virtual std::span<const store::FileFormat> export_formats() const { return {}; }
  // The view's content in the export format of extension `ext` (empty: the chosen name names none
  // of the view's formats, and the view writes its default form), or the message that says why
  // it cannot be written; the source by default.
  virtual Result<std::string> export_bytes(ViewCtx& ctx, std::string_view ext) {
    return Result<std::string>::ok(source());
  }
  // Import: keeps a media file that came with the item's imported file (a picture of a Word
  // package) under `key`, the source its content refers to it by; false when the view keeps none.
  virtual bool adopt_media(ViewCtx& ctx, const std::string& key, std::vector<uint8_t> bytes) { return false; }
};
