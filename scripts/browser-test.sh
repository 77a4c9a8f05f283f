#!/usr/bin/env bash
# The browser frame's tests as its user sees it: headless Chromium from Debian (or $CHROMIUM)
# driven by playwright-core, installed from tests/browser/package-lock.json (never a browser of
# its own). Screenshots and measured times go to build/browser-artifacts/.
#
#   scripts/browser-test.sh [QRV410]      QRV410: the program (default build/release/bin/qrv410)
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/release/bin/qrv410}")
(cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
export QRV410="$program" QRV410_ARTIFACTS="$PWD/build/browser-artifacts"
(cd tests/browser && node --test frame.test.mjs)
echo "Artifacts: $QRV410_ARTIFACTS ($(cd "$QRV410_ARTIFACTS" && ls | tr '\n' ' '))"
cat "$QRV410_ARTIFACTS/measurements.json"
