#!/usr/bin/env bash
# Side by side: reading the same 5 MB document source as HTML and writing the document out again,
# ours (vornic_compare read-source: our reader, then our source writer) against pandoc (Debian's
# package, HTML to its JSON tree), each as a whole process from start to exit; interleaved runs,
# medians and spread. Then our reader alone in process, for reference. Run after `make bench`
# has built build-bench/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/compare/install.sh pandoc python3
dir=build-bench/formats
mkdir -p "$dir"
export VORNIC_BENCH_DOC_OUT="$PWD/$dir/big.html"
inproc=$(build-bench/bench/bench_formats --benchmark_filter=BM_ReadSource --benchmark_format=csv 2>/dev/null |
  awk -F, '/^"BM_ReadSource"/ { print $3 }')
echo "document source: $(stat -c %s "$dir/big.html") bytes"
python3 bench/compare/timing.py --runs "${RUNS:-7}" --label "read HTML, write the document (whole processes)" \
  --ours "build-bench/bench/vornic_compare read-source $dir/big.html $dir/ours.html" \
  --peer "pandoc -f html -t json $dir/big.html -o $dir/pandoc.json"
echo "  (our reader alone, in process: ${inproc} ms; pandoc has no in-process form to set beside it)"
