#!/usr/bin/env python3
"""Runs hartmann-fit --report --format json on every generated case and compares each object
with the independent reference model: float quantities exactly, doubles to 1e-12 relative,
everything else (counts, flags, names, nulls, problems, notes) exactly; then the text report
of every case with a fit, whole.

    report_reference_test.py PROGRAM
"""

import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, "..", "reference")
sys.path.insert(0, REFERENCE)

import hartmann_reference as h  # noqa: E402
import report_reference as rr  # noqa: E402

# The option sets: each runs once over all cases.
CONFIGURATIONS = [
    ["--residuals", "--at", "d,F',400.5,1000,0.5"],
    ["--iterations", "3", "--at", "e"],
    ["--max-iterations", "4"],
    ["--unit", "um", "--at", "d,C"],
]

FLOAT_KEYS = {"n0", "c", "x0", "n0_error", "c_error", "x0_error", "residuals.x", "residuals.n"}
RELATIVE = 1e-12


def options_of(arguments):
    options = {}
    args = list(arguments)
    while args:
        a = args.pop(0)
        if a == "--residuals":
            options["residuals"] = True
        elif a == "--at":
            options.setdefault("at", []).extend(rr.parse_at(args.pop(0)))
        elif a == "--iterations":
            options["iterations"] = int(args.pop(0))
        elif a == "--max-iterations":
            options["max_iterations"] = int(args.pop(0))
        elif a == "--unit":
            options["unit"] = args.pop(0)
    return options


def differences(got, expected, path=""):
    """Texts naming every place where the program's value differs from the reference's."""
    plain = ".".join(part.split("[")[0] for part in path.split("."))
    if isinstance(expected, dict):
        if not isinstance(got, dict) or list(got) != list(expected):
            return ["%s: keys %s, expected %s" % (path, list(got) if isinstance(got, dict)
                                                   else got, list(expected))]
        out = []
        for k in expected:
            out += differences(got[k], expected[k], (path + "." if path else "") + k)
        return out
    if isinstance(expected, list):
        if not isinstance(got, list) or len(got) != len(expected):
            return ["%s: %r, expected %d entries" % (path, got, len(expected))]
        out = []
        for k, (g, e) in enumerate(zip(got, expected)):
            out += differences(g, e, "%s[%d]" % (path, k))
        return out
    if isinstance(expected, bool) or expected is None or isinstance(expected, str):
        return [] if got == expected and type(got) is type(expected) else [
            "%s: %r, expected %r" % (path, got, expected)]
    if isinstance(expected, int):
        return [] if got == expected and not isinstance(got, bool) else [
            "%s: %r, expected %r" % (path, got, expected)]
    # A number of the reference: finite, since non-finite values are null.
    if not isinstance(got, (int, float)) or isinstance(got, bool):
        return ["%s: %r, expected %r" % (path, got, expected)]
    got = float(got)
    if plain in FLOAT_KEYS:
        return [] if h.f32(got) == expected else [
            "%s: %r reads as the float %r, expected %r" % (path, got, h.f32(got), expected)]
    if expected == 0.0:
        ok = got == 0.0
    else:
        ok = abs(got - expected) <= RELATIVE * abs(expected)
    return [] if ok else ["%s: %r, expected %r" % (path, got, expected)]


def main():
    program = os.path.abspath(sys.argv[1])
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    failures = 0
    compared = 0
    with tempfile.TemporaryDirectory() as cases:
        subprocess.run([sys.executable, os.path.join(REFERENCE, "make_cases.py"), cases],
                       check=True, capture_output=True)
        with open(os.path.join(cases, "manifest.txt")) as manifest:
            names = [line.split()[0] for line in manifest if line.strip()]
        for arguments in CONFIGURATIONS:
            run = subprocess.run([program, "--report", "--precision", "float", "--format", "json"]
                                 + arguments + names,
                                 cwd=cases, capture_output=True, env=env, timeout=600)
            lines = run.stdout.decode("utf-8").splitlines()
            if len(lines) != len(names):
                print("FAIL %s: %d JSON lines for %d files" % (arguments, len(lines), len(names)))
                failures += 1
                continue
            options = options_of(arguments)
            any_failed = False
            for name, line in zip(names, lines):
                with open(os.path.join(cases, name), "rb") as handle:
                    data = handle.read()
                expected = rr.json_object(rr.report(name, data, options),
                                          options.get("residuals", False))
                got = json.loads(line)
                compared += 1
                problems = differences(got, expected)
                if problems:
                    failures += 1
                    print("DIFFERS %s %s:" % (" ".join(arguments), name))
                    for problem in problems[:8]:
                        print("   ", problem)
                if expected["problem"] and expected["problem"].startswith("no fit"):
                    any_failed = True
                if not expected["converged"] and expected["converged"] is not None:
                    any_failed = True
            status = 1 if any_failed else 0
            if run.returncode != status:
                failures += 1
                print("FAIL %s: exit status %d, expected %d" % (arguments, run.returncode, status))
        # The German text of every case with a fit, notes and all, as the model writes it.
        texts = 0
        for name in names:
            with open(os.path.join(cases, name), "rb") as handle:
                data = handle.read()
            r = rr.report(name, data, {"at": rr.parse_at("d")})
            if not r.get("has_fit"):
                continue
            expected = "".join(line + "\n" for line in rr.text_report(r))
            run = subprocess.run([program, "--report", "--precision", "float", "--at", "d", name],
                                 cwd=cases,
                                 capture_output=True, env=env, timeout=120)
            texts += 1
            if run.stdout.decode("utf-8") != expected:
                failures += 1
                print("TEXT DIFFERS %s" % name)
                got_lines = run.stdout.decode("utf-8").splitlines()
                for k, line in enumerate(expected.splitlines()):
                    if k >= len(got_lines) or got_lines[k] != line:
                        print("    expected %r" % line)
                        print("    got      %r" % (got_lines[k] if k < len(got_lines) else None))
                        break
    print("%d objects and %d texts compared, %d failures" % (compared, texts, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
