#!/usr/bin/env bash
# Real-document sweep: a corpus made from what installed Debian packages carry (LibreOffice's
# templates converted to .docx by LibreOffice, pandoc-made .docx from the packages' Markdown, the
# packages' HTML pages under /usr/share/doc), each file imported and exported by our code (the
# convert command of vornic_compare, built from our libraries) and by pandoc, process against
# process.
# Reports crashes and failures, times, and what each side kept (headings, list items, tables,
# pictures, links, words).
#
# Environment: VORNIC_SWEEP_LIMIT (files per source, default all), VORNIC_SWEEP_JOBS (files run
# side by side, default 4; both programs run under the same load), VORNIC_SWEEP_REBUILD=1 (make
# the corpus again). Output: build-bench/real-documents/report.txt and results.jsonl.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

need=()
for p in pandoc libreoffice-writer-nogui python3 cmake ninja-build g++; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}"
fi

if [ ! -f build-bench/build.ninja ]; then
  bash scripts/install-deps.sh --test
  cmake -S . -B build-bench -G Ninja -DVORNIC_BENCH=ON -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build-bench --target vornic_compare
cmp=$root/build-bench/bench/vornic_compare

out=$root/build-bench/real-documents
corpus=$out/corpus
limit=${VORNIC_SWEEP_LIMIT:-0}
take() { if [ "$limit" -gt 0 ]; then head -n "$limit"; else cat; fi; }
# A file name for a path: its folders joined by "_".
flat() { echo "$1" | sed 's|^/||; s|/|_|g'; }

