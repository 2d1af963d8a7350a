// The HTML page's preview state, its mode requests and "run in browser".
#include <atomic>
#include <span>

#include "base/files.h"
#include "base/tr.h"
#include "platform/file_uri.h"
#include "views/code/code_view.h"

namespace views::code {

namespace {
// One generation counter for every view, so that the web view reloads whenever another page, or
// the same page after a new switch into the preview, is shown.
std::atomic<uint64_t> generation{1};
}  // namespace

void CodeView::set_read_only(bool r) {
  if (has_preview()) {
    if (r && !preview) web_generation = generation.fetch_add(1);
    preview = r;
    drag = false;
    preedit.reset();
    return;
  }
  read_only = r;
  if (r) preedit.reset();
}

std::optional<WebRect> CodeView::web_rect() const {
  if (!preview) return std::nullopt;
  return WebRect{0, kHeaderH, width, std::max(height - kHeaderH, 1.0f)};
}

ModeRequest CodeView::take_mode_request() {
  if (!mode_request) return ModeRequest::None;
  ModeRequest r = *mode_request ? ModeRequest::Edit : ModeRequest::View;
  mode_request.reset();
  return r;
}

std::string CodeView::status() const { return status_text(shell::lang_vi()); }

void CodeView::run(ViewCtx& ctx) {
  std::string name;
  for (char c : ctx.id)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') name += c;
  if (name.empty()) name = "page";
  const std::string page = source();
  std::string error;
  auto path = shell::write_private_file(
      "vornic-preview", name + ".html",
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(page.data()), page.size()), &error);
  std::optional<std::string> url = path ? platform::file_uri(path->string()) : std::nullopt;
  if (!url) {
    if (error.empty()) error = "invalid path";
    notice = std::string(tr("Không ghi được tệp xem thử", "Couldn't write the preview file")) + ": " + error;
    return;
  }
  notice.reset();
  if (ctx.host) ctx.host->open_url(*url);
}

void CodeView::open_failed(std::string_view why) {
  notice = std::string(tr("Không mở được trình duyệt", "Couldn't open the browser")) + ": " + std::string(why);
}

}  // namespace views::code
