#!/usr/bin/env bash
# Side by side: Word import and export of the same 10,000-line document, ours (vornic_compare)
# against pandoc, each as a whole process from start to exit, reading and writing files;
# interleaved runs, medians and spread. Run after `make bench` has built build-bench/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/compare/install.sh pandoc python3
dir=build-bench/compare-docx
mkdir -p "$dir"
python3 - "$dir/long.md" <<'PY'
import sys
with open(sys.argv[1], 'w') as f:
    for i in range(10000):
        if i % 50 == 0: f.write(f"\n## Section {i // 50}\n\n")
        elif i % 7 == 0: f.write(f"- Item {i} with **bold** words\n")
        else: f.write(f"\nLine {i} of the long document, with *some formatting* and more words after it.\n")
PY
pandoc "$dir/long.md" -o "$dir/long.docx"
pandoc "$dir/long.md" -o "$dir/long.html"
cmp=build-bench/bench/vornic_compare
# Each side exports the same document from its own HTML form of it.
$cmp docx-to-source "$dir/long.docx" "$dir/long.source.html"
python3 bench/compare/timing.py --runs "${RUNS:-7}" --label "import: .docx to HTML" \
  --ours "$cmp docx-to-source $dir/long.docx $dir/ours.html" \
  --peer "pandoc -f docx -t html $dir/long.docx -o $dir/pandoc.html"
python3 bench/compare/timing.py --runs "${RUNS:-7}" --label "export: HTML to .docx" \
  --ours "$cmp source-to-docx $dir/long.source.html $dir/ours.docx" \
  --peer "pandoc -f html -t docx $dir/long.html -o $dir/pandoc.docx"
