#!/usr/bin/env bash
# Side by side: our lexer and highlight.js (from the npm registry, run with node) colouring the
# same 50,000-line script. Needs node and npm; installs highlight.js under build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-bench/highlighter
mkdir -p "$dir"
[ -d "$dir/node_modules/highlight.js" ] || npm install --silent --prefix "$dir" highlight.js@11 >/dev/null
export VORNIC_BENCH_JS_OUT="$PWD/$dir/big.js"
build-bench/bench/bench_code_lexer --benchmark_filter=BM_ColourWholeFile
cat > "$dir/run.js" <<'JS'
const hljs = require('highlight.js/lib/core');
hljs.registerLanguage('javascript', require('highlight.js/lib/languages/javascript'));
const text = require('fs').readFileSync(process.argv[2], 'utf8');
hljs.highlight(text, { language: 'javascript' });  // warm up
const runs = 5, t0 = process.hrtime.bigint();
for (let i = 0; i < runs; i++) hljs.highlight(text, { language: 'javascript' });
console.log(`highlight.js whole file: ${(Number(process.hrtime.bigint() - t0) / 1e6 / runs).toFixed(1)} ms`);
JS
node "$dir/run.js" "$dir/big.js"

# The 50,000-line HTML page with script and style of the code editor's benchmark.
export VORNIC_BENCH_HTML_OUT="$PWD/$dir/big.html"
build-bench/bench/bench_code_view --benchmark_filter=BM_ColourWholePage
cat > "$dir/run_html.js" <<'JS'
const hljs = require('highlight.js/lib/core');
hljs.registerLanguage('xml', require('highlight.js/lib/languages/xml'));
hljs.registerLanguage('javascript', require('highlight.js/lib/languages/javascript'));
hljs.registerLanguage('css', require('highlight.js/lib/languages/css'));
const text = require('fs').readFileSync(process.argv[2], 'utf8');
hljs.highlight(text, { language: 'xml' });  // warm up
const runs = 5, t0 = process.hrtime.bigint();
for (let i = 0; i < runs; i++) hljs.highlight(text, { language: 'xml' });
console.log(`highlight.js whole HTML page: ${(Number(process.hrtime.bigint() - t0) / 1e6 / runs).toFixed(1)} ms`);
JS
node "$dir/run_html.js" "$dir/big.html"
