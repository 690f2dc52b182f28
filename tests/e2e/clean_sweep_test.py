#!/usr/bin/env python3
"""The false alarms of the report's data warnings: 600 clean lab files of 4 to 2,000 pairs
(tests/reference/clean_lab_files.py: catalogue glasses and Hartmann's formula itself, noise
only, a fixed seed) through the built program; at most 1 % of them may warn of an outlier or
of n rising (the rules' aim, docs/report.md). Files whose fit does not converge are named
(a few noisy files of five pairs have no minimum within reach) but are not what this tests.

    clean_sweep_test.py PROGRAM
"""

import collections
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "reference", "clean_lab_files.py")
CODES = ("outlier", "rising_index")


def main():
    program = os.path.abspath(sys.argv[1])
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, GENERATOR, folder, "600"], check=True)
        with open(os.path.join(folder, "manifest.txt")) as manifest:
            names = [line.strip() for line in manifest if line.strip()]
        run = subprocess.run([program, "--report", "--format", "json"] + names, cwd=folder,
                             capture_output=True, env=env, timeout=600)
    reports = [json.loads(line) for line in run.stdout.decode("utf-8").splitlines()]
    failures = []
    if len(reports) != len(names):
        failures.append("%d reports of %d files" % (len(reports), len(names)))
    unfitted = [r["file"] for r in reports if r["converged"] is not True]
    print("not converged: %d %s" % (len(unfitted), unfitted[:10]))
    sizes = [r["pairs"] for r in reports]
    if sizes and (min(sizes) > 5 or max(sizes) < 1500):
        failures.append("the files span %d to %d pairs" % (min(sizes), max(sizes)))
    warned = collections.defaultdict(list)
    for r in reports:
        for code in set(w["code"] for w in r["warnings"]) & set(CODES):
            warned[code].append(r["file"])
    for code in CODES:
        files = warned[code]
        print("%s: %d of %d clean files warn %s" % (code, len(files), len(reports), files[:10]))
        if len(files) > len(reports) // 100:
            failures.append("%s warns on %d clean files, more than 1 %%" % (code, len(files)))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
