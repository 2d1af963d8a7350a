#!/usr/bin/env bash
# Key to pixels in the real window: a key pressed through XTest and the first change of the
# window's pixels, in our program with a page open and in Mousepad (a GTK text editor from
# Debian) with the same Markdown file, both in a window of the same size on a private Xvfb
# display, at 100, 10,000 and 50,000 lines; then the same with a document of as many
# paragraphs, beside Mousepad with the paragraphs' text, one a line. The key is typed at the
# start of the first line or paragraph (alternately "x" and BackSpace), where it moves the
# whole line.
# Installs what it needs from Debian; run after `make bench` has built build-bench/ (or set
# VORNIC to the program to time). SAMPLES sets the keys per case (default 40), SIZES the
# sizes (default "100 10000 50000") and KINDS the kinds ("page doc").
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
prog=${VORNIC:-$root/build-bench/vornic}
samples=${SAMPLES:-40}
sizes=${SIZES:-100 10000 50000}
kinds=${KINDS:-page doc}
dir=$root/build-bench/compare-keys
mkdir -p "$dir"

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v sqlite3 >/dev/null || need+=(sqlite3)
command -v mousepad >/dev/null || need+=(mousepad)
command -v gcc >/dev/null || need+=(gcc)
command -v dbus-daemon >/dev/null || need+=(dbus)
[ -f /usr/include/X11/extensions/XTest.h ] || need+=(libxtst-dev)
[ -f /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
[ -x "$prog" ] || { echo "no program at $prog: build it first (make bench)"; exit 1; }
gcc -O2 -Wall -o "$dir/key_to_pixels" bench/compare/key_to_pixels.c -lX11 -lXtst

# A display of our own.
exec 3< <(Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
read -r num <&3
export DISPLAY=:$num
# One session bus for Mousepad's runs.
dbus-daemon --session --fork --print-address=1 --print-pid=1 > "$dir/bus"
{ read -r bus_address; read -r bus_pid; } < "$dir/bus"
export DBUS_SESSION_BUS_ADDRESS=$bus_address
pids=()
cleanup() {
  kill "$bus_pid" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# The same file for both: a long first line, then headings, lists, tasks, a table and quotes
# among ordinary lines.
make_file() {
  local n=$1 out=$2
  awk -v n="$n" 'BEGIN {
    print "A first line of ordinary words that runs on for a while, so that a key typed at its start moves all of it"
    for (i = 1; i < n; i++) {
      k = i % 40
      if (k == 0) print "# Chapter " i
      else if (k == 10) print "## Section " i
      else if (k >= 12 && k < 15) print "- a list item with *some* emphasis, number " i
      else if (k == 15) print "- [ ] a task to do " i
      else if (k == 18) print "| Name | Value |"
      else if (k == 19) print "|---|--:|"
      else if (k == 20) print "| row " i " | **42** |"
      else if (k == 30) print "> a quoted line with a [link](https://example.org) in it"
      else print "An ordinary paragraph line with several words in it and some *emphasis*, line " i
    }
  }' > "$out"
}

# The same lines as a document: headings, and paragraphs with bold and italic words; and as
# plain text for the peer, one paragraph a line.
make_doc() {
  local md=$1 out=$2 txt=$3
  printf '<!--vorn:doc {"title":"Keys","size":"a4"}-->\n' > "$out"
  awk '{
    line = $0; tag = "p"
    if (line ~ /^# /) { tag = "h1"; line = substr(line, 3) }
    else if (line ~ /^## /) { tag = "h2"; line = substr(line, 4) }
    else if (line ~ /^[-|>] /) { line = substr(line, 3) }
    gsub(/\*\*/, "", line); gsub(/\*/, "", line); gsub(/\|/, " ", line)
    print line > "/dev/stderr"
    gsub(/&/, "\\&amp;", line); gsub(/</, "\\&lt;", line)
    sub(/several words/, "<strong>several words</strong>", line)
    sub(/emphasis/, "<em>emphasis</em>", line)
    print "<" tag ">" line "</" tag ">"
  }' "$md" >> "$out" 2> "$txt"
}

# Times keys into a window: finds the band of rows the typed line covers, then the samples.
time_keys() {
  local win=$1 label=$2 band top bottom
  # A loaded machine may take longer than the tool waits for the first key: try again.
  for _ in 1 2 3; do
    band=$("$dir/key_to_pixels" "$win" band) && break
    sleep 1
  done
  [ "${band%% *}" -ge 0 ] || { echo "$label: no change seen after a key"; exit 1; }
  read -r top bottom <<< "$band"
  echo "$label: rows $top to $bottom" >&2
  "$dir/key_to_pixels" "$win" "$top" "$bottom" "$samples" > "$dir/$label.txt"
  sort -n "$dir/$label.txt" | awk -v label="$label" '{ v[NR] = $1 } END {
    printf "%-26s median %7.2f ms   min %7.2f   max %7.2f   (%d keys)\n", label, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

wait_window() {  # pid, name pattern
  local w=""
  for _ in $(seq 1 300); do
    w=$(xdotool search --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1) && [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}

# Our program over a data folder whose last item is one of the given kind with the given source.
run_ours() {
  local kind=$1 n=$2 source=$3 label=$4
  local data=$dir/data-$kind-$n
  rm -rf "$data"
  VORNIC_DATA=$data VORNIC_LANG=en NO_AT_BRIDGE=1 "$prog" 2>/dev/null &
  pid=$!
  w=$(wait_window "$pid" "Vornic|Welcome|Chào")
  [ -n "$w" ] || { echo "our program showed no window"; exit 1; }
  xdotool windowfocus --sync "$w" key ctrl+q || true
  wait "$pid" 2>/dev/null || true
  sqlite3 "$data/vornic.db" "INSERT INTO item (id, space_id, folder_id, kind, title, source, created_at, updated_at)
    VALUES ('0000bench0k2p', (SELECT id FROM space LIMIT 1), NULL, '$kind', 'Keys', CAST(readfile('$source') AS TEXT),
            '2030-01-01T00:00:00.000Z', '2030-01-01T00:00:00.000Z');
    INSERT OR REPLACE INTO meta (k, v) VALUES ('last', '0000bench0k2p');"
  VORNIC_DATA=$data VORNIC_LANG=en NO_AT_BRIDGE=1 "$prog" 2>/dev/null &
  pid=$!
  pids+=("$pid")
  ours=$(wait_window "$pid" "^Keys")
  [ -n "$ours" ] || { echo "our program did not open the item"; exit 1; }
  sleep 1
  read -r width height < <(xdotool getwindowgeometry "$ours" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
  time_keys "$ours" "$label"
  xdotool windowfocus --sync "$ours" key ctrl+q || true
  wait "$pid" 2>/dev/null || true
}

# Mousepad on a file, its window the size of ours, with fresh settings and no caret blink.
run_peer() {
  local file=$1 label=$2
  local conf=$dir/config-$label
  rm -rf "$conf"
  mkdir -p "$conf/gtk-3.0"
  printf '[Settings]\ngtk-cursor-blink=false\n' > "$conf/gtk-3.0/settings.ini"
  XDG_CONFIG_HOME=$conf NO_AT_BRIDGE=1 mousepad "$file" > /dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  peer=""
  for _ in $(seq 1 300); do
    peer=$(xdotool search --onlyvisible --name "$(basename "$file")" 2>/dev/null | head -1) && [ -n "$peer" ] && break
    sleep 0.1
  done
  [ -n "$peer" ] || { echo "Mousepad showed no window"; exit 1; }
  xdotool windowsize "$peer" "$width" "$height"
  sleep 1
  xdotool windowfocus --sync "$peer" key ctrl+Home
  time_keys "$peer" "$label"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

for kind in $kinds; do
  for n in $sizes; do
    file=$dir/page-$n.md
    make_file "$n" "$file"
    if [ "$kind" = page ]; then
      run_ours note "$n" "$file" "vornic-page-$n"
      run_peer "$file" "mousepad-page-$n"
    else
      make_doc "$file" "$dir/doc-$n.html" "$dir/doc-$n.txt"
      run_ours doc "$n" "$dir/doc-$n.html" "vornic-doc-$n"
      run_peer "$dir/doc-$n.txt" "mousepad-doc-$n"
    fi
  done
done
