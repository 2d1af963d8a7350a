#!/usr/bin/env bash
# Side by side: laying out the same 10,000-idea tree, ours (vornic_compare mindmap-layout: the
# outline read, every idea measured with the real fonts, positions written) against Graphviz dot
# (labels measured with the same DejaVu Sans through fontconfig, positions written as -Tplain),
# each as a whole process from start to exit; interleaved runs, medians and spread. Both sides use
# the pinned test fonts. Run after `make bench` has built build-bench/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/compare/install.sh graphviz fonts-dejavu-core python3
dir=build-bench/compare-mindmap
mkdir -p "$dir"
export FONTCONFIG_FILE="$PWD/tests/fonts.conf"
cmp=build-bench/bench/vornic_compare
$cmp mindmap-make "$dir/tree.md" "$dir/tree.dot"
python3 bench/compare/timing.py --runs "${RUNS:-3}" --warm 0 --label "lay out 10,000 ideas with real text measuring" \
  --ours "$cmp mindmap-layout $dir/tree.md $dir/ours.txt" \
  --peer "dot -Tplain $dir/tree.dot -o $dir/tree.plain"
