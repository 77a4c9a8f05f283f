#!/usr/bin/env bash
# Builds and runs every test: the plain build, the sanitizer build (AddressSanitizer +
# UndefinedBehaviorSanitizer), the Release build (-O3, whose warnings differ), and the Windows
# cross-build, whose library and test suite run under Wine when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

for preset in default sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

# Warnings that only optimisation brings out fail here rather than in someone's release build.
echo "== release build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

echo "== Windows build (mingw-w64): the library, the reference host, qrv410 and the test suites"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
scripts/check-windows-dll.sh build/windows/bin/XDLKVS_H9ed40201.dll

if [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null; then
  echo "== Windows library and tests under Wine"
  scripts/wine-test.sh build/windows/bin build/default/bin/qrv410
else
  echo "== Wine is not installed: the Windows tests did not run"
fi
