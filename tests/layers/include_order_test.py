#!/usr/bin/env python3
"""Every #include "room/..." of src/ points to a lower room (docs/design.md, "The layers").

The rooms' libraries make most upward calls a link error, but a header-only type that points
up links fine; this reads the includes themselves. The one exception is a back end's entry
point, which is the executable's own source and includes the driver.
"""
import pathlib
import re
import sys

RANK = {
    "text": 0,
    "platform": 1,
    "accelerated": 2,
    "measurements": 3,
    "adjustment": 4,
    "lab_files": 4,
    "fit": 5,
    "interactive": 5,
    "formats": 6,
    "picture": 6,
    "driver": 7,
}
ENTRY_POINTS = {"platform/win32/entry_win32.cpp", "platform/win32/entry_console_win32.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z_0-9]+)/')


def upward_includes(src):
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(src).as_posix()
        room = relative.split("/")[0]
        if room not in RANK:
            found.append(f"{relative}: a folder that is no room of docs/design.md")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or match.group(1) == room:
                continue
            target = match.group(1)
            if target not in RANK:
                found.append(f"{relative}:{number}: includes from unknown room {target}")
            elif RANK[target] >= RANK[room] and relative not in ENTRY_POINTS:
                found.append(f"{relative}:{number}: {room} includes {line.strip()}")
    return found


def main():
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2] / "src"
    found = upward_includes(src)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} includes against the order of the rooms")
        return 1
    print("every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
