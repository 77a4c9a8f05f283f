#!/usr/bin/env bash
# Checks the cross-built module DLL: it imports system DLLs only and exports the four entry
# points with ordinals 1 to 4.
set -euo pipefail
dll=$1
dump=$(x86_64-w64-mingw32-objdump -p "$dll")

allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|OLE32|OLEAUT32|VERSION|msvcrt|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
while read -r name; do
  if ! grep -qiE "$allowed" <<< "$name"; then
    echo "unexpected DLL dependency: $name" >&2
    status=1
  fi
done < <(echo "$dump" | sed -n 's/.*DLL Name: //p')

# The name table lists [position] name; with ordinal base 1, ordinal = position + 1.
grep -q "Ordinal Base 1" <<< "$dump" || { echo "export ordinal base is not 1" >&2; status=1; }
names=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
for entry in "0 DllCanUnloadNow" "1 DllGetClassObject" "2 DllRegisterServer" "3 DllUnregisterServer"; do
  set -- $entry
  if ! grep -qE "^\s*\[\s*$1\]\s+$2\s*$" <<< "$names"; then
    echo "export $2 missing or not at ordinal $(($1 + 1))" >&2
    status=1
  fi
done
count=$(echo "$names" | grep -cE "^\s*\[\s*[0-9]+\]") || true
[ "$count" -eq 4 ] || { echo "the DLL exports $count names instead of 4" >&2; status=1; }
[ $status -eq 0 ] && echo "Windows DLL: system imports only, exports 1-4 in place"
exit $status
