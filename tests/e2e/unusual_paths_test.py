#!/usr/bin/env python3
"""A path is taken exactly as typed: spaces, umlauts, and even bytes that are not UTF-8 in
a Linux file name, which must reach the file system unchanged."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    program = os.path.abspath(sys.argv[1])
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    with open(os.path.join(HERE, "cases", "worked_example.csv"), "rb") as f:
        data = f.read()
    with open(os.path.join(HERE, "cases", "worked_example_one_iteration.out"), "rb") as f:
        expected = f.read()
    names = [" Gläser mit Leerzeichen .csv".encode(), b"\xff\xfe latin-1 \xe4.csv", b"-n.csv"]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        root = os.fsencode(folder)
        for name in names:
            path = os.path.join(root, name)
            with open(path, "wb") as f:
                f.write(data)
            run = subprocess.run([program], input=path + b"\n", capture_output=True, env=env,
                                 timeout=60)
            if run.returncode != 0 or run.stdout != expected:
                failures += 1
                print(f"FAIL for {name!r}: exit status {run.returncode}")
                print(run.stderr.decode("utf-8", "replace"))
        # A name that does not exist is reported with its bytes as they were typed.
        missing = os.path.join(root, b"fehlt-\xff.csv")
        run = subprocess.run([program], input=missing + b"\n", capture_output=True, env=env,
                             timeout=60)
        if run.returncode != 1 or missing not in run.stderr:
            failures += 1
            print(f"FAIL for the missing file: exit status {run.returncode}, {run.stderr!r}")
    print(f"{len(names) + 1 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
