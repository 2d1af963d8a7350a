#!/usr/bin/env bash
# Side by side, whole process against whole process: our program from its start to the first
# frame of a 100,000-record, 10-column table item, and the sqlite3 shell printing every row of
# the same records held as an SQL table. Both read the same SQLite engine's file from a warm page
# cache; the shell's rows go to /dev/null. Prints medians and spread of interleaved runs, the ratio
# and the peak resident memory of both (ours at its first frame).
# Then, in process, the sort from a column's menu (on unchanged records, and right after an edit
# of a column the view filters by) and a cell commit (a value of the same length, and of another
# length) against SQLite's UPDATE of one cell with its file synced (benchmarks of
# build-bench/bench/bench_table_view, run in turns). The shell copies the store's log into the
# file when idle, between actions; that copy is timed on its own.
# Run after `make bench` has built build-bench/ (RUNS=9 by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/compare/install.sh sqlite3 xvfb python3
program=${VORNIC:-build-bench/vornic}
[ -x "$program" ] || { echo "build $program first (make bench)"; exit 1; }
dir=build-bench/compare-table
rm -rf "$dir"
mkdir -p "$dir/data"
export PYTHONPATH=bench/compare
# The fixture is made by a process of its own, so that its memory is not counted in the peer's
# peak (a child's peak includes the parent's pages before it executes the peer).
python3 - "$program" "$dir" <<'PY'
import json, os, random, sqlite3, sys
import first_frame as ff

program, folder = sys.argv[1], sys.argv[2]
data = os.path.join(folder, "data")
xvfb, display = ff.start_display()
try:
    # The program makes its database on a first start; the table item is added to it, with a
    # source as a table the program makes has: leaving an item whose source is empty deletes it,
    # and every later start would show another item.
    ff.run_ours(program, data, display)
    rng = random.Random(7)
    words = ["Đà Nẵng", "alpha", "Beta", "gamma ray", "Huế", "delta", "Tiếng Việt", "omega"]
    props = [{"id": "t", "name": "Name", "type": "title"}, {"id": "n", "name": "Qty", "type": "number"},
             {"id": "s", "name": "Status", "type": "select",
              "options": [{"id": f"o{i}", "name": f"Option {i}", "color": "blue"} for i in range(5)]},
             {"id": "d", "name": "Due", "type": "date"}, {"id": "c", "name": "Ok", "type": "checkbox"}]
    props += [{"id": f"x{k}", "name": "Note", "type": "text"} for k in range(5)]
    records = []
    for i in range(100000):
        v = {"t": f"{rng.choice(words)} {rng.randrange(1000)}", "n": rng.randrange(10000),
             "s": f"o{rng.randrange(5)}", "d": f"2024-{1 + rng.randrange(12):02}-{1 + rng.randrange(28):02}",
             "c": rng.randrange(2) == 0}
        for k in range(5):
            v[f"x{k}"] = rng.choice(words)
        records.append((f"r{i}", i, v))
    doc = {"properties": props,
           "rows": [{"id": rid, "v": v, "body": "", "position": pos} for rid, pos, v in records],
           "views": [{"id": "v", "name": "Table", "type": "table", "filters": [], "sort": [], "hidden": []}]}
    text = json.dumps(doc, ensure_ascii=False, sort_keys=True, separators=(",", ":"))
    db = sqlite3.connect(os.path.join(data, "vornic.db"))
    db.execute("INSERT INTO item (id, space_id, folder_id, kind, title, source, position, created_at, updated_at)"
               " SELECT 'bigtable0000', space_id, NULL, 'db', 'Big table', 'Big table', 1e9, created_at, updated_at"
               " FROM item LIMIT 1")
    db.execute("INSERT INTO item_data (id, data, updated_at) VALUES ('bigtable0000', ?, '2026-01-01T00:00:00Z')",
               (text,))
    db.execute("INSERT INTO meta (k, v) VALUES ('last', 'bigtable0000')"
               " ON CONFLICT(k) DO UPDATE SET v = excluded.v")
    db.commit()
    db.close()
    peer_db = os.path.join(folder, "peer.db")
    peer = sqlite3.connect(peer_db)
    peer.execute("CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT, qty INTEGER, status TEXT, due TEXT, ok INTEGER,"
                 " x0 TEXT, x1 TEXT, x2 TEXT, x3 TEXT, x4 TEXT)")
    peer.executemany("INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                     [(rid, v["t"], v["n"], v["s"], v["d"], int(v["c"]), v["x0"], v["x1"], v["x2"], v["x3"],
                       v["x4"]) for rid, _, v in records])
    peer.commit()
    peer.close()
    print(f"table document {len(text) / 1e6:.1f} MB, 100,000 records x 10 columns")
