#!/usr/bin/env python3
"""Runs two builds of the program, the default one and the one without the faster readers and
sums (HARTMANN_FIT_ACCELERATED=OFF), on the benchmark data in every form it is written in and on
damaged copies of them, and compares byte for byte their whole standard output, standard error
(the notes of the load) and exit status, and their JSON reports (the pairs' fit and the notes).

    compare_builds.py --accelerated PROGRAM --plain PROGRAM --work FOLDER [--lines N]
"""

import argparse
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_DATA = os.path.join(HERE, "..", "..", "bench", "make_dispersion_data.py")
FORMS = ["plain", "random-order", "crlf", "trimmed", "exponents", "spaced", "full",
         "micrometres", "long"]


def run(program, path, iterations):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    stdin = (path + "\n" + "\n" * (iterations - 1)).encode()
    done = subprocess.run([program], input=stdin, capture_output=True, env=env, timeout=600)
    report = subprocess.run([program, "--report", "--format", "json", "--iterations",
                             str(iterations), path], capture_output=True, env=env, timeout=600)
    return done.returncode, done.stdout, done.stderr, report.returncode, report.stdout


def damaged(data, seed):
    """One byte in 500 replaced, inserted or lost; now and then a line end of another kind."""
    rng = random.Random(seed)
    out = bytearray(data)
    for _ in range(len(out) // 500):
        i = rng.randrange(len(out))
        what = rng.randrange(4)
        if what == 0:
            out[i] = rng.randrange(256)
        elif what == 1:
            out.insert(i, rng.randrange(256))
        elif what == 2:
            del out[i]
        else:
            out[i:i] = rng.choice([b"\r", b"\r\n", b"\n\n", b"\x00", b"\xc3", b"e5", b" "])
    return bytes(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--accelerated", required=True)
    parser.add_argument("--plain", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--lines", type=int, default=200000)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    failures = 0
    cases = 0
    for form in FORMS:
        lines = args.lines // 10 if form == "long" else args.lines
        path = os.path.join(args.work, "%s.csv" % form)
        subprocess.run([sys.executable, MAKE_DATA, "--lines", str(lines), "--form", form, path],
                       check=True)
        with open(path, "rb") as f:
            data = f.read()
        variants = [(path, 3)]
        for seed in range(2):
            broken = os.path.join(args.work, "%s-damaged-%d.csv" % (form, seed))
            with open(broken, "wb") as f:
                f.write(damaged(data, seed))
            variants.append((broken, 2))
        for file, iterations in variants:
            cases += 1
            fast = run(args.accelerated, file, iterations)
            plain = run(args.plain, file, iterations)
            if fast != plain or fast[0] != 0 or not fast[1]:
                failures += 1
                print("DIFFERS: %s (status %d and %d)" % (os.path.basename(file), fast[0],
                                                           plain[0]))
            os.remove(file)
    print("%d of %d files give the same output" % (cases - failures, cases))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
