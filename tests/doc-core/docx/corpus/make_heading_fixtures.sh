#!/usr/bin/env bash
# Remakes the two heading fixtures of this folder from our own texts: headings tied to an outline
# numbering whose levels show no marker ("none", as LibreOffice writes every heading style), and
# headings that really are numbered. One made by LibreOffice Writer from a flat ODF text, one by
# python-docx (Debian's python3-docx). The fixtures are committed; this documents how they were
# made.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for p in libreoffice-writer-nogui python3-docx; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ -n "${need[*]:-}" ]; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi

cat > "$tmp/lo-headings.fodt" <<'ODT'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:dc="http://purl.org/dc/elements/1.1/"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta><dc:title>Quarterly report</dc:title></office:meta>
 <office:automatic-styles>
  <text:list-style style:name="Numbered">
   <text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."/>
   <text:list-level-style-number text:level="2" style:num-format="a" style:num-suffix=")"/>
  </text:list-style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:h text:outline-level="1">Quarterly report</text:h>
  <text:p>Sales rose in every region.</text:p>
  <text:h text:outline-level="2">Tiếng Việt</text:h>
  <text:p>Doanh thu tăng ở mọi miền.</text:p>
  <text:h text:outline-level="3">Details</text:h>
  <text:list text:style-name="Numbered">
   <text:list-item><text:h text:outline-level="1">Numbered heading</text:h></text:list-item>
   <text:list-item><text:p>Numbered body</text:p>
    <text:list><text:list-item><text:h text:outline-level="2">Numbered subheading</text:h></text:list-item></text:list>
   </text:list-item>
  </text:list>
  <text:p>Closing line.</text:p>
 </office:text></office:body>
</office:document>
ODT
(cd "$tmp" && HOME="$tmp" soffice --headless --convert-to docx:"MS Word 2007 XML" lo-headings.fodt >/dev/null 2>&1)
cp "$tmp/lo-headings.docx" lo-headings.docx

/usr/bin/python3 - python-docx-headings.docx <<'PY'
import sys
from docx import Document
from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls, qn

d = Document()
d.core_properties.title = 'Numbered report'
numbering = d.part.numbering_part.element

def abstract(aid, fmts):
    levels = ''.join('<w:lvl w:ilvl="%d"><w:start w:val="1"/><w:numFmt w:val="%s"/><w:lvlText w:val="%s"/>'
                     '<w:lvlJc w:val="left"/></w:lvl>' % (i, f, '' if f == 'none' else '%%%d.' % (i + 1))
                     for i, f in enumerate(fmts))
    numbering.insert(0, parse_xml('<w:abstractNum %s w:abstractNumId="%d">%s</w:abstractNum>'
                                  % (nsdecls('w'), aid, levels)))
    numbering.append(parse_xml('<w:num %s w:numId="%d"><w:abstractNumId w:val="%d"/></w:num>'
                               % (nsdecls('w'), aid, aid)))

def num_pr(ppr, num_id, level):
    ppr.append(parse_xml('<w:numPr %s><w:ilvl w:val="%d"/><w:numId w:val="%d"/></w:numPr>'
                         % (nsdecls('w'), level, num_id)))

abstract(90, ['none', 'none', 'none'])        # an outline without markers
abstract(91, ['decimal', 'lowerLetter'])      # a numbering that shows "1." and "a."
# Heading 2 and Heading 3 carry the marker-less outline in their style, as LibreOffice's do.
for name, level in (('Heading 2', 1), ('Heading 3', 2)):
    num_pr(d.styles[name].element.get_or_add_pPr(), 90, level)

def numbered_heading(text, level, num_level):
    p = d.add_heading(text, level)
    num_pr(p._p.get_or_add_pPr(), 91, num_level)
    return p

numbered_heading('Introduction', 1, 0)
d.add_paragraph('Why the work was done.')
d.add_heading('Bối cảnh', 2)
d.add_paragraph('Văn bản tiếng Việt.')
numbered_heading('Method', 2, 1)
d.add_heading('Unnumbered detail', 3)
numbered_heading('Results', 1, 0)
d.add_paragraph('first point', style='List Bullet')
d.add_paragraph('Closing line.')
d.save(sys.argv[1])
PY