finally:
    xvfb.kill()
    xvfb.wait()
PY
python3 - "$program" "$dir" "${RUNS:-9}" <<'PY'
import os, sys
import first_frame as ff

program, folder, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
data, peer_db = os.path.join(folder, "data"), os.path.join(folder, "peer.db")
xvfb, display = ff.start_display()
try:
    ff.compare("start to the first frame of the table / sqlite3 printing every row",
               lambda: ff.run_ours(program, data, display),
               lambda: ff.run_peer(["sqlite3", peer_db, "SELECT * FROM t"]),
               "sqlite3 peer.db 'SELECT * FROM t' > /dev/null", runs=runs)
    import sqlite3
    db = sqlite3.connect(os.path.join(data, "vornic.db"))
    opened = db.execute("SELECT v FROM meta WHERE k = 'last'").fetchone()
    db.close()
    if opened != ("bigtable0000",):
        sys.exit(f"the runs did not all open the table (last item {opened})")
finally:
    xvfb.kill()
    xvfb.wait()
PY
# In process against in process: a cell commit (set, JSON text, store with its sync, re-order) and
# a sort from a column's menu (undo step, JSON text, store, order, frame) on the same 100,000
# records opened from their stored document, beside SQLite's own UPDATE of one cell of them with
# the file synced; each benchmark in a process of its own, in turns.
python3 - "${RUNS:-9}" <<'PY'
import json, statistics, subprocess, sys
runs = max(3, int(sys.argv[1]) // 2)
names = {"BM_CellCommit/iterations:50": "cell commit (same length)",
         "BM_CellCommitNewLength/iterations:50": "cell commit (new length)",
         "BM_MenuSort/col:0/iterations:20": "sort by the title", "BM_MenuSort/col:1/iterations:20": "sort by a number",
         "BM_MenuSortAfterEdit/col:0/iterations:20": "sort by the title after an edit",
         "BM_MenuSortAfterEdit/col:1/iterations:20": "sort by a number after an edit",
         "BM_IdleLogCopy/iterations:10": "idle copy of the log (not in any action)",
         "BM_PeerUpdateWithFsync/wal:0/iterations:50": "UPDATE + sync (rollback journal)",
         "BM_PeerUpdateWithFsync/wal:1/iterations:50": "UPDATE + sync (WAL)"}
times = {n: [] for n in names}
for _ in range(runs):
    for flt in ["^BM_CellCommit", "BM_PeerUpdateWithFsync", "BM_MenuSort", "BM_IdleLogCopy"]:
        out = subprocess.run(["build-bench/bench/bench_table_view", "--benchmark_filter=" + flt,
                              "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
        for b in json.loads(out)["benchmarks"]:
            if b["name"] in times:
                times[b["name"]].append(b["real_time"])
print(f"== in process, {runs} interleaved runs of each (ms, wall)")
for n, label in names.items():
    v = times[n]
    print(f"{label:42} median {statistics.median(v):7.2f}  min {min(v):7.2f}  max {max(v):7.2f}")
for c in ["BM_CellCommit/iterations:50", "BM_CellCommitNewLength/iterations:50"]:
    cell = statistics.median(times[c])
    for n in ["BM_PeerUpdateWithFsync/wal:0/iterations:50", "BM_PeerUpdateWithFsync/wal:1/iterations:50"]:
        print(f"ratio {names[n]} / {names[c]} (target at least 1.0): {statistics.median(times[n]) / cell:.2f}")
for n in ["BM_MenuSort/col:0/iterations:20", "BM_MenuSort/col:1/iterations:20", "BM_MenuSortAfterEdit/col:0/iterations:20",
          "BM_MenuSortAfterEdit/col:1/iterations:20"]:
    print(f"{names[n]} within 100 ms: {statistics.median(times[n]):.1f} ms")
PY
