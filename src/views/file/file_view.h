#pragma once
// The page of an uploaded file: a header with its name and buttons, and a body that is a card
// (missing or unshowable files), the picture with zoom and pan, or the text in a read-only code
// viewer. The page never changes its item.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/image.h"
#include "render/image_scale.h"
#include "views/file/file_kinds.h"
#include "views/view.h"

namespace views::file {

inline constexpr float kHeader = 36;
// Text files above this size show as the card instead of being read whole into the viewer.
inline constexpr size_t kMaxTextBytes = 32u << 20;

struct Button {
  float x = 0, y = 0, w = 0, h = 0;
  std::string command;
};

struct FilePalette {
  std::string_view background, panel, text, muted, border, accent, hovered;
};
const FilePalette& palette(bool dark);

// The read-only viewer of a text body; null when none can be made.
std::unique_ptr<View> text_viewer(std::string_view name, std::string_view text);

class FileView final : public View {
 public:
  FileView(std::string_view source, ViewCtx& ctx);
  ~FileView() override;

  // View
  void paint(ViewCtx& ctx, render::Canvas& p, bool caret) override;
  void resize(float w, float h) override;
  bool key(ViewCtx& ctx, std::string_view name, Mods mods) override;
  void pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) override;
  void pointer_move(ViewCtx& ctx, float x, float y) override;
  void pointer_up(ViewCtx& ctx, float x, float y) override;
  bool dragging() const override;
  Cursor hover(ViewCtx& ctx, float x, float y) override;
  void scroll_by(float dx, float dy) override;
  void zoom_at(float x, float y, float factor) override;
  std::string source() const override { return source_; }
  void set_focused(bool focused) override;
  std::optional<CaretView> caret_view(ViewCtx& ctx) override;
  bool command(ViewCtx& ctx, std::string_view id) override;
  std::string status() const override;
  // A large picture opened from its halvings is decoded at its own size a few rows at a time in
  // idle steps after its first frame, so that the first zoom near its size finds it ready.
  bool tick() override;
  bool idle_work() const override;

  // Zooms to scale s (held within 0.02..32) keeping the picture point under the anchor (the
  // content area's centre when none) in place.
  void set_scale(std::optional<std::pair<float, float>> anchor, float s);
  float current_scale() const;
  float fit_scale() const;

  // Copies the file into the private folder and hands it to the system's opener.
  void write_temp(ViewCtx& ctx);
  // The opener that "open" started failed: the notice says so.
  void open_failed(std::string_view why) override;

  BodyKind body() const { return body_; }
  const std::string& name() const { return name_; }
  const std::string& mime() const { return mime_; }
  const std::optional<std::string>& notice() const { return notice_; }
  const std::vector<Button>& buttons() const { return buttons_; }
  std::pair<float, float> pan() const { return {pan_x_, pan_y_}; }
  std::optional<float> zoom() const { return zoom_; }
  // The picture at its own size, decoded when first asked for when the page opened without it
  // (the rows the idle steps decoded so far are kept, and the rest decoded then).
  const render::Image& picture();
  // Rows of the picture at its own size decoded so far: all of them once it is held whole.
  int whole_rows() const;
  std::pair<int, int> picture_size() const { return {pic_w_, pic_h_}; }
  // The downscaled copy the last paint used, if any; only its pixels shown so far are rendered.
  const render::Image* scaled_copy() const { return scaled_ ? &scaled_->image() : nullptr; }

 private:
  float content_h() const;
  bool pannable() const;
  void clamp_pan();
  void save_as(ViewCtx& ctx);
  float button(ViewCtx& ctx, render::Canvas& p, std::string_view label, std::string_view command, float right,
               float top, float height, bool primary, const FilePalette& pal);
  void paint_card(ViewCtx& ctx, render::Canvas& p, const FilePalette& pal);
  void paint_picture(render::Canvas& p, const FilePalette& pal);

  std::string source_, name_, mime_;
  std::vector<uint8_t> data_;
  std::vector<Button> buttons_;
  std::optional<std::string> notice_;
  BodyKind body_ = BodyKind::Missing;
  // Decodes the picture into `image_` or, when it is large, only into its halvings; false when it
  // does not decode.
  bool decode(bool whole);
  // Whether the picture is still to be decoded at its own size in idle steps.
  bool wants_whole() const;
  // Decodes up to `rows` more rows of the picture at its own size (all that are left for
  // UINT32_MAX); once all are in, they become `image_`.
  void decode_whole(uint32_t rows);
  struct WholeDecode;

  render::Image image_;  // the picture at its own size; a large one only once it is shown near it
  int pic_w_ = 0, pic_h_ = 0;
  bool whole_failed_ = false;           // decoding the picture whole again failed: its halvings serve
  bool painted_ = false;                // the picture has been painted once
  std::unique_ptr<WholeDecode> whole_;  // the decoding at its own size under way in idle steps
  const render::ImageDecoder* decoder_ = nullptr;
  const render::RowDecoder* row_decoder_ = nullptr;
  std::unique_ptr<render::Halvings> halvings_;  // the picture's halvings, made when first zoomed far out
  std::optional<render::ScaledCopy> scaled_;    // downscaled copy of the picture at its drawn device size
  std::vector<uint32_t> spare_;                 // storage for the next copy while there is none
  std::unique_ptr<View> viewer_;
  std::optional<float> zoom_;
  float pan_x_ = 0, pan_y_ = 0;
  std::optional<std::string> hover_;
  bool dragging_ = false;
  float drag_x_ = 0, drag_y_ = 0;
  size_t lines_ = 0;
  float w_ = 800, h_ = 600;
};

}  // namespace views::file
