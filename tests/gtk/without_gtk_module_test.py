#!/usr/bin/env python3
"""A display that cannot be reached, or a program whose GTK module is missing, falls back to
the terminal: the whole fit runs with the same output as without a display. Only a missing
module is worth a hint on standard error."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def run(program, cwd, stdin):
    env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
    env["LC_ALL"] = "C.UTF-8"
    env["DISPLAY"] = ":64999"  # no X server answers there
    return subprocess.run([program], input=stdin, capture_output=True, cwd=cwd, env=env,
                          timeout=60)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--cases", required=True)
    args = parser.parse_args()
    stdin = b"worked_example.csv\n"
    with open(os.path.join(args.cases, "worked_example_one_iteration.out"), "rb") as f:
        expected = f.read()

    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        alone = os.path.join(scratch, "hartmann-fit")
        shutil.copy2(args.program, alone)
        for name, program, hint in (("module there", args.program, False),
                                    ("module missing", alone, True)):
            result = run(program, args.cases, stdin)
            stderr = result.stderr.decode("utf-8", "replace")
            problems = []
            if result.stdout != expected:
                problems.append("standard output differs:\n" + result.stdout.decode("utf-8", "replace"))
            if result.returncode != 0:
                problems.append(f"exit status {result.returncode}")
            if hint != ("keine GTK-Dialoge" in stderr):
                problems.append("the hint on standard error is " + ("missing" if hint else "there"))
            for problem in problems:
                failed = True
                print(f"FAIL ({name}): {problem}")
            if problems:
                print(f"--- standard error ({name}) ---\n{stderr}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
