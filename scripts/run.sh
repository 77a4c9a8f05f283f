#!/usr/bin/env bash
# Builds the module and the qrv410 tool (no tests: only the tool's packages are installed) and
# runs the tool on its embedded default data set.
# Arguments are passed to qrv410; without any it runs `info` (the device's identity and version).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh tool
cmake --preset tool >/dev/null
cmake --build --preset tool -j "$(nproc 2>/dev/null || echo 2)" --target qrv410 >/dev/null
if [ $# -eq 0 ]; then
  set -- info
fi
exec build/tool/bin/qrv410 "$@"
