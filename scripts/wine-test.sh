#!/usr/bin/env bash
# Runs the Windows build under Wine, in a fresh prefix, as a person or a host would use it:
# regsvr32 registers the library (checked in the registry), the reference host's setup registers
# its type library XDLHartTypes, a VBScript client creates both classes by ProgID through cscript,
# the Windows test suites and the qrv410 tool run, and unregistering leaves no key of ours behind.
#
#   scripts/wine-test.sh [BIN_DIR [LINUX_QRV410]]     (default build/windows/bin)
#
# With LINUX_QRV410 (the Linux build's qrv410), the Windows tool's JSON dump is compared with it.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${1:-build/windows/bin}")
linux_qrv410=${2:+$(realpath "$2")}
export PATH="/usr/lib/wine:$PATH"
export WINEPREFIX="$(realpath "$bin/..")/wine-prefix"
export WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installers: they would try to download.
export WINEDLLOVERRIDES="mscoree,mshtml="

windows_path() { local path=$1; echo "Z:${path//\//\\}"; }
dll=$(windows_path "$bin/XDLKVS_H9ed40201.dll")

libid='{17D60895-1921-5189-A080-1EC1727E0C74}'
host_libid='{9B3E61C4-27D5-5A80-8E4F-631AD2907C15}'
kernel_information='{E06077D7-EFC5-5439-AF97-124AE26D006B}'
data_model='{5923FAA9-86AD-5D92-A873-0ACD97AA1DFC}'
own_interfaces=('{2DA556AB-9F7C-5887-9F55-1DC17379535B}' '{860D2E9E-EF6F-540E-8D0A-7D87F8F45331}')
host_interfaces=('{268286FC-8F23-572E-A57E-4F4BDE4635DD}' '{5132C129-C93F-5D13-987F-E95C43ABC07F}')
automation_marshaler='{00020424-0000-0000-C000-000000000046}'
# Everything DllRegisterServer writes lies below these keys.
our_keys=("CLSID\\$kernel_information" "CLSID\\$data_model" "XDLKVS_H9ed40201.KernelInformation"
          "XDLKVS_H9ed40201.DDDataModel" "TypeLib\\$libid" "Interface\\${own_interfaces[0]}" "Interface\\${own_interfaces[1]}")
host_keys=("TypeLib\\$host_libid" "Interface\\${host_interfaces[0]}" "Interface\\${host_interfaces[1]}")

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "  ok: $1"; }
fail() { failed=$((failed + 1)); echo "  FAILED: $1" >&2; }

# The value of a registry value ("" for the default value), or nothing when it is missing.
reg_value() {
  local key=$1 name=$2 output
  if [ -z "$name" ]; then output=$(wine64 reg query "$key" /ve 2>/dev/null) || return 0
  else output=$(wine64 reg query "$key" /v "$name" 2>/dev/null) || return 0; fi
  tr -d '\r' <<< "$output" | sed -n 's/^ *[^ ].*REG_SZ *//p' | head -n 1
}
expect_value() {
  local key=$1 name=$2 expected=$3 actual
  actual=$(reg_value "$key" "$name")
  if [ "$actual" = "$expected" ]; then pass "$key ${name:-(default)} = $expected"
  else fail "$key ${name:-(default)} is '$actual', expected '$expected'"; fi
}
key_exists() { wine64 reg query "$1" >/dev/null 2>&1; }

# Runs a VBScript and prints its output without carriage returns. A script that fails at run
# time still exits 0 under Wine: callers check for the line the script prints last.
run_script() {
  local script="$WINEPREFIX/drive_c/$1"
  cat > "$script"
  wine64 cscript //nologo "C:\\$1" 2>&1 | tr -d '\r'
}

echo "== the library's resources (winedump)"
resources=$(winedump -j resource "$bin/XDLKVS_H9ed40201.dll")
for entry in 'GROUP_ICON Name=0064 ' 'GROUP_ICON Name=0065 ' 'STRING Name=003f ' '03e8 "KORVANTA"' \
             'VERSION Name=0001 ' 'L"TYPELIB" Name=0001 '; do
  if grep -qF "$entry" <<< "$resources"; then pass "resource $entry"; else fail "no resource $entry"; fi
done

