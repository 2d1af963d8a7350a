#!/usr/bin/env bash
# Side by side: the program started on a data folder that reopens an HTML page, against a plain
# WebKitGTK window (bench/compare/preview_peer.c, built here) showing the same page; each timed
# as a whole process from its start to its first painted page, on a private Xvfb display.
# Run after `make bench` has built build-bench/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/compare/install.sh libwebkit2gtk-4.1-dev gcc pkg-config xvfb python3
dir=build-bench/compare-preview
rm -rf "$dir" && mkdir -p "$dir/data"
cc -O2 -o "$dir/peer" bench/compare/preview_peer.c $(pkg-config --cflags --libs webkit2gtk-4.1)
build-bench/bench/vornic_compare seed-html "$dir/data" "$dir/page.html"

# A private display: Xvfb picks a free number and writes it to the pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp -noreset 2>/dev/null)
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
read -r num <&3
env=(DISPLAY=:$num NO_AT_BRIDGE=1 FONTCONFIG_FILE="$PWD/tests/fonts.conf")
python3 bench/compare/timing.py --runs "${RUNS:-9}" --label "program start to the first painted preview" \
  --until "[prof] preview painted" --peer-until "painted" \
  --ours "env ${env[*]} VORNIC_PROF=1 VORNIC_LANG=en VORNIC_DATA=$dir/data ${VORNIC_PROGRAM:-build-bench/vornic}" \
  --peer "env ${env[*]} $dir/peer $dir/page.html"
