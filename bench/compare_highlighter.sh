#!/usr/bin/env bash
# Side by side, in process against in process: our lexer and highlight.js (from the npm registry,
# run with node) colouring the same 50,000-line script, and the same 50,000-line HTML page. Each
# side times repeated colourings inside its own process, after a warm-up; the two sides run in
# turn, three rounds, and the medians and spread of all rounds are printed with their ratio.
# Needs node and npm; installs highlight.js under build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/compare/install.sh python3
command -v node >/dev/null && command -v npm >/dev/null || source bench/compare/install.sh nodejs npm
dir=build-bench/highlighter
mkdir -p "$dir"
[ -d "$dir/node_modules/highlight.js" ] || npm install --silent --prefix "$dir" highlight.js@11 >/dev/null
export VORNIC_BENCH_JS_OUT="$PWD/$dir/big.js" VORNIC_BENCH_HTML_OUT="$PWD/$dir/big.html"
cat > "$dir/run.js" <<'JS'
// Prints the time of each of five colourings, in ms, one a line.
const [lang, file] = process.argv.slice(2);
const hljs = require('highlight.js/lib/core');
hljs.registerLanguage('javascript', require('highlight.js/lib/languages/javascript'));
hljs.registerLanguage('xml', require('highlight.js/lib/languages/xml'));
hljs.registerLanguage('css', require('highlight.js/lib/languages/css'));
const text = require('fs').readFileSync(file, 'utf8');
hljs.highlight(text, { language: lang });  // warm up
for (let i = 0; i < 5; i++) {
  const t0 = process.hrtime.bigint();
  hljs.highlight(text, { language: lang });
  console.log((Number(process.hrtime.bigint() - t0) / 1e6).toFixed(3));
}
JS
compare() {  # label, our benchmark program, its filter, highlight.js language, the file
  local ours="" peer=""
  for round in 1 2 3; do
    ours+=$("$2" --benchmark_filter="$3" --benchmark_repetitions=5 --benchmark_format=csv 2>/dev/null |
      awk -F, -v f="\"$3\"" '$1 == f { printf "%s ", $3 }')
    peer+=$(node "$dir/run.js" "$4" "$5" | tr '\n' ' ')
  done
  python3 - "$1" "$ours" "$peer" <<'PY'
import statistics, sys
label, ours, peer = sys.argv[1], [float(x) for x in sys.argv[2].split()], [float(x) for x in sys.argv[3].split()]
print(label)
for name, v in (("ours", ours), ("peer", peer)):
    print(f"  {name:<6} median {statistics.median(v):9.1f} ms   min {min(v):9.1f}   max {max(v):9.1f}   ({len(v)} runs)")
print(f"  ratio  {statistics.median(peer) / statistics.median(ours):.2f} (peer / ours; above 1: ours is faster)")
PY
}
build-bench/bench/bench_code_lexer --benchmark_filter=BM_ColourWholeFile >/dev/null 2>&1  # writes big.js
build-bench/bench/bench_code_view --benchmark_filter=BM_ColourWholePage >/dev/null 2>&1   # writes big.html
compare "colour a 50,000-line script" build-bench/bench/bench_code_lexer BM_ColourWholeFile javascript "$dir/big.js"
compare "colour a 50,000-line HTML page" build-bench/bench/bench_code_view BM_ColourWholePage xml "$dir/big.html"
