#!/usr/bin/env bash
# The full benchmarks, from a clean Release build (-O3, as shipped):
#   1. qrv410 as whole processes: `qrv410 info` and `qrv410 dump --json` against a program that only
#      loads the module (module_load_only), each run RUNS times after a warm-up; median wall time
#      and peak memory;
#   2. module_bench in full: single items, method runs, the whole model against its replay floor,
#      allocations, 1 and 2 apartments, and the JSON writing of the dump;
#   3. the comparisons, and last the summary line of module_bench:
#      sweep/replay R; own allocations per sweep A, per method run M; 2 threads S× of 1
#
#   scripts/bench.sh [RUNS]      RUNS: runs of each process (default 15)
#
# Figures from a machine that does other work at the same time are not worth quoting: run it idle.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-15}
scripts/setup.sh tests
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target module_bench module_load_only qrv410

bin=build/release/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command RUNS times (after one warm-up run) and prints the median wall time in ms and the
# median peak memory in MiB, the process as a whole.
measure() {
  local name=$1 i start end
  shift
  "$@" >/dev/null
  : >"$work/$name.times"
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/$name.memory" "$@" >/dev/null
    end=$(date +%s%N)
    echo "$(((end - start) / 1000)) $(cat "$work/$name.memory")" >>"$work/$name.times"
  done
  python3 - "$name" "$work/$name.times" <<'EOF'
import statistics, sys
rows = [line.split() for line in open(sys.argv[2])]
wall = statistics.median(float(r[0]) / 1000 for r in rows)
memory = statistics.median(float(r[1]) / 1024 for r in rows)
print(f"{sys.argv[1]:<28} {wall:8.1f} ms  {memory:6.1f} MiB peak   (median of {len(rows)}; min {min(float(r[0]) for r in rows) / 1000:.1f} ms)")
open(sys.argv[2] + ".median", "w").write(f"{wall}\n")
EOF
}

echo "== whole processes"
measure load_only "$bin/module_load_only"
measure info "$bin/qrv410" info
measure dump_json "$bin/qrv410" dump --json
"$bin/qrv410" dump --json >"$work/dump.json"

echo "== module_bench"
QRV_DUMP_JSON="$work/dump.json" "$bin/module_bench" --benchmark_out="$work/bench.json" --benchmark_out_format=json | tee "$work/bench.txt"

echo "== comparisons"
python3 - "$work" <<'EOF'
import json, sys
work = sys.argv[1]
median = lambda name: float(open(f"{work}/{name}.times.median").read())
runs = {b["name"]: b for b in json.load(open(f"{work}/bench.json"))["benchmarks"] if b.get("run_type") == "iteration"}
def ms(name):
    b = runs[name]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale
load, info, dump = median("load_only"), median("info"), median("dump_json")
bound = load + ms("BM_factory_sweep") + ms("BM_dump_json_writing")
print(f"qrv410 info: {info:.1f} ms = {info / load:.2f}x of loading the module alone ({load:.1f} ms); target 1.5x")
print(f"qrv410 dump --json: {dump:.1f} ms; loading + the factory sweep + the JSON writing: {bound:.1f} ms "
      f"({load:.1f} + {ms('BM_factory_sweep'):.1f} + {ms('BM_dump_json_writing'):.1f}); {dump / bound:.2f}x of that")
EOF
# module_bench colours its lines on a terminal (tee keeps the escapes, such as ESC[m before the summary).
sed 's/\x1b\[[0-9;]*m//g' "$work/bench.txt" | grep '^sweep/replay'
