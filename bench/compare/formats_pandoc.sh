#!/usr/bin/env bash
# Side by side: our reader and pandoc (Debian's package) reading the same 5 MB document source
# as HTML. Run after `make bench` has built build-bench/.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v pandoc >/dev/null || { echo "pandoc is not installed (apt-get install pandoc)"; exit 1; }
dir=build-bench/formats
mkdir -p "$dir"
export VORNIC_BENCH_DOC_OUT="$PWD/$dir/big.html"
ours=$(build-bench/bench/bench_formats --benchmark_filter=BM_ReadSource --benchmark_format=csv 2>/dev/null |
  awk -F, '/^"BM_ReadSource"/ { print $3 }')  # real time in ms (the benchmark's unit)
best=""
for i in 1 2; do
  t0=$(date +%s%N)
  pandoc -f html -t json "$dir/big.html" -o /dev/null
  t=$(( ($(date +%s%N) - t0) / 1000000 ))
  [ -z "$best" ] || [ "$t" -lt "$best" ] && best=$t
done
size=$(stat -c %s "$dir/big.html")
echo "document source: $size bytes"
echo "ours (parse_source): ${ours} ms"
echo "pandoc -f html -t json: ${best} ms (best of 2)"
awk -v a="$best" -v b="$ours" 'BEGIN { printf "ratio: %.1f times faster\n", a / b }'
