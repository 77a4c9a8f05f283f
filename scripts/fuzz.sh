#!/usr/bin/env bash
# Builds the libFuzzer target of the simulated device's frame reader with Debian's clang
# (-fsanitize=fuzzer,address,undefined; only the simulator's sources, into build/fuzz) and runs it.
#
#   scripts/fuzz.sh [SECONDS]    default 5; e.g. scripts/fuzz.sh 600 for a longer run
#
# The corpus grows in build/fuzz/corpus and is reused by the next run; a finding is written to
# build/fuzz/ as crash-*, leak-* or timeout-* and ends the run with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
out=build/fuzz
mkdir -p "$out/corpus"
sources=(simulator/frame.cpp simulator/values.cpp simulator/device_state.cpp simulator/device.cpp simulator/link.cpp
         simulator/fuzz/frame_fuzzer.cpp)
binary=$out/frame_fuzzer
# Rebuilt only when a source is newer than the program.
if [ ! -x "$binary" ] || [ -n "$(find simulator \( -name '*.cpp' -o -name '*.h' \) -newer "$binary" | head -1)" ]; then
  clang++ -std=c++20 -O1 -g -Wall -Wextra -Werror -I. \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
    "${sources[@]}" -o "$binary"
fi
"$binary" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" 2>"$out/last_run.log" || {
  tail -n 40 "$out/last_run.log" >&2
  exit 1
}
grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$out/last_run.log" || true
