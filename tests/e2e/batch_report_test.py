#!/usr/bin/env python3
"""A lab's batch through one --report call: the small files are fitted side by side on all
cores, a large one alone, and the output must be what the files give one at a time.

    batch_report_test.py PROGRAM

The batch: realistic glass files of 16 pairs, a flat infrared valley, a file that cannot be
read, one with two pairs, a straight line (no minimum), a file of more than 1 MiB between
them (fitted alone), with pictures into a folder. For text (with --compare), JSON and CSV
(also in the German spreadsheet's dialect): standard output is the concatenation of the
files' reports run one file a call (CSV: one header), standard error likewise, the exit status the worst, and every picture the same
bytes; the same again with the program held to one processor (taskset, where there is one).
"""

import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def glass_file(seed, pairs=16):
    # N-BK7 from its Sellmeier coefficients, with noise, over the visible range.
    b = (1.03961212, 0.231792344, 1.01046945)
    c = (0.00600069867, 0.0200179144, 103.560653)
    rng = random.Random(seed)
    lines = []
    for k in range(pairs):
        nm = 400.0 + 300.0 * k / (pairs - 1) + rng.uniform(-2.0, 2.0)
        l2 = (nm / 1000.0) ** 2
        n = math.sqrt(1.0 + sum(bi * l2 / (l2 - ci) for bi, ci in zip(b, c)))
        lines.append("%.2f,%.6f\n" % (nm, n + rng.gauss(0.0, 1e-5)))
    return "".join(lines)


def infrared_valley():
    rng = random.Random(99)
    return "".join("%.4f,%.6f\n" % (x, 2.225 + 0.5 / (x - 6.0) + rng.gauss(0.0, 2e-5))
                   for x in (2.001 + 0.234 * k / 271 for k in range(272)))


def write_files(directory):
    files = {}
    for k in range(24):
        files["glass_%02d.csv" % k] = glass_file(k)
    files["aln_valley.csv"] = infrared_valley()
    files["two_pairs.csv"] = "400,1.5\n500,1.49\n"
    files["straight_line.csv"] = "".join("%d,%.10f\n" % (400 + 16 * k, 1.5 - k / 1024.0)
                                         for k in range(12))
    files["large.csv"] = glass_file(1000, pairs=80000)  # beyond 1 MiB
    order = sorted(files)
    # The large file among the small ones, a missing one near the start.
    order.remove("large.csv")
    order.insert(10, "large.csv")
    order.insert(3, "missing.csv")
    for name, text in files.items():
        with open(os.path.join(directory, name), "w") as handle:
            handle.write(text)
    check(os.path.getsize(os.path.join(directory, "large.csv")) > (1 << 20),
          "the large file is larger than 1 MiB")
    return order


def run(program, directory, arguments, one_processor=False):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    command = [program, "--report"] + arguments
    if one_processor:
        command = ["taskset", "-c", "0"] + command
    return subprocess.run(command, cwd=directory, capture_output=True, env=env, timeout=300)


def pictures(folder):
    out = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as handle:
            out[name] = handle.read()
    return out


def main():
    program = os.path.abspath(sys.argv[1])
    taskset = shutil.which("taskset") is not None
    with tempfile.TemporaryDirectory() as directory:
        order = write_files(directory)
        for form, extra in (("text", ["--compare"]), ("json", []), ("csv", []),
                            ("csv", ["--csv-dialect", "excel-de"])):
            arguments = ["--format", form] + extra
            # Every run writes its pictures into the same folder (the text names it), which
            # is then put aside.
            folder = os.path.join(directory, "pictures")
            single = os.path.join(directory, "single-%s-%d" % (form, len(extra)))
            os.mkdir(folder)
            out = b""
            err = b""
            status = 0
            for k, name in enumerate(order):
                got = run(program, directory, arguments + ["--plot-dir", "pictures", name])
                body = got.stdout
                if form == "csv" and k > 0:
                    body = body.split(b"\r\n", 1)[1]  # one header for the batch
                out += body
                err += got.stderr
                status = max(status, got.returncode)
            os.rename(folder, single)
            runs = [("all processors", False)] + ([("one processor", True)] if taskset else [])
            for label, one in runs:
                os.mkdir(folder)
                got = run(program, directory, arguments + ["--plot-dir", "pictures"] + order, one)
                where = "%s, %s" % (" ".join([form] + extra), label)
                check(got.stdout == out, "%s: standard output differs from the files one at a "
                      "time (%d bytes against %d)" % (where, len(got.stdout), len(out)))
                check(got.stderr == err, "%s: standard error differs:\n%s\nagainst\n%s"
                      % (where, got.stderr.decode("utf-8", "replace")[:600],
                         err.decode("utf-8", "replace")[:600]))
                check(got.returncode == status == 1, "%s: exit status %d, one at a time %d"
                      % (where, got.returncode, status))
                check(pictures(folder) == pictures(single), "%s: the pictures differ" % where)
                os.rename(folder,
                          os.path.join(directory, "batch-%s-%d-%d" % (form, len(extra), one)))
            check(len(os.listdir(single)) == len(order) - 3,
                  "%s: %d pictures for %d files with a fit" % (form, len(os.listdir(single)),
                                                               len(order) - 3))
    for failure in failures:
        print("FAIL", failure)
    print("batch: %d failures%s" % (len(failures), "" if taskset else " (no taskset: one "
                                                                         "processor not tried)"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
