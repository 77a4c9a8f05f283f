#!/usr/bin/env bash
# Times a test command from a clean clone in a fresh Debian 12 root, package installs included, on
# a given set of cores (two by default: the size of the smallest machine the project runs on):
#
#   scripts/time-fresh-root.sh [--cores LIST] [--keep] [--template DIR] [--log FILE]
#                              COMMIT-OR-REF [-- TEST-ARGS...]
#
#   --cores LIST     the cores the run is pinned to, as taskset -c takes them (default 0,1); nproc
#                    inside reports their number, so the build and ctest run that many jobs
#   --keep           leaves the root in place after the run (its path is printed)
#   --template DIR   where the Debian 12 root that every run copies is kept (default
#                    $QRV_FRESH_ROOT_TEMPLATE, else /var/tmp/qrv410-fresh-root/template); it is
#                    made on first use, and made anew once removed. Each run's root and log go
#                    beside it.
#   --log FILE       the run's whole output (default: a file in logs/ beside the template)
#   TEST-ARGS        passed to scripts/test.sh (none: the quick command; --all: the whole one)
#
# Run as root on a Debian host that reaches Debian's package mirror. The template is a minbase
# debootstrap of bookworm with only what a developer needs to clone the project (git and
# ca-certificates) and the host's apt sources, brought up to date, with no package lists or
# downloaded packages left in it. Every run starts from a new copy of it, so nothing that one run
# installed is there for the next. The project is cloned from this checkout's repository at the
# given commit (what is committed there, nothing of the work tree), and scripts/test.sh runs in the
# root with chroot as root, with a clean environment and no standard input, as CI would. The stage
# lines ("== NAME: N s") are printed as they come; at the end, the wall time of scripts/test.sh
# (which includes its own package installs) and its exit status, which is this script's too.
#
# The root shares the host's kernel, network (tests bind loopback sockets) and devices; it gets its
# own /proc, /sys, /tmp and /dev/shm. Whatever happens, every process left in the root is ended and
# every mount in it is undone before the root is removed; a root whose mounts could not be undone is
# left in place and said so.
# shellcheck disable=SC2317  # cleanup and what it calls run from the EXIT trap
set -euo pipefail

usage() {
  sed -n '5,6p' "$0" | sed 's/^# *//' >&2
  echo "(the comment at the top of $0 says more)" >&2
  exit 2
}

repo=$(cd "$(dirname "$0")/.." && pwd)
cores=0,1
keep=false
template=${QRV_FRESH_ROOT_TEMPLATE:-/var/tmp/qrv410-fresh-root/template}
log=
while [ $# -gt 0 ]; do
  case $1 in
    --cores) [ $# -ge 2 ] || usage; cores=$2; shift 2 ;;
    --keep) keep=true; shift ;;
    --template) [ $# -ge 2 ] || usage; template=$2; shift 2 ;;
    --log) [ $# -ge 2 ] || usage; log=$2; shift 2 ;;
    --) usage ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
