#!/usr/bin/env bash
# Side by side: our mind-map layout of 10,000 ideas and Graphviz `dot` laying out the same tree.
# Needs graphviz; run after `make bench` has built build-bench/.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=build-bench/compare-mindmap
mkdir -p "$dir"
VORNIC_BENCH_DOT_OUT="$dir/tree.dot" build-bench/bench/bench_mindmap
echo "== dot -Tplain (same tree)"
/usr/bin/time -f "%e s, peak %M KB" dot -Tplain "$dir/tree.dot" -o "$dir/tree.plain"
