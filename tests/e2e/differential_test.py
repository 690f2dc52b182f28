#!/usr/bin/env python3
"""Runs the built program headless on every generated case and compares its whole standard
output and exit status with the independent reference's, byte for byte."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, "..", "reference")
sys.path.insert(0, REFERENCE)


def run_reference(path, iterations, half_away):
    command = [sys.executable, os.path.join(REFERENCE, "hartmann_reference.py")]
    if half_away:
        command.append("--half-away")
    return subprocess.run(command + [path, str(iterations)], capture_output=True, timeout=120)


def main():
    program = os.path.abspath(sys.argv[1])
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    failures = 0
    with tempfile.TemporaryDirectory() as cases:
        subprocess.run([sys.executable, os.path.join(REFERENCE, "make_cases.py"), cases],
                       check=True, capture_output=True)
        with open(os.path.join(cases, "manifest.txt")) as manifest:
            rows = [line.split() for line in manifest if line.strip()]
        for name, iterations in rows:
            path = os.path.join(cases, name)
            stdin = (path + "\n" + "\n" * (int(iterations) - 1)).encode()
            got = subprocess.run([program], input=stdin, capture_output=True, env=env, timeout=120)
            expected = run_reference(path, iterations, False)
            if expected.returncode == 3:
                # A file without lines is refused: the chooser comes again and the input ends.
                ok = got.returncode == 1 and got.stdout == b""
            else:
                ok = got.returncode == 0 and got.stdout == expected.stdout
                if not ok and got.returncode == 0:
                    # Values exactly halfway between two printed texts may round either way.
                    ok = got.stdout == run_reference(path, iterations, True).stdout
            if not ok:
                failures += 1
                print(f"DIFFERS: {name} ({iterations} iterations), exit status {got.returncode}")
    print(f"{len(rows) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