ref=$1
shift
if [ $# -gt 0 ]; then
  [ "$1" = -- ] || usage
  shift
fi
test_args=("$@")
command="scripts/test.sh${*:+ $*}"

[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, mount, chroot)" >&2; exit 1; }
commit=$(git -C "$repo" rev-parse --verify --quiet "$ref^{commit}") ||
  { echo "$0: $ref is no commit of $repo" >&2; exit 1; }

# The number of cores in LIST (a,b or a-b, comma-separated), which nproc in the root must report.
expected_cores=0
for part in ${cores//,/ }; do
  if [[ $part =~ ^([0-9]+)-([0-9]+)$ ]] && [ "${BASH_REMATCH[2]}" -ge "${BASH_REMATCH[1]}" ]; then
    expected_cores=$((expected_cores + BASH_REMATCH[2] - BASH_REMATCH[1] + 1))
  elif [[ $part =~ ^[0-9]+$ ]]; then
    expected_cores=$((expected_cores + 1))
  else
    echo "$0: --cores takes a list such as 0,1 or 2-3, not $cores" >&2
    exit 2
  fi
done

# Everything this script runs, the template's debootstrap and the clone too, stays on those cores.
taskset -pc "$cores" $$ >/dev/null || { echo "$0: cannot pin to cores $cores" >&2; exit 2; }

template=$(realpath -m "$template")
base=$(dirname "$template")
mkdir -p "$base/logs"
[ -n "$log" ] || log=$base/logs/$(date -u +%Y%m%dT%H%M%SZ)-${commit:0:10}.log
log=$(realpath -m "$log")
mkdir -p "$(dirname "$log")"
: >"$log"

# The mounts at DIR or below it, deepest first.
mounts_under() {
  findmnt -rn -o TARGET | awk -v d="$1" '$0 == d || index($0, d "/") == 1' | sort -r
}

# Gives ROOT what apt, the build, the tests and Wine need of a running system: its own /proc and
# /sys, the host's devices and terminals, and an empty /dev/shm and /tmp for each run.
# release_root finds these mounts again in the mount table, so a failure halfway leaves none behind.
mount_root() {
  local root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"
}

# Ends every process whose root is ROOT (what the run left behind: a server a test started, Wine's
# wineserver), then undoes the mounts in ROOT, lazily where a plain unmount fails. Fails if a mount
# is still there.
release_root() {
  local root=$1 pid pids target
  for attempt in TERM TERM KILL; do
    pids=()
    for pid in /proc/[0-9]*; do
      [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && pids+=("${pid#/proc/}")
    done
    [ ${#pids[@]} -eq 0 ] && break
    echo "ending what the run left in $root: ${pids[*]}" >&2
    kill -"$attempt" "${pids[@]}" 2>/dev/null || true
    sleep 2
  done
  for target in $(mounts_under "$root"); do
    umount "$target" 2>/dev/null || umount -l "$target" || true
  done
  if [ -n "$(mounts_under "$root")" ]; then
    echo "$0: still mounted in $root:" >&2
    mounts_under "$root" >&2
    return 1
  fi
}

# Removes ROOT when nothing is mounted in it any more; else leaves it and says so.
remove_root() {
  local root=$1
  if release_root "$root"; then
    rm -rf --one-file-system "$root"
  else
    echo "$0: $root left in place: unmount the above, then remove it" >&2
  fi
}

root=
building=
cleanup() {
  local status=$?
  set +e
  [ -n "$building" ] && remove_root "$building"
  if [ -n "$root" ]; then
    # Once nothing runs in the root, the run's pipeline ends: wait for it before removing its
    # status file.
    release_root "$root"
    wait
    rm -f "$root.status"
    if $keep; then
      release_root "$root" && echo "root kept: $root"
    else
      remove_root "$root"
    fi
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Sets ROOT's apt sources to the host's, so that apt in the root reaches the same mirror and
# suites (updates and security too, as on an installed machine).
copy_apt_sources() {
  local root=$1 file
  rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
  [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/"
  for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && cp "$file" "$root/etc/apt/sources.list.d/"
  done
  return 0
}

make_template() {
  if ! command -v debootstrap >/dev/null; then
    echo "installing debootstrap on the host"
    { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap ||
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap; }; } \
      >>"$log" 2>&1 || { echo "$0: installing debootstrap failed, see $log" >&2; exit 1; }
  fi
  building=$(mktemp -d "$template.partial.XXXXXX")
  chmod 755 "$building"
  echo "making the Debian 12 root that each run copies: $template (debootstrap, a few minutes)"
  debootstrap --variant=minbase --include=git,ca-certificates bookworm "$building" \
    http://deb.debian.org/debian >>"$log" 2>&1 || { echo "$0: debootstrap failed, see $log" >&2; exit 1; }
  # No service starts when a package is installed: the root has no init, and a daemon started
  # from it would outlive the run.
  printf '#!/bin/sh\nexit 101\n' >"$building/usr/sbin/policy-rc.d"
  chmod 755 "$building/usr/sbin/policy-rc.d"
  # What the installer writes on a new machine: the name localhost for the loopback addresses.
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$building/etc/hosts"
  copy_apt_sources "$building"
  cp /etc/resolv.conf "$building/etc/resolv.conf"
  mount_root "$building"
  chroot "$building" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive sh -c 'apt-get update -qq && apt-get upgrade -y -qq && apt-get clean' \
    >>"$log" 2>&1 </dev/null || { echo "$0: bringing the root up to date failed, see $log" >&2; exit 1; }
  release_root "$building"
  # The timed run fetches the package lists and every package itself, as a new machine does.
  rm -rf "$building"/var/lib/apt/lists/* "$building"/var/cache/apt/*.bin
  mkdir -p "$building/var/lib/apt/lists/partial"
  mv "$building" "$template"
  building=
}

prepared=$SECONDS
# One run makes the template at a time; the others wait for it.
exec 9>"$template.lock"
flock 9
[ -d "$template" ] || make_template
flock -u 9

root=$(mktemp -d "$base/root.XXXXXX")
cp -a "$template/." "$root/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# What this machine's network needs and a new machine of its kind carries: the extra certificate
# authorities its TLS connections are signed by (an egress proxy's), and npm's setting that points
# at them. Without them npm's registry is "self-signed certificate in certificate chain".
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" update-ca-certificates >/dev/null 2>&1 || true
fi
[ -f /etc/npmrc ] && cp /etc/npmrc "$root/etc/npmrc"
mount_root "$root"
mkdir -p "$root/work"
git clone --quiet --no-hardlinks "$repo" "$root/work/qrv410"
# A commit that no branch or tag reaches is not in the clone: fetch it by name.
git -C "$root/work/qrv410" cat-file -e "$commit^{commit}" 2>/dev/null ||
  git -C "$root/work/qrv410" fetch --quiet "$repo" "$commit"
git -C "$root/work/qrv410" -c advice.detachedHead=false checkout --quiet --detach "$commit"

inside=(taskset -c "$cores" chroot "$root" env -i
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
  TERM="${TERM:-dumb}" ${NODE_EXTRA_CA_CERTS:+NODE_EXTRA_CA_CERTS=$NODE_EXTRA_CA_CERTS})
reported=$("${inside[@]}" nproc)
if [ "$reported" != "$expected_cores" ]; then
  echo "$0: nproc in the root reports $reported, not the $expected_cores cores of $cores" >&2
  exit 1
fi
echo "$command at ${commit:0:10} in $root on cores $cores (nproc $reported);" \
  "prepared in $((SECONDS - prepared)) s; log: $log"

# The run goes in the background and the script waits for it, so that an interrupt or a kill is
# handled at once (bash runs a trap only once a command in the foreground has ended): the trap then
# ends what runs in the root.
started=$SECONDS
status_file=$root.status
{
  run_status=0
  "${inside[@]}" bash -c 'cd /work/qrv410 && exec scripts/test.sh "$@"' test.sh "${test_args[@]}" \
    </dev/null 2>&1 || run_status=$?
  echo "$run_status" >"$status_file"
} | tee -a "$log" | { grep --line-buffered -E '^== .+: [0-9]+ s$' || true; } &
wait $!
wall=$((SECONDS - started))
status=$(cat "$status_file")
rm -f "$status_file"

if [ "$status" -ne 0 ]; then
  echo "-- the last lines of the log:"
  tail -n 40 "$log"
fi
echo "== wall time of $command in the fresh root, package installs included: $wall s"
echo "exit status: $status (log: $log)"
exit "$status"
