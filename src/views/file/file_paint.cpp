/*
 * Draws the page in layers: the background, the body for its kind, the header over it, and last
 * the notice if there is one. The header lays its buttons out from the right edge and gives the
 * name the room that is left. Drawing also feeds input: the button list is emptied when a paint
 * starts and refilled with the rectangles that paint draws. A picture shown far below its size
 * comes from a downscaled copy kept between paints; otherwise the full picture is drawn, which may
 * have to be decoded first.
 */
#include <algorithm>
#include <cmath>

#include "base/tr.h"
#include "doc-core/utf8.h"
#include "render/fonts.h"
#include "render/image_scale.h"
#include "render/seg.h"
#include "views/code/columns.h"
#include "views/file/file_view.h"

namespace views::file {
namespace {

constexpr std::string_view kWhite = "#ffffff";
constexpr std::string_view kChecker = "#ececec";
constexpr std::string_view kFold = "rgba(255,255,255,0.35)";
constexpr std::string_view kPrimaryHover = "rgba(255,255,255,0.12)";
constexpr std::string_view kNotice = "#d1242f";
constexpr std::string_view kServiceBase = "https://vornic.app";

float width_of(Fonts& fonts, std::string_view font, std::string_view text) { return fonts.shape(font, text).width; }

size_t chars(std::string_view s) { return utf8::count(s); }

std::string first_chars(std::string_view s, size_t n) { return std::string(utf8::first_chars(s, n)); }

// Drops four characters net from the end at a time, behind "…", until the name fits or is short.
std::string shorten(Fonts& fonts, std::string_view font, std::string name, float room) {
  while (chars(name) >= 5 && width_of(fonts, font, name) > room) name = first_chars(name, chars(name) - 5) + "…";
  // Later rounds cut the old ellipsis too: "abcdefghijkl" becomes "abcdefg…", then "abc…". Under
  // five characters the loop ends, so the result can still be wider than the room.
  return name;
}

void centred(render::Canvas& p, Fonts& fonts, std::string_view text, std::string_view font, std::string_view colour,
             float cx, float y) {
  p.text(text, font, colour, cx - width_of(fonts, font, text) / 2, y);
}

std::string percent(float s) { return std::to_string(std::lround(static_cast<double>(s) * 100)) + "%"; }

}  // namespace

// Draws one button ending at the given right edge and returns its left edge, from which callers
// place the next one leftwards. The width follows the label, with 12 units of padding on each
// side.
float FileView::button(ViewCtx& ctx, render::Canvas& p, std::string_view label, std::string_view command, float right,
                       float top, float height, bool primary, const FilePalette& pal) {
  const bool big = height > 30;
  const std::string_view font = big ? "13px sans-serif" : "12px sans-serif";
  const float width = width_of(ctx.fonts, font, label) + 24;
  const float left = right - width;
  // Hover is matched by command, not by position, so the card's and the header's buttons for the
  // same command light up together.
  const bool hovered = hover_ && *hover_ == command;
  if (primary) {
    p.round_rect(pal.accent, left, top, width, height, 6);
    if (hovered) p.round_rect(kPrimaryHover, left, top, width, height, 6);
  } else {
    p.round_rect(hovered ? pal.hovered : pal.background, left, top, width, height, 6);
    p.stroke_round_rect(pal.border, left + 0.5f, top + 0.5f, width - 1, height - 1, 6, 1);
  }
  p.text(label, font, primary ? kWhite : pal.text, left + 12, top + height / 2 + (big ? 4.5f : 4.0f));
  buttons_.push_back({left, top, width, height, std::string(command)});
  return left;
}

void FileView::paint_card(ViewCtx& ctx, render::Canvas& p, const FilePalette& pal) {
  const float cx = w_ / 2;
  const float y0 = kHeader + std::max((content_h() - 298) / 2, 24.0f);
  const float l = cx - 60, r = cx + 60, t = y0, b = y0 + 148;
  const bool missing = body_ == BodyKind::Missing;
  std::string_view colour = kind_colour(missing, name_, mime_);
  if (missing) colour = pal.muted;
  const Seg page[] = {
      Seg::move(l + 10, t),       Seg::line(r - 28, t), Seg::line(r, t + 28),       Seg::line(r, b - 10),
      Seg::quad(r, b, r - 10, b), Seg::line(l + 10, b), Seg::quad(l, b, l, b - 10), Seg::line(l, t + 10),
      Seg::quad(l, t, l + 10, t), Seg::close()};
  p.fill_path(page, colour);
  const Seg fold[] = {Seg::move(r - 28, t), Seg::line(r - 28, t + 28), Seg::line(r, t + 28), Seg::close()};
  p.fill_path(fold, kFold);

  std::string badge = code::ext_of(name_);
  for (char& c : badge)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (badge.empty()) badge = "FILE";
  badge = first_chars(badge, 5);
  centred(p, ctx.fonts, badge, "bold 22px sans-serif", kWhite, cx, y0 + 120);

  const std::string shown = shorten(ctx.fonts, "bold 16px sans-serif", name_, std::max(w_ - 48, 80.0f));
  centred(p, ctx.fonts, shown, "bold 16px sans-serif", pal.text, cx, y0 + 182);

  const bool vi = shell::lang_vi();
  const std::string second = missing ? std::string(tr("Tệp này chưa có trên máy — đồng bộ với ",
                                                      "This file isn't on this computer yet — sync with ")) +
                                           std::string(kServiceBase) +
                                           std::string(tr(" rồi mở lại.", " and open it again."))
                                     : size_label(data_.size(), vi) + " · " + mime_;
  centred(p, ctx.fonts, second, "13px sans-serif", pal.muted, cx, y0 + 206);

  if (body_ == BodyKind::Other) {
    const std::string_view save = tr("Lưu thành…", "Save as…");
    const std::string_view open = tr("Mở bằng ứng dụng mặc định", "Open with default app");
    // The font and the 24 of padding must match what button() uses for heights above 30, or the
    // pair is off centre. With widths 80 and 180 the row is 270 wide: Save runs from cx + 55 to cx
    // + 135, Open from cx - 135 to cx + 45.
    const float sw = width_of(ctx.fonts, "13px sans-serif", save) + 24;
    const float ow = width_of(ctx.fonts, "13px sans-serif", open) + 24;
    const float right = cx + (sw + 10 + ow) / 2;
    const float left = button(ctx, p, save, "saveAs", right, y0 + 230, 34, false, pal);
    button(ctx, p, open, "open", left - 10, y0 + 230, 34, true, pal);
  }
}

void FileView::paint_picture(render::Canvas& p, const FilePalette& pal) {
  const float ch = content_h();
  p.clip(paint::Rect{0, kHeader, w_, ch});
  p.rect(pal.panel, 0, kHeader, w_, ch);
  const float s = current_scale();
  const float dw = static_cast<float>(pic_w_) * s, dh = static_cast<float>(pic_h_) * s;
  const float x0 = (w_ - dw) / 2 + pan_x_, y0 = kHeader + (ch - dh) / 2 + pan_y_;
  const float vl = std::max(x0, 0.0f), vt = std::max(y0, kHeader);
  const float vr = std::min(x0 + dw, w_), vb = std::min(y0 + dh, kHeader + ch);
  if (vr > vl && vb > vt) {
    p.rect(kWhite, vl, vt, vr - vl, vb - vt);
    if ((vr - vl) * (vb - vt) < 4'000'000.0f) {
      // Cells of the grid anchored at the picture's corner that touch the visible part.
      const long c0 = static_cast<long>(std::floor((vl - x0) / 10)), c1 = static_cast<long>(std::ceil((vr - x0) / 10));
      const long r0 = static_cast<long>(std::floor((vt - y0) / 10)), r1 = static_cast<long>(std::ceil((vb - y0) / 10));
      for (long row = r0; row < r1; ++row)
        for (long col = c0; col < c1; ++col) {
          if ((row + col) % 2 != 0) continue;
          // Edge cells are cut to the visible part. With x0 = -25 and vl = 0 the first column is
          // 2, which spans -5 to 5 and is drawn from 0 to 5.
          const float cl = std::max(x0 + static_cast<float>(col) * 10, vl);
          const float ct = std::max(y0 + static_cast<float>(row) * 10, vt);
          const float cr = std::min(x0 + static_cast<float>(col + 1) * 10, vr);
          const float cb = std::min(y0 + static_cast<float>(row + 1) * 10, vb);
          if (cr > cl && cb > ct) p.rect(kChecker, cl, ct, cr - cl, cb - ct);
        }
    }
  }
  const float ds = p.device_scale();
  // The test is in device pixels. A picture 4000 wide at scale 0.2 on a device scale of 2 is at
  // 0.4, so it uses a copy 1600 wide; at scale 0.3 it is at 0.6 and the picture itself is drawn.
  if (s * ds < 0.5f) {
    const int tw = std::max(1, static_cast<int>(std::lround(static_cast<double>(dw) * ds)));
    const int th = std::max(1, static_cast<int>(std::lround(static_cast<double>(dh) * ds)));
    if (!scaled_ || scaled_->image().w != tw || scaled_->image().h != th) {
      // Where the halvings exist but can't serve this size alone, picture() is called for its
      // effect: it decodes the full picture if needed and hands it to them.
      if (!halvings_) halvings_ = std::make_unique<render::Halvings>(picture());
      else if (halvings_->needs_full(tw, th)) picture();
      // The pixels must be taken out before the emplace below, which destroys the old copy
      // together with any storage it still holds.
      if (scaled_) spare_ = scaled_->take().px;
      // The storage is reserved once, for the largest copy there can be (half the picture each
      // way), and kept: growing into it costs less than fresh memory, and only the part a copy
      // takes is ever touched.
      if (spare_.capacity() == 0) spare_.reserve(static_cast<size_t>(pic_w_ / 2 + 1) * (pic_h_ / 2 + 1));
      scaled_.emplace(*halvings_, tw, th, std::move(spare_));
    }
    if (vr > vl && vb > vt) {
      // Only the copy's pixels under the content area are rendered (with a margin for the
      // painter's filter): drawing samples no others.
      const float fx = static_cast<float>(tw) / dw, fy = static_cast<float>(th) / dh;
      scaled_->prepare(render::IRect{
          static_cast<int32_t>(std::floor((vl - x0) * fx)) - 2, static_cast<int32_t>(std::floor((vt - y0) * fy)) - 2,
          static_cast<int32_t>(std::ceil((vr - x0) * fx)) + 2, static_cast<int32_t>(std::ceil((vb - y0) * fy)) + 2});
    }
    p.pixmap(scaled_->image(), x0, y0, dw, dh);
  } else {
    if (scaled_) spare_ = scaled_->take().px;
    scaled_.reset();
    p.pixmap(picture(), x0, y0, dw, dh);
  }
  p.clip(std::nullopt);
  // Idle steps start decoding the full picture only once this is set, which puts the first frame
  // ahead of them.
  painted_ = true;
}

void FileView::paint(ViewCtx& ctx, render::Canvas& p, bool caret) {
  const FilePalette& pal = palette(ctx.dark);
  buttons_.clear();
  p.transform(1, 0, 0);
  p.clip(paint::Rect{0, 0, w_, h_});
  p.rect(pal.background, 0, 0, w_, h_);

  switch (body_) {
    case BodyKind::Missing:
    case BodyKind::Other: paint_card(ctx, p, pal); break;
    case BodyKind::Image: paint_picture(p, pal); break;
    case BodyKind::Text:
      p.clip(std::nullopt);
      if (viewer_) {
        // The viewer draws from its own top left corner: the origin moves down by the header's
        // height for the call and is put back, since the header is drawn from the page's corner.
        const float ox = p.origin_x(), oy = p.origin_y();
        p.set_origin(ox, oy + kHeader);
        viewer_->paint(ctx, p, caret);
        p.set_origin(ox, oy);
      }
      break;
  }

  // The header comes after the body so that it covers whatever reached under it; transform and
  // clip are set again because the viewer draws through the same canvas.
  p.transform(1, 0, 0);
  p.clip(paint::Rect{0, 0, w_, kHeader});
  p.rect(pal.panel, 0, 0, w_, kHeader);
  p.rect(pal.border, 0, 35, w_, 1);

  const bool vi = shell::lang_vi();
  std::optional<float> leftmost;
  if (body_ != BodyKind::Missing) {
    float right = w_ - 12;
    right = button(ctx, p, tr("Lưu thành…", "Save as…"), "saveAs", right, 6, 24, false, pal) - 8;
    float left =
        button(ctx, p, tr("Mở bằng ứng dụng mặc định", "Open with default app"), "open", right, 6, 24, false, pal);
    if (body_ == BodyKind::Image) {
      const float plus = button(ctx, p, "+", "zoomIn", left - 8, 6, 24, false, pal);
      const std::string label = percent(current_scale());
      const float lw = width_of(ctx.fonts, "12px sans-serif", label);
      p.text(label, "12px sans-serif", pal.muted, plus - 10 - lw, 22.5f);
      // The percentage is itself the button for fitting, with 6 units around the label. With plus
      // at 500 and a label 30 wide, the text runs from 460 to 490, this area from 454 to 496, and
      // the minus button ends at 450.
      buttons_.push_back({plus - 16 - lw, 6, lw + 12, 24, "zoomFit"});
      left = button(ctx, p, "\u2212", "zoomOut", plus - 20 - lw, 6, 24, false, pal);
    }
    leftmost = left;
  }

  std::string info;
  if (body_ == BodyKind::Image)
    info = std::to_string(pic_w_) + "×" + std::to_string(pic_h_) + " · " + size_label(data_.size(), vi);
  else if (body_ != BodyKind::Missing) info = size_label(data_.size(), vi);
  const float r = leftmost ? *leftmost - 8 : w_ - 12;
  // The 32 covers the left margin of 16, the gap of 10 before the details and 6 to spare. With r =
  // 492 and details 100 wide, room is 360: the name ends by 376 and the details by 486.
  const float room = r - 32 - width_of(ctx.fonts, "12px sans-serif", info);
  if (room > 40) {
    const std::string shown = shorten(ctx.fonts, "bold 12px sans-serif", name_, room);
    p.text(shown, "bold 12px sans-serif", pal.text, 16, 23);
    const float nw = width_of(ctx.fonts, "bold 12px sans-serif", shown);
    if (!info.empty()) p.text(info, "12px sans-serif", pal.muted, 16 + nw + 10, 23);
  }

  // Drawn last and without a clip, so it lies over the body.
  if (notice_) {
    p.clip(std::nullopt);
    const float nw = width_of(ctx.fonts, "12px sans-serif", *notice_);
    p.round_rect(kNotice, w_ - nw - 36, h_ - 40, nw + 24, 28, 6);
    p.text(*notice_, "12px sans-serif", kWhite, w_ - nw - 24, h_ - 21.5f);
  }
  p.clip(std::nullopt);
}

}  // namespace views::file
