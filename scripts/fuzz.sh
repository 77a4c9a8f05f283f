#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with the fuzz preset (Debian's clang 16; the project's
# libraries compiled with -fsanitize=fuzzer-no-link,address,undefined in build/fuzz, rebuilt only
# where a source changed) and runs each for SECONDS.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]    default 5 seconds, every target; e.g.
#   scripts/fuzz.sh 600 reply_frame_fuzzer   ten minutes of one target
#
# Each target keeps its corpus in build/fuzz/<target>/corpus, reused by the next run (the data set
# file target's starts with the factory data set); a finding is written to build/fuzz/<target>/
# as crash-*, leak-*, timeout-* or oom-* and fails the run. Each run's log is
# build/fuzz/<target>/last_run.log; its executions are printed.
set -euo pipefail
cd "$(dirname "$0")/.."

all=(frame_fuzzer hart_ip_fuzzer serial_reader_fuzzer io_system_fuzzer item_name_fuzzer data_set_value_fuzzer reply_frame_fuzzer data_set_file_fuzzer
     registration_store_fuzzer tool_value_fuzzer)
seconds=${1:-5}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for target in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $target "* ]] || { echo "unknown fuzz target: $target (one of: ${all[*]})" >&2; exit 2; }
done

out=build/fuzz
cmake --preset fuzz >/dev/null
nice cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"

failed=0
for target in "${targets[@]}"; do
  dir=$out/$target
  mkdir -p "$dir/corpus"
  if [ "$target" = data_set_file_fuzzer ] && [ -z "$(ls -A "$dir/corpus")" ]; then
    cp refhost/factory_data_set.json "$dir/corpus/"
  fi
  if nice "$out/bin/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/" \
       "$dir/corpus" 2>"$dir/last_run.log"; then
    runs=$(grep -m1 '^stat::number_of_executed_units' "$dir/last_run.log" | awk '{print $2}')
    echo "$target: ${runs:-?} executions in ${seconds} s"
  else
    echo "$target: FAILED (log: $dir/last_run.log)" >&2
    tail -n 40 "$dir/last_run.log" >&2
    failed=1
  fi
done
exit $failed
