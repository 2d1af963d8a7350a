/*
 * Turns a stored file into a body that can be shown and keeps the state behind it. The constructor
 * looks the file up by the item's id, settles its name and type, and tries the picture or the
 * text; what can't be shown falls back to the card. A picture may be held whole, only as halvings,
 * or as halvings while idle ticks decode the whole; an empty full picture tells later calls that
 * it is still to come. Zoom and pan work on the picture's size, and an unset zoom means that the
 * scale follows the window.
 */
#include "views/file/file_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "base/files.h"
#include "base/tr.h"
#include "doc-core/utf8.h"
#include "md/md_images.h"
#include "platform/dialogs.h"
#include "store/store.h"
#include "views/code/columns.h"
#include "views/decode_image.h"

namespace views::file {
namespace {

std::string first_line(std::string_view s) {
  std::string_view line = s.substr(0, s.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

long round_away(double v) { return std::lround(v); }

std::string upper_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

const FilePalette& palette(bool dark) {
  static const FilePalette light{"#ffffff", "#f6f6f7", "#1f1f1f", "#8b8b90", "#e3e3e6", "#2f6fec", "#f1f1f3"};
  static const FilePalette night{"#1b1b1d", "#232326", "#e8e8ea", "#8a8a92", "#34343a", "#5b9dff", "#2a2a2e"};
  return dark ? night : light;
}

FileView::FileView(std::string_view source, ViewCtx& ctx) : source_(source) {
  const std::string line = first_line(source);
  std::optional<store::Blob> blob = ctx.id.empty() ? std::nullopt : ctx.store.blob(ctx.id);
  if (!blob) {
    name_ = line;
    body_ = BodyKind::Missing;
    return;
  }
  name_ = std::string(utf8::trim(line));
  if (name_.empty()) name_ = blob->name;
  mime_ = blob->mime.empty() || blob->mime == "application/octet-stream" ? std::string(mime_of(name_)) : blob->mime;
  data_ = std::move(blob->data);
  body_ = body_kind(name_, mime_);
  if (body_ == BodyKind::Image) {
    decoder_ = ctx.decoder;
    row_decoder_ = ctx.row_decoder;
    if (!decode(false)) body_ = BodyKind::Other;
  } else if (body_ == BodyKind::Text) {
    // A text too large to hold whole in the viewer shows as the card with its size.
    if (data_.size() > kMaxTextBytes) {
      body_ = BodyKind::Other;
    } else {
      std::string_view bytes(reinterpret_cast<const char*>(data_.data()), data_.size());
      // Counts newlines plus one: "a\nb\n" gives 3 and an empty file gives 1.
      lines_ = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
      viewer_ = text_viewer(name_, utf8::lossy(bytes));
      if (viewer_) viewer_->set_read_only(true);
      else body_ = BodyKind::Other;
    }
  }
}

namespace {

// Pictures of more pixels than this open with their halvings only (the first frame of such a
// picture is drawn from a copy far below its size); the picture itself is decoded again after
// that frame, in idle steps, or at once when it is shown near its own size first.
constexpr uint64_t kWholeAtOpen = 16u << 20;

// Pixels of the picture at its own size decoded in one idle step: some milliseconds of work.
constexpr uint64_t kWholeStepPixels = 1u << 19;

// Takes decoded rows premultiplied, into the whole picture or into its halvings.
class PictureSink final : public base::RowSink {
 public:
  PictureSink(render::Image& whole, bool keep_whole) : whole_(whole), keep_whole_(keep_whole) {}
  bool start(uint32_t w, uint32_t h) override {
    // Decoded sizes stay far below the int range: the decoder refuses more than kImageMaxBytes.
    if (w == 0 || h == 0 || w > (1u << 30) || h > (1u << 30)) return false;
    w_ = static_cast<int>(w);
    h_ = static_cast<int>(h);
    // The product is taken in 64 bits. 4000 by 4000 is 16,000,000 pixels, within the 16,777,216
    // allowed, and is kept whole; 5000 by 4000 goes into halvings unless the caller asked for the
    // whole.
    keep_whole_ = keep_whole_ || static_cast<uint64_t>(w) * h <= kWholeAtOpen;
    if (keep_whole_) {
      whole_.px.clear();
      whole_.px.reserve(static_cast<size_t>(w) * h);
    } else {
      stream_.emplace(w_, h_);
    }
    return true;
  }
  void row(uint32_t* px) override {
    if (rows_ >= h_) return;
    ++rows_;
    shell::premultiply_row(px, static_cast<size_t>(w_));
    if (keep_whole_) whole_.px.insert(whole_.px.end(), px, px + w_);
    else stream_->row(px);
  }
  bool complete() const { return w_ > 0 && rows_ == h_; }
  bool started() const { return w_ > 0; }
  int w() const { return w_; }
  int h() const { return h_; }
  bool kept_whole() const { return keep_whole_; }
  std::deque<render::Image> levels() { return stream_ ? stream_->finish() : std::deque<render::Image>{}; }

 private:
  render::Image& whole_;
  bool keep_whole_;
  int w_ = 0, h_ = 0, rows_ = 0;
  std::optional<render::HalvingStream> stream_;
};

}  // namespace

// State of a whole-picture decode that spans several ticks. The sink keeps a reference to rows, so
// rows must be declared before it and the object must not move; it lives on the heap behind a
// pointer.
struct FileView::WholeDecode {
  WholeDecode() : sink(rows, true) {}
  std::unique_ptr<base::RowReader> reader;
  render::Image rows;  // the rows decoded so far
  PictureSink sink;
};

// Defined here because the destructor needs WholeDecode complete, and the header only declares it.
FileView::~FileView() = default;

bool FileView::decode(bool whole) {
  std::string_view type = md::media::sniff(data_);
  if (row_decoder_ && *row_decoder_ && !type.empty()) {
    PictureSink sink(image_, whole);
    const bool ok = render::decode_rows(*row_decoder_, type, data_, shell::kImageMaxBytes / 4, sink) && sink.complete();
    // On a repeat decode the size must match the first, since zoom, pan and halvings are built on
    // it. Rows may already be in image_, so a failure empties it, or a partial picture would be
    // taken for a whole one.
    if (!ok || (pic_w_ && (sink.w() != pic_w_ || sink.h() != pic_h_))) {
      image_ = {};
      return false;
    }
    pic_w_ = sink.w();
    pic_h_ = sink.h();
    if (sink.kept_whole()) {
      image_.w = pic_w_;
      image_.h = pic_h_;
    } else {
      // image_ stays empty here, and that emptiness is what makes picture() and wants_whole()
      // decode later.
      halvings_ = std::make_unique<render::Halvings>(pic_w_, pic_h_, sink.levels());
    }
    return true;
  }
  std::optional<render::Image> img = decoder_ ? shell::decode_image(*decoder_, data_) : std::nullopt;
  if (!img || img->empty()) return false;
  image_ = std::move(*img);
  pic_w_ = image_.w;
  pic_h_ = image_.h;
  return true;
}

// Returns the full picture, decoding on the spot if it isn't held: a decode begun by idle steps is
// finished, otherwise one is run from the start. After a failure the flag stops further tries and
// the returned picture is empty.
const render::Image& FileView::picture() {
  if (body_ == BodyKind::Image && image_.empty() && !whole_failed_) {
    if (whole_) {
      decode_whole(UINT32_MAX);
    } else if (decode(true)) {
      // The halvings already made stay: copies drawn from them refer to them.
      if (halvings_) halvings_->set_full(image_);
    } else {
      whole_failed_ = true;
    }
  }
  return image_;
}

bool FileView::wants_whole() const {
  return body_ == BodyKind::Image && painted_ && image_.empty() && !whole_failed_ && halvings_ && row_decoder_ &&
         *row_decoder_;
}

// Opens the reader on the first call and continues it on later ones. Callers must make sure that a
// row decoder and halvings_ exist. Failure drops the partial rows and sets the flag that ends
// further tries.
void FileView::decode_whole(uint32_t rows) {
  if (!whole_) {
    std::string_view type = md::media::sniff(data_);
    whole_ = std::make_unique<WholeDecode>();
    whole_->reader = type.empty() ? nullptr : (*row_decoder_)(type, data_, shell::kImageMaxBytes / 4);
  }
  WholeDecode& d = *whole_;
  const bool ok =
      d.reader && d.reader->read(rows, d.sink) && (!d.sink.started() || (d.sink.w() == pic_w_ && d.sink.h() == pic_h_));
  if (!ok) {
    whole_failed_ = true;
    whole_.reset();
    return;
  }
  if (!d.reader->finished()) return;
  if (!d.sink.complete()) {
    whole_failed_ = true;
    whole_.reset();
    return;
  }
  // The rows move out before the reset, which frees the object d refers to; set_full comes last,
  // when image_ has its size.
  image_ = std::move(d.rows);
  image_.w = pic_w_;
  image_.h = pic_h_;
  whole_.reset();
  halvings_->set_full(image_);
}

int FileView::whole_rows() const {
  if (!image_.empty()) return image_.h;
  return whole_ && pic_w_ > 0 ? static_cast<int>(whole_->rows.px.size() / static_cast<size_t>(pic_w_)) : 0;
}

bool FileView::tick() {
  if (viewer_) return viewer_->tick();
  // A picture 8000 wide gets 524,288 / 8000 = 65 rows a tick; one wider than 524,288 still gets
  // one row, so decoding moves on.
  if (wants_whole())
    decode_whole(static_cast<uint32_t>(std::max<uint64_t>(1, kWholeStepPixels / static_cast<uint64_t>(pic_w_))));
  return false;
}

bool FileView::idle_work() const { return viewer_ ? viewer_->idle_work() : wants_whole(); }

float FileView::content_h() const { return std::max(h_ - kHeader, 1.0f); }

// Leaves 24 units on each side and never enlarges. In a page of 800 by 600, a picture of 2000 by
// 1000 gives 752 / 2000 = 0.376 and 516 / 1000 = 0.516; the smaller wins. The floor of 0.01 covers
// windows too small for the margins.
float FileView::fit_scale() const {
  if (pic_w_ <= 0 || pic_h_ <= 0) return 1;
  const float iw = static_cast<float>(pic_w_), ih = static_cast<float>(pic_h_);
  float a = (w_ - 48) / iw, b = (content_h() - 48) / ih;
  float s = std::isnan(b) ? a : std::min(a, b);
  return std::min(std::max(s, 0.01f), 1.0f);
}

float FileView::current_scale() const { return zoom_ ? *zoom_ : fit_scale(); }

bool FileView::pannable() const {
  if (body_ != BodyKind::Image) return false;
  const float s = current_scale();
  return s * static_cast<float>(pic_w_) > w_ || s * static_cast<float>(pic_h_) > content_h();
}

void FileView::clamp_pan() {
  if (body_ != BodyKind::Image) return;
  const float s = current_scale();
  // A large picture can be moved until its edge is 24 inside the page: drawn 1000 wide in 800, the
  // limit is 124 and the left edge reaches 24. One that is smaller by 48 or more gets limit 0 and
  // stays centred.
  const float mx = std::max((s * static_cast<float>(pic_w_) - w_) / 2 + 24, 0.0f);
  const float my = std::max((s * static_cast<float>(pic_h_) - content_h()) / 2 + 24, 0.0f);
  pan_x_ = std::clamp(pan_x_, -mx, mx);
  pan_y_ = std::clamp(pan_y_, -my, my);
}

void FileView::set_scale(std::optional<std::pair<float, float>> anchor, float s) {
  if (!std::isfinite(s)) return;
  const float old = body_ == BodyKind::Image ? current_scale() : 1.0f;
  const float cx = w_ / 2, cy = kHeader + content_h() / 2;
  const float dx = (anchor ? anchor->first : cx) - cx, dy = (anchor ? anchor->second : cy) - cy;
  s = std::clamp(s, 0.02f, 32.0f);
  // Solves for the pan that leaves the anchored point where it was. From scale 1 to 2 with dx =
  // 100 and no pan, the pan becomes -100: the point is now 200 from the picture's centre, so still
  // 100 from the page's.
  pan_x_ = dx - (s / old) * (dx - pan_x_);
  pan_y_ = dy - (s / old) * (dy - pan_y_);
  zoom_ = s;
  // Must follow the new zoom_, from which the limits are worked out; near an edge it may shift the
  // anchored point.
  clamp_pan();
}

void FileView::write_temp(ViewCtx& ctx) {
  if (data_.empty() && body_ == BodyKind::Missing) return;
  if (runs_code(name_, mime_, std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size()))) {
    // Opening such a file runs it: ask first.
    const bool yes =
        ctx.dialogs && ctx.dialogs->confirm(std::string(tr("Mở tệp này?", "Open this file?")),
                                            "“" + name_ +
                                                std::string(tr("” có thể chạy chương trình trên máy này.",
                                                               "” may run a program on this computer.")),
                                            std::string(tr("Mở", "Open")), std::string(tr("Huỷ", "Cancel")));
    // Without a dialog to ask through, the answer counts as no and nothing is written.
    if (!yes) return;
  }
  std::string error;
  std::optional<std::filesystem::path> path =
      shell::write_private_file("vornic-files-" + folder_of(ctx.id), safe_name(name_), data_, &error);
  if (!path) {
    notice_ = std::string(tr("Không mở được", "Couldn't open")) + ": " + error;
    return;
  }
  // An old notice is cleared before the try; a failure that comes later arrives through
  // open_failed.
  notice_.reset();
  const std::string text = utf8::lossy(path->string());
  if (!ctx.host || !ctx.host->open_url(text))
    notice_ = std::string(tr("Không mở được", "Couldn't open")) + ": " +
              std::string(tr("không có chương trình mở tệp", "no program to open it"));
}

void FileView::open_failed(std::string_view why) {
  notice_ = std::string(tr("Không mở được tệp", "Couldn't open the file")) + ": " + std::string(why);
}

void FileView::save_as(ViewCtx& ctx) {
  if (body_ == BodyKind::Missing || !ctx.dialogs) return;
  std::vector<platform::FileFilter> filters;
  const std::string ext = code::ext_of(name_);
  if (!ext.empty()) filters.push_back({upper_ascii(ext), {ext}});
  std::optional<std::string> path = ctx.dialogs->save_file("", safe_name(name_), filters);
  if (!path) return;
  std::string error;
  if (shell::write_file_replacing(*path, data_, &error)) notice_.reset();
  else notice_ = std::string(tr("Không lưu được", "Couldn't save")) + ": " + error;
}

// Returns whether the id was handled here, not whether it succeeded: a cancelled save still gives
// true.
bool FileView::command(ViewCtx& ctx, std::string_view id) {
  if (id == "open") {
    write_temp(ctx);
    return true;
  }
  if (id == "saveAs") {
    save_as(ctx);
    return true;
  }
  if (body_ == BodyKind::Image) {
    if (id == "zoomIn") set_scale(std::nullopt, current_scale() * 1.25f);
    else if (id == "zoomOut") set_scale(std::nullopt, current_scale() / 1.25f);
    else if (id == "zoom100") set_scale(std::nullopt, 1);
    else if (id == "zoomFit") {
      // Dropping the zoom, rather than storing the present fit, lets the scale follow later size
      // changes.
      zoom_.reset();
      pan_x_ = pan_y_ = 0;
    } else return false;
    return true;
  }
  if (body_ == BodyKind::Text && viewer_ &&
      (id == "copy" || id == "selectAll" || id == "zoomIn" || id == "zoomOut" || id == "zoom100"))
    return viewer_->command(ctx, id);
  return false;
}

std::string FileView::status() const {
  const bool vi = shell::lang_vi();
  switch (body_) {
    case BodyKind::Missing: return "";
    case BodyKind::Image:
      return " — " + std::to_string(pic_w_) + "×" + std::to_string(pic_h_) + " · " +
             std::to_string(round_away(static_cast<double>(current_scale()) * 100)) + "%";
    case BodyKind::Text: {
      return " — " + size_label(data_.size(), vi) + " — " + std::to_string(lines_) + " " +
             std::string(tr("dòng", "lines"));
    }
    case BodyKind::Other: return " — " + size_label(data_.size(), vi);
  }
  return "";
}

}  // namespace views::file
