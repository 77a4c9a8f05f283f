#!/usr/bin/env bash
# Checks the cross-built module DLL: it imports system DLLs only and exports the four entry
# points with ordinals 1 to 4.
set -euo pipefail
dll=$1
dump=$(x86_64-w64-mingw32-objdump -p "$dll")

allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|OLE32|OLEAUT32|msvcrt|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
while read -r name; do
  if ! echo "$name" | grep -qiE "$allowed"; then
    echo "unexpected DLL dependency: $name" >&2
    status=1
  fi
done < <(echo "$dump" | sed -n 's/.*DLL Name: //p')

for entry in "1 DllCanUnloadNow" "2 DllGetClassObject" "3 DllRegisterServer" "4 DllUnregisterServer"; do
  set -- $entry
  if ! echo "$dump" | grep -qE "^\s*\[\s*[0-9]+\]\s+\+base\[\s*$1\]\s+[0-9a-f]+\s+$2\s*$"; then
    echo "export $2 missing or not at ordinal $1" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "Windows DLL: system imports only, exports 1-4 in place"
exit $status
