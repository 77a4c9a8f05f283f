#!/usr/bin/env bash
# Installs the Debian packages the project needs (when run as root), or says which are missing.
#
#   scripts/setup.sh [SET ...]      SET: tool, tests, clang, windows, or all (the default)
#
#   tool     building and running qrv410 (with the module and the reference host; cpp-httplib for
#            its browser frame)
#   tests    the Linux test programs and the benchmark (GoogleTest, Google Benchmark; tshark, which
#            decodes the HART-IP captures in the simulator's tests; time and python3 for
#            scripts/bench.sh), and the browser frame's tests (Debian's chromium; Node.js and npm
#            unless the machine has them already, for playwright-core from the lock file)
#   clang    the sanitizer, race-check and fuzz trees: Debian's clang 16 with its sanitizer and
#            libFuzzer runtimes (it builds those trees in half the time GCC takes, and reaches
#            std::source_location, which clang 14 lacks); "fuzz" is another name for it
#   windows  the Windows cross-build and running it under Wine
set -euo pipefail

tool=(cmake ninja-build g++ pkg-config nlohmann-json3-dev libcli11-dev libcpp-httplib-dev)
tests=(googletest libgtest-dev libgmock-dev libbenchmark-dev tshark time python3 chromium)
# Node.js from Debian only where the machine has no npm of another origin.
command -v npm >/dev/null 2>&1 || tests+=(nodejs npm)
clang=(clang-16 libclang-rt-16-dev)
# googletest brings the sources the cross compiler builds GoogleTest from; python3 generates the
# type libraries' IDL; wine64 runs the Windows build's tests; wine64-tools brings widl (type
# libraries) and winedump.
windows=(googletest g++-mingw-w64-x86-64-posix python3 wine64 wine64-tools)

[ $# -eq 0 ] && set -- all
packages=()
for set in "$@"; do
  case $set in
    tool) packages+=("${tool[@]}") ;;
    tests) packages+=("${tool[@]}" "${tests[@]}") ;;
    clang|fuzz) packages+=("${tool[@]}" "${clang[@]}") ;;
    windows) packages+=("${tool[@]}" "${windows[@]}") ;;
    all) packages+=("${tool[@]}" "${tests[@]}" "${clang[@]}" "${windows[@]}") ;;
    *) echo "usage: scripts/setup.sh [tool|tests|clang|windows|all ...]" >&2; exit 2 ;;
  esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
