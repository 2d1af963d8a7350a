#!/usr/bin/env bash
# Side by side: our Word import and export against pandoc on the same 10,000-line document.
# Needs pandoc; run after `make bench` has built build-bench/.
set -euo pipefail
cd "$(dirname "$0")/../.."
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
echo "== ours"
VORNIC_BENCH_DOCX="$dir/long.docx" build-bench/bench/bench_docx --benchmark_min_time=1
echo "== pandoc -f docx -t html (import)"
/usr/bin/time -f "%e s, peak %M KB" pandoc -f docx -t html "$dir/long.docx" -o "$dir/out.html"
echo "== pandoc -f html -t docx (export)"
/usr/bin/time -f "%e s, peak %M KB" pandoc -f html -t docx "$dir/long.html" -o "$dir/out.docx"
