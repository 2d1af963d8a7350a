/*
 * Keeps what was asked of the window in plain fields, and passes redraw requests and emitted
 * events on to the loop core when there is one.
 */
#include "platform/fake_window.h"

namespace platform {

FakeWindow::FakeWindow(LoopCore* core, const WindowSpec& s) : spec(s), core_(core) {
  title = s.title;
  // If either side is zero, the default size stays.
  if (s.width && s.height) size = {s.width, s.height};
}

void FakeWindow::set_ime_cursor_area(float x, float y, float w, float h) { ime_areas.push_back({x, y, w, h}); }

void FakeWindow::request_redraw() {
  ++redraws;
  if (core_) core_->request_redraw();
}

bool FakeWindow::present_pixels(const uint32_t* pixels, uint32_t width, uint32_t height) {
  if (!pixels || width == 0 || height == 0) return false;
  frames.push_back({width, height, std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(width) * height)});
  return true;
}

void FakeWindow::emit(WindowEvent e) {
  if (core_) core_->deliver(std::move(e));
}

}  // namespace platform