echo "== Wine: fresh prefix $WINEPREFIX"
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
# wineboot complains of the 32-bit half that wine64 alone has not got; the prefix is made all the same.
wine64 wineboot -i >/dev/null 2>&1 || true
wineserver -w
[ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
# One server for the whole run, so that each program starts fast and the registry stays live.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT

echo "== regsvr32 registers the library"
if wine64 regsvr32 /s "$dll"; then pass "regsvr32 exits 0"; else fail "regsvr32 exited $?"; fi
# Wine lets every process write the machine's classes, so registration goes there.
classes='HKLM\Software\Classes'
for clsid_and_name in "$kernel_information KernelInformation" "$data_model DDDataModel"; do
  set -- $clsid_and_name
  expect_value "$classes\\CLSID\\$1" "" "$2"
  expect_value "$classes\\CLSID\\$1\\InprocServer32" "" "$dll"
  expect_value "$classes\\CLSID\\$1\\InprocServer32" ThreadingModel Apartment
  expect_value "$classes\\CLSID\\$1\\ProgID" "" "XDLKVS_H9ed40201.$2"
  expect_value "$classes\\XDLKVS_H9ed40201.$2\\CLSID" "" "$1"
done
expect_value "$classes\\TypeLib\\$libid\\1.0\\0\\win64" "" "$dll"
if key_exists "HKCU\\Software\\Classes\\CLSID\\$kernel_information"; then fail "registered per user as well"
else pass "nothing registered per user"; fi

echo "== the reference host's setup registers XDLHartTypes"
if wine64 "$bin/register_host_library.exe" >/dev/null; then pass "register_host_library exits 0"
else fail "register_host_library exited $?"; fi
for iid in "${host_interfaces[@]}"; do
  expect_value "HKCR\\Interface\\$iid\\ProxyStubClsid32" "" "$automation_marshaler"
done

echo "== a VBScript client by ProgID (cscript)"
output=$(run_script client.vbs <<'VBS'
Option Explicit
Dim info, model
Set info = CreateObject("XDLKVS_H9ed40201.KernelInformation")
WScript.Echo "DeviceName=" & info.DeviceName
WScript.Echo "ManufacturerName=" & info.ManufacturerName
WScript.Echo "GetLocalVersion=[" & info.GetLocalVersion & "]"
WScript.Echo "StdMenuEntry(3)=" & info.StdMenuEntry(3)
Set model = CreateObject("XDLKVS_H9ed40201.DDDataModel")
WScript.Echo "DDDataModel=" & TypeName(model)
WScript.Echo "script finished"
VBS
)
for line in "DeviceName=Calvex / QRV 410 / V1.1" "ManufacturerName=Korvanta" "GetLocalVersion=[ 1.4.188.39]" \
            "StdMenuEntry(3)=root_menu" "DDDataModel=IDDDataModel" "script finished"; do
  if grep -qxF "$line" <<< "$output"; then pass "script printed '$line'"
  else fail "script did not print '$line'; it printed: $output"; fi
done

echo "== the Windows test suites"
# The library under the OS's COM, then the suites shared with Linux: the platform contracts, the
# reference host, the protocol library, the simulated transmitter, the module's procedures called
# directly, the module through its exports driven by the reference host, the host's operations and
# the qrv410 tool. One after the other: with two tool_tests shards side
# by side, Wine once failed to start a qrv410.exe of one of them.
for suite in windows_module_tests platform_tests refhost_tests hart_tests simulator_tests module_internal_tests module_tests host_operations_tests tool_tests; do
  if (cd "$bin" && wine64 "$suite.exe" --gtest_brief=1); then pass "$suite"; else fail "$suite"; fi
done

echo "== the qrv410 tool for Windows"
output=$(cd "$bin" && wine64 qrv410.exe info 2>&1 | tr -d '\r')
if grep -qF 'DeviceName         "Calvex / QRV 410 / V1.1"' <<< "$output"; then pass "qrv410 info names the device"
else fail "qrv410 info printed: $output"; fi
if [ -n "$linux_qrv410" ]; then
  # The same module computes the same model on both systems.
  if cmp -s <(cd "$bin" && wine64 qrv410.exe dump --json | tr -d '\r') <("$linux_qrv410" dump --json); then
    pass "qrv410 dump --json equals the Linux build's"
  else fail "qrv410 dump --json differs from the Linux build's"; fi
fi

echo "== unregistering leaves no key behind"
if wine64 "$bin/register_host_library.exe" /u >/dev/null; then pass "register_host_library /u exits 0"
else fail "register_host_library /u exited $?"; fi
if wine64 regsvr32 /u /s "$dll"; then pass "regsvr32 /u exits 0"; else fail "regsvr32 /u exited $?"; fi
left=()
for key in "${our_keys[@]}" "${host_keys[@]}"; do
  for root in HKCR 'HKLM\Software\Classes' 'HKCU\Software\Classes'; do
    key_exists "$root\\$key" && left+=("$root\\$key")
  done
done
if [ ${#left[@]} -eq 0 ]; then pass "no key of ours or of XDLHartTypes is left"; else fail "keys left behind: ${left[*]}"; fi
output=$(run_script unregistered.vbs <<'VBS'
On Error Resume Next
Dim info
Set info = CreateObject("XDLKVS_H9ed40201.KernelInformation")
WScript.Echo "error " & Err.Number
WScript.Echo "script finished"
VBS
)
if grep -qxF "error 429" <<< "$output" && grep -qxF "script finished" <<< "$output"; then
  pass "CreateObject fails after unregistering (error 429)"
else fail "CreateObject after unregistering printed: $output"; fi

echo "== qrv410 register and unregister, as an installer would"
prog_id_key="HKLM\\Software\\Classes\\XDLKVS_H9ed40201.KernelInformation"
output=$(cd "$bin" && wine64 qrv410.exe register 2>&1 | tr -d '\r')
if [ "$output" = "Registered $dll in HKEY_LOCAL_MACHINE\\Software\\Classes" ] && key_exists "$prog_id_key"; then
  pass "qrv410 register writes the classes"
else fail "qrv410 register printed: $output"; fi
(cd "$bin" && wine64 qrv410.exe unregister >/dev/null 2>&1) || true
if key_exists "$prog_id_key"; then fail "qrv410 unregister left $prog_id_key"; else pass "qrv410 unregister removes them"; fi

echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
