#!/usr/bin/env python3
"""Checks that includes run downward only: each room of the tree includes itself and the rooms
below it, never a room above or beside it. A violation is listed with its file and line, and the
check exits with status 1.

    scripts/check-includes.py [TOP]      TOP: the project's top folder (default: this script's parent)

The rooms and what each may include are the table below: the one place to edit when rooms change.
tests/, bench/ and fuzz/ may include any room.
"""
import pathlib
import re
import sys

MODULE_BASE = {"platform", "host", "device"}
MODULE_KINDS = ["module/variables", "module/commands", "module/presentation", "module/relations", "module/methods"]

# room: the rooms it may include besides itself
MAY_INCLUDE = {
    "platform": set(),
    "device": set(),
    "host": {"platform"},
    "module/util": MODULE_BASE,
    "module/schema": MODULE_BASE | {"module/util"},
    "module/vocabulary": MODULE_BASE | {"module/util", "module/schema"},
    **{kind: MODULE_BASE | {"module/util", "module/schema", "module/vocabulary"} for kind in MODULE_KINDS},
    "module/frame": MODULE_BASE | {"module/util", "module/schema", "module/vocabulary", *MODULE_KINDS},
    "hart": {"platform", "device", "host"},
    "simulator": {"hart", "platform", "device"},
    "refhost": {"hart", "platform", "device", "host"},
    "host_operations": {"refhost", "simulator", "hart", "platform", "device", "host"},
    "tools": {"host_operations", "refhost", "simulator", "hart", "platform", "device", "host"},
}
ANY = {"tests", "bench", "fuzz"}
SOURCES = {".h", ".hpp", ".cpp", ".in", ".rc"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def room_of(relative: pathlib.PurePosixPath) -> str:
    parts = relative.parts
    if parts[0] == "module" and len(parts) > 2:
        return f"module/{parts[1]}"
    return parts[0]


def main() -> int:
    top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    rooms = {room.split("/")[0] for room in MAY_INCLUDE} | ANY
    violations = []
    for path in sorted(top.rglob("*")):
        relative = pathlib.PurePosixPath(path.relative_to(top).as_posix())
        if path.suffix not in SOURCES or not path.is_file() or relative.parts[0] not in rooms or "build" in relative.parts[:1]:
            continue
        room = room_of(relative)
        if room in ANY:
            continue
        allowed = MAY_INCLUDE.get(room)
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = pathlib.PurePosixPath(match.group(1))
            if target.parts[0] not in rooms:
                continue  # a path relative to the file's own folder (its own room)
            target_room = room_of(target)
            if target_room != room and (allowed is None or target_room not in allowed):
                violations.append(f"{relative}:{number}: {room} includes {target} ({target_room} is not below it)")
    for violation in violations:
        print(violation)
    if violations:
        print(f"{len(violations)} include(s) run up or across the rooms (see scripts/check-includes.py)")
        return 1
    print("includes run downward only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
