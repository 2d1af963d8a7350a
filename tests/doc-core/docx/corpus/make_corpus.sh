#!/usr/bin/env bash
# Remakes the .docx fixtures in this folder with other programs (pandoc, LibreOffice Writer,
# python-docx from Debian). The fixtures are committed; this only documents how they were made.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A small picture for the documents to hold.
python3 - "$tmp/dot.png" <<'PY'
import struct, sys, zlib
w, h = 4, 3
raw = b''.join(b'\x00' + b'\xff\x00\x00' * w for _ in range(h))
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
open(sys.argv[1], 'wb').write(png)
PY

cat > "$tmp/sample.md" <<'MD'
---
title: Sample from pandoc
---

# Heading one

A paragraph with **bold**, *italic*, ~~struck~~ and `code` and a [link](https://example.com/page).

## Heading two

- first bullet
- second bullet
    - nested bullet

1. one
2. two

> A quoted line.

| Name | Qty |
|------|-----|
| apple | 3 |
| pear | 5 |

![A dot](dot.png)
MD
(cd "$tmp" && pandoc sample.md -o pandoc.docx)
cp "$tmp/pandoc.docx" pandoc.docx

cat > "$tmp/writer.html" <<'HTML'
<html><head><title>Sample from Writer</title></head><body>
<h1>Writer heading</h1>
<p>Plain text, <b>bold</b>, <i>italic</i>, <u>underlined</u>, <span style="color:#c0392b">red</span>.</p>
<h2>Lists</h2>
<ul><li>alpha</li><li>beta</li></ul>
<ol><li>uno</li><li>dos</li></ol>
<p style="text-align:center">Centred line</p>
<table border="1"><tr><th>Col A</th><th>Col B</th></tr><tr><td>1</td><td>2</td></tr></table>
<p><a href="https://example.org/">A link</a></p>
<p><img src="dot.png" alt="dot"></p>
</body></html>
HTML
(cd "$tmp" && soffice --headless --convert-to docx:"MS Word 2007 XML" writer.html >/dev/null 2>&1)
cp "$tmp/writer.docx" libreoffice.docx

/usr/bin/python3 - "$tmp/dot.png" python-docx.docx <<'PY'
import sys
from docx import Document
from docx.shared import Pt, RGBColor
d = Document()
d.core_properties.title = 'Sample from python-docx'
d.add_heading('Report', level=1)
p = d.add_paragraph('Intro with ')
r = p.add_run('bold'); r.bold = True
p.add_run(' and ')
r = p.add_run('coloured'); r.font.color.rgb = RGBColor(0x1a, 0x73, 0xe8)
r = p.add_run(' big'); r.font.size = Pt(16)
d.add_heading('Tasks', level=2)
d.add_paragraph('first point', style='List Bullet')
d.add_paragraph('second point', style='List Bullet')
d.add_paragraph('step one', style='List Number')
d.add_paragraph('Quoted words', style='Quote')
t = d.add_table(rows=2, cols=2)
t.cell(0, 0).text = 'k'; t.cell(0, 1).text = 'v'
t.cell(1, 0).text = 'x'; t.cell(1, 1).text = 'y'
d.add_picture(sys.argv[1])
d.add_page_break()
d.add_paragraph('After the break')
d.save(sys.argv[2])
PY
