#!/usr/bin/env python3
"""Runs the built program headless with piped input and checks its whole standard output,
its exit status and, where asked, words that standard error must contain."""

import argparse
import difflib
import os
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--cwd", required=True, help="folder the program runs in")
    parser.add_argument("--stdin", default="", help="input text; \\n and \\r are line ends")
    parser.add_argument("--expect-stdout", help="file with the exact expected output")
    parser.add_argument("--expect-status", type=int, required=True)
    parser.add_argument("--stderr-contains", action="append", default=[])
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--arg", action="append", default=[], help="a command-line argument")
    args = parser.parse_args()

    stdin = args.stdin.encode("utf-8").decode("unicode_escape").encode("latin-1")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    try:
        run = subprocess.run([args.program] + args.arg, input=stdin, capture_output=True, cwd=args.cwd,
                             env=env, timeout=args.timeout)
    except subprocess.TimeoutExpired:
        print(f"FAIL: no end within {args.timeout} s")
        return 1

    failed = False
    expected = b""
    if args.expect_stdout:
        with open(args.expect_stdout, "rb") as f:
            expected = f.read()
    if run.stdout != expected:
        failed = True
        print("FAIL: standard output differs")
        diff = difflib.unified_diff(expected.decode("utf-8", "replace").splitlines(True),
                                    run.stdout.decode("utf-8", "replace").splitlines(True),
                                    "expected", "actual")
        sys.stdout.writelines(diff)
    if run.returncode != args.expect_status:
        failed = True
        print(f"FAIL: exit status {run.returncode}, expected {args.expect_status}")
    stderr = run.stderr.decode("utf-8", "replace")
    for words in args.stderr_contains:
        if words not in stderr:
            failed = True
            print(f"FAIL: standard error lacks {words!r}")
    if failed:
        print("--- standard error ---")
        print(stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
