#!/usr/bin/env bash
# Builds the project and runs the qrv410 tool on its embedded default data set.
# Arguments are passed to qrv410; without any it renders the offline menu tree.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target qrv410 >/dev/null
if [ $# -eq 0 ]; then
  set -- info
fi
exec build/default/bin/qrv410 "$@"
