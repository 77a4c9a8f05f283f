#!/usr/bin/env bash
# Builds and runs the tests, each build once, in two speeds:
#
#   scripts/test.sh         the Release build (-O3, as shipped) with every Linux test, the
#                           benchmark script with one run of each process (scripts/bench.sh 1), so
#                           that it keeps working and ends with its summary line, and the browser
#                           frame's tests in headless Chromium (scripts/browser-test.sh)
#   scripts/test.sh --all   the same, then the sanitizer build (AddressSanitizer +
#                           UndefinedBehaviorSanitizer, clang 16) with every Linux test, the race
#                           check (module_race_tests alone, built with ThreadSanitizer), the fuzz
#                           targets built by the fuzz preset and run a few seconds each
#                           (scripts/fuzz.sh SECONDS runs them longer) and the Windows cross-build,
#                           whose library and test suites run under Wine. CI runs this one.
#
# Each installs only the packages its stages need (scripts/setup.sh) and prints each stage's time
# at its end. scripts/time-fresh-root.sh times either in a fresh Debian 12 root.
set -euo pipefail
cd "$(dirname "$0")/.."

all=false
case "${1:-}" in
  --all) all=true ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--all]" >&2; exit 2 ;;
esac

started=$SECONDS
if $all; then scripts/setup.sh all; else scripts/setup.sh tests; fi
jobs=$(nproc 2>/dev/null || echo 2)

# Runs a stage: its name first, its time in seconds at its end.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}
build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"; }
run_tests() { ctest --preset "$1" -j "$jobs"; }
# The benchmark script with one run of each process: that it still runs to its summary line, not
# what it measures (the machine is busy with the tests' builds).
run_bench() {
  local log
  log=$(mktemp)
  scripts/bench.sh 1 >"$log" 2>&1 || { cat "$log"; rm -f "$log"; return 1; }
  if ! tail -n 1 "$log" | grep -q '^sweep/replay '; then
    cat "$log"
    echo "scripts/bench.sh 1 did not end with its summary line"
    rm -f "$log"
    return 1
  fi
  tail -n 3 "$log"
  rm -f "$log"
}
# The race check: only module_race_tests and what it links, built with ThreadSanitizer; any report
# fails the run (halt_on_error, and exitcode 66 whatever the tests' own result). Kernels with many
# bits of mmap randomisation (vm.mmap_rnd_bits above 28) place mappings where ThreadSanitizer's
# runtime refuses to start ("unexpected memory mapping"); then the program runs again with address
# randomisation off (setarch -R), which changes nothing that the check looks at.
race_check() {
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$jobs" --target module_race_tests
  local program=build/tsan/bin/module_race_tests log
  local -x TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
  log=$(mktemp)
  if ! "$program" 2>&1 | tee "$log"; then
    if grep -q "unexpected memory mapping" "$log"; then
      echo "ThreadSanitizer could not start with address randomisation on: again under setarch -R"
      setarch "$(uname -m)" -R "$program" || { rm -f "$log"; return 1; }
    else
      rm -f "$log"
      return 1
    fi
  fi
  rm -f "$log"
}
windows_build() {
  build windows
  scripts/check-windows-dll.sh build/windows/bin/XDLKVS_H9ed40201.dll
}

stage "release build" build release
stage "release tests" run_tests release
stage "benchmark (scripts/bench.sh 1)" run_bench
stage "browser frame in headless Chromium" scripts/browser-test.sh build/release/bin/qrv410
if $all; then
  stage "sanitize build (clang 16)" build sanitize
  stage "sanitize tests" run_tests sanitize
  stage "race check (ThreadSanitizer)" race_check
  stage "fuzz targets (brief: the fuzz preset builds them, then 5 s each)" scripts/fuzz.sh 5
  stage "Windows build (mingw-w64): the library, the reference host, qrv410 and the test suites" windows_build
  # The Windows tool's JSON dump is compared with the Release build's qrv410.
  stage "Windows library and tests under Wine" scripts/wine-test.sh build/windows/bin build/release/bin/qrv410
fi
echo "== total: $((SECONDS - started)) s"
