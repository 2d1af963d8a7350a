#!/usr/bin/env bash
# Side by side, whole process against whole process: our program from its start to the first
# frame of an uploaded 8,000 × 6,000 PNG shown fitted, and a small GdkPixbuf program (built here)
# that decodes the same file and scales it to fit the same area. Prints medians and spread of
# interleaved runs, the ratio and the peak resident memory of both (ours at its first frame).
# Run after `make bench` has built build-bench/ (RUNS=9 by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/compare/install.sh gcc pkg-config libgdk-pixbuf-2.0-dev xvfb python3
program=${VORNIC:-build-bench/vornic}
[ -x "$program" ] || { echo "build $program first (make bench)"; exit 1; }
dir=build-bench/compare-picture
rm -rf "$dir"
mkdir -p "$dir/data"
# The peer: decode the file, scale it to fit the box, exit. With "make" it writes the picture:
# a gradient with a pattern, compressed at level 1, as the file-page benchmark makes it.
cat >"$dir/fit.c" <<'C'
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "make") == 0) {
    const int w = 8000, h = 6000;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        guchar* p = px + y * stride + x * 3;
        p[0] = (guchar)(x * 255 / w), p[1] = (guchar)(y * 255 / h), p[2] = (guchar)((x ^ y) & 0xFF);
      }
    return gdk_pixbuf_save(pb, argv[2], "png", NULL, "compression", "1", NULL) ? 0 : 1;
  }
  if (argc != 4) return 2;
  GdkPixbuf* full = gdk_pixbuf_new_from_file(argv[1], NULL);
  if (!full) return 1;
  const double bw = atof(argv[2]), bh = atof(argv[3]);
  const int w = gdk_pixbuf_get_width(full), h = gdk_pixbuf_get_height(full);
  double s = bw / w < bh / h ? bw / w : bh / h;
  if (s > 1) s = 1;
  GdkPixbuf* fit = gdk_pixbuf_scale_simple(full, (int)(w * s), (int)(h * s), GDK_INTERP_BILINEAR);
  printf("%dx%d\n", gdk_pixbuf_get_width(fit), gdk_pixbuf_get_height(fit));
  g_object_unref(fit);
  g_object_unref(full);
  return 0;
}
C
# shellcheck disable=SC2046
cc -O2 -o "$dir/fit" "$dir/fit.c" $(pkg-config --cflags --libs gdk-pixbuf-2.0)
"$dir/fit" make "$dir/big.png"
export PYTHONPATH=bench/compare
python3 - "$program" "$dir" <<'PY'
import os, sqlite3, sys
import first_frame as ff

program, folder = sys.argv[1], sys.argv[2]
data = os.path.join(folder, "data")
xvfb, display = ff.start_display()
try:
    ff.run_ours(program, data, display)  # the first start makes the database
    with open(os.path.join(folder, "big.png"), "rb") as f:
        png = f.read()
    db = sqlite3.connect(os.path.join(data, "vornic.db"))
    db.execute("INSERT INTO item (id, space_id, folder_id, kind, title, source, position, created_at, updated_at)"
               " SELECT 'bigpicture00', space_id, NULL, 'file', 'big.png', 'big.png\n', 1e9, created_at, updated_at"
               " FROM item LIMIT 1")
    db.execute("INSERT INTO blob (item_id, name, mime, data, updated_at)"
               " VALUES ('bigpicture00', 'big.png', 'image/png', ?, '2026-01-01T00:00:00Z')", (png,))
    db.execute("INSERT INTO meta (k, v) VALUES ('last', 'bigpicture00') ON CONFLICT(k) DO UPDATE SET v = excluded.v")
    db.commit()
    db.close()
    print(f"picture 8000 x 6000, PNG of {len(png) / 1e6:.1f} MB")
finally:
    xvfb.kill()
    xvfb.wait()
PY
python3 - "$program" "$dir" "${RUNS:-9}" <<'PY'
import os, sys
import first_frame as ff

program, folder, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = os.path.join(folder, "data")
xvfb, display = ff.start_display()
try:
    # The peer fits into the picture area of our window at its first size: 1,016 × 790 less the
    # 24-pixel margins.
    ff.compare("open to the first fitted frame / GdkPixbuf decoding and fitting the file",
               lambda: ff.run_ours(program, data, display),
               lambda: ff.run_peer([os.path.join(folder, "fit"), os.path.join(folder, "big.png"), "968", "742"]),
               "gdk_pixbuf_new_from_file + gdk_pixbuf_scale_simple (bilinear)", runs=runs)
finally:
    xvfb.kill()
    xvfb.wait()
PY
