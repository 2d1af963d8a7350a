#!/usr/bin/env bash
# The real program on the 5,000-node board at its fitted zoom: a sticky note is selected and
# nudged with Shift+arrow keys, each timed from the key event to the first change of the screen's
# pixels around it (bench/compare/board_keys.c, built here, sends the keys through XTest); then the
# wheel is turned over it a step down and a step up in turn, each step panning the board by 48
# pixels, timed the same way.
# VORNIC_PROGRAM picks another build of the program. Run after `make bench` has built build-bench/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/compare/install.sh libx11-dev libxtst-dev gcc xvfb xdotool
dir=build-bench/compare-board
rm -rf "$dir" && mkdir -p "$dir/data"
cc -O2 -o "$dir/keys" bench/compare/board_keys.c -lX11 -lXtst
build-bench/bench/vornic_compare seed-board "$dir/data" "$dir/at.txt"
read -r x y zoom < "$dir/at.txt"
exec 3< <(Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp -noreset 2>/dev/null)
xvfb=$!
read -r num <&3
export DISPLAY=:$num
VORNIC_DATA="$dir/data" VORNIC_LANG=en NO_AT_BRIDGE=1 FONTCONFIG_FILE="$PWD/tests/fonts.conf" \
  "${VORNIC_PROGRAM:-build-bench/vornic}" 2>/dev/null &
app=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
win=$(xdotool search --sync --onlyvisible --name 'items' | head -1)
xdotool windowfocus --sync "$win"
sleep 2
echo "nudging a note on the 5,000-node board at zoom $zoom"
"$dir/keys" "$win" "$x" "$y" 1016 "${PRESSES:-40}"
echo "panning the same board with the wheel"
"$dir/keys" "$win" "$x" "$y" 1016 "${PRESSES:-40}" wheel