if [ "${VORNIC_SWEEP_REBUILD:-0}" = 1 ]; then rm -rf "$corpus"; fi
if [ ! -d "$corpus" ]; then
  mkdir -p "$corpus"/lo "$corpus"/md "$corpus"/html "$out"/tmp
  echo "making the corpus in $corpus"
  # LibreOffice's templates, converted in one run.
  mkdir -p "$out/tmp/ott"
  find /usr/lib/libreoffice/share/template -name '*.ott' | sort | take | while read -r f; do
    cp "$f" "$out/tmp/ott/$(flat "$f")"
  done
  if compgen -G "$out/tmp/ott/*.ott" >/dev/null; then
    HOME="$out/tmp" timeout 1800 soffice --headless --convert-to docx:"MS Word 2007 XML" --outdir "$corpus/lo" \
      "$out"/tmp/ott/*.ott >/dev/null 2>&1 || true
  fi
  # The packages' Markdown, made into Word files by pandoc.
  find /usr/share/doc -type f \( -name '*.md' -o -name '*.md.gz' -o -name '*.markdown' \) | sort | take |
    while read -r f; do
      name=$(flat "$f")
      name=${name%.gz}
      case "$f" in *.gz) gzip -dc "$f" >"$out/tmp/$name" || continue ;; *) cp "$f" "$out/tmp/$name" ;; esac
      timeout 120 pandoc -f markdown -o "$corpus/md/${name%.*}.docx" "$out/tmp/$name" 2>/dev/null || true
    done
  # The packages' HTML pages as they are.
  find /usr/share/doc -type f \( -name '*.html' -o -name '*.htm' -o -name '*.html.gz' \) | sort | take |
    while read -r f; do
      name=$(flat "$f")
      case "$f" in *.gz) gzip -dc "$f" >"$corpus/html/${name%.gz}" || true ;; *) cp "$f" "$corpus/html/$name" ;; esac
    done
  rm -rf "$out/tmp"
fi

/usr/bin/python3 - "$cmp" "$corpus" "$out" "${VORNIC_SWEEP_JOBS:-4}" <<'PY'
import concurrent.futures, json, os, statistics, subprocess, sys, tempfile, time

cmp, corpus, out, jobs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
KINDS = ["headings", "list_items", "tables", "images", "links", "words"]

def run(cmd, timeout=300):
    t0 = time.perf_counter()
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        code, stdout, stderr = p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        code, stdout, stderr = "timeout", b"", b""
    return {"code": code, "ms": (time.perf_counter() - t0) * 1000, "out": stdout, "err": stderr[-300:]}

def status(r):
    if r["code"] == 0: return "ok"
    if r["code"] == "timeout": return "hang"
    if isinstance(r["code"], int) and r["code"] < 0: return "crash"  # ended by a signal
    return "failed"

# What pandoc's reading kept, from its document tree.
def pandoc_kept(tree):
    k = dict.fromkeys(KINDS, 0)
    def walk(x):
        if isinstance(x, dict):
            t = x.get("t")
            if t == "Header": k["headings"] += 1
            elif t in ("BulletList", "OrderedList"):
                items = x["c"] if t == "BulletList" else x["c"][1]
                k["list_items"] += len(items)
            elif t == "Table": k["tables"] += 1
            elif t == "Image": k["images"] += 1
            elif t == "Link": k["links"] += 1
            elif t == "Str": k["words"] += 1
            for v in x.values(): walk(v)
        elif isinstance(x, list):
            for v in x: walk(v)
    walk(tree.get("blocks", []))
    return k

def one(path, group):
    fmt = "docx" if path.endswith(".docx") else "html"
    with tempfile.TemporaryDirectory() as tmp:
        o = lambda ext: os.path.join(tmp, "out." + ext)
        ours_word = run([cmp, "convert", path, o("docx")])
        ours_page = run([cmp, "convert", path, o("html")])
        theirs_word = run(["pandoc", "-f", fmt, path, "-o", o("docx")])
        theirs_page = run(["pandoc", "-s", "-f", fmt, path, "-o", o("html")])
        tree = run(["pandoc", "-f", fmt, "-t", "json", path])
    ours_kept = None
    if status(ours_word) == "ok":
        ours_kept = {k: v for k, v in json.loads(ours_word["out"]).items() if k in KINDS}
    theirs_kept = pandoc_kept(json.loads(tree["out"])) if status(tree) == "ok" else None
    return {"file": os.path.relpath(path, corpus), "group": group,
            "ours": {"word": status(ours_word), "page": status(ours_page),
                     "word_ms": ours_word["ms"], "page_ms": ours_page["ms"], "kept": ours_kept,
                     "error": (ours_word["err"] or ours_page["err"]).decode("utf-8", "replace")},
            "pandoc": {"word": status(theirs_word), "page": status(theirs_page),
                       "word_ms": theirs_word["ms"], "page_ms": theirs_page["ms"], "kept": theirs_kept}}

files = []
for group in ("lo", "md", "html"):
    d = os.path.join(corpus, group)
    for name in sorted(os.listdir(d)) if os.path.isdir(d) else []:
        files.append((os.path.join(d, name), group))
results = []
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for r in pool.map(lambda f: one(*f), files):
        results.append(r)
with open(os.path.join(out, "results.jsonl"), "w") as f:
    for r in results: f.write(json.dumps(r, ensure_ascii=False) + "\n")

lines = []
say = lines.append
names = {"lo": "LibreOffice templates (.docx)", "md": "package Markdown via pandoc (.docx)", "html": "package HTML pages"}
say("Real-document sweep: %d files, %d side by side" % (len(results), jobs))
for group in ("lo", "md", "html", None):
    rs = [r for r in results if group is None or r["group"] == group]
    if not rs: continue
    say("")
    say("== %s: %d files" % (names[group] if group else "all", len(rs)))
    for side in ("ours", "pandoc"):
        tally = {}
        for r in rs:
            for step in ("word", "page"):
                tally[r[side][step]] = tally.get(r[side][step], 0) + 1
        say("  %-7s runs: %s" % (side, ", ".join("%s %d" % kv for kv in sorted(tally.items()))))
    for step, what in (("word", "import and Word export"), ("page", "import and HTML page export")):
        both = [r for r in rs if r["ours"][step] == "ok" and r["pandoc"][step] == "ok"]
        if not both: continue
        ours = [r["ours"][step + "_ms"] for r in both]
        theirs = [r["pandoc"][step + "_ms"] for r in both]
        ratios = [t / o for o, t in zip(ours, theirs) if o > 0]
        say("  %s (%d files, whole processes): ours median %.1f ms, total %.2f s; pandoc median %.1f ms, "
            "total %.2f s; pandoc/ours per file: median %.1f, range %.1f-%.1f" % (
                what, len(both), statistics.median(ours), sum(ours) / 1000, statistics.median(theirs),
                sum(theirs) / 1000, statistics.median(ratios), min(ratios), max(ratios)))
    kept = [r for r in rs if r["ours"]["kept"] and r["pandoc"]["kept"]]
    if kept:
        say("  kept (%d files read by both):  %s" % (len(kept), "  ".join(
            "%s %d/%d" % (k, sum(r["ours"]["kept"][k] for r in kept), sum(r["pandoc"]["kept"][k] for r in kept))
            for k in KINDS)))
        say("    (ours/pandoc; words are ours as blank-separated words, pandoc's as its word tokens)")
        for k in ("headings", "list_items", "tables", "images"):
            fewer = [r for r in kept if r["ours"]["kept"][k] < r["pandoc"]["kept"][k]]
            more = [r for r in kept if r["ours"]["kept"][k] > r["pandoc"]["kept"][k]]
            if fewer or more:
                say("    %s: ours fewer in %d files, more in %d%s" % (
                    k, len(fewer), len(more), (", e.g. " + ", ".join(r["file"] for r in (fewer or more)[:3]))))
bad = [r for r in results if "crash" in (r["ours"]["word"], r["ours"]["page"]) or "hang" in (r["ours"]["word"], r["ours"]["page"])]
failed = [r for r in results if r["ours"]["word"] == "failed"]
say("")
say("ours crashed or hung: %d%s" % (len(bad), "".join("\n  " + r["file"] for r in bad)))
say("ours refused (with a message): %d%s" % (len(failed), "".join("\n  %s: %s" % (r["file"], r["ours"]["error"].strip()) for r in failed[:20])))
text = "\n".join(lines) + "\n"
open(os.path.join(out, "report.txt"), "w").write(text)
print(text, end="")
PY
