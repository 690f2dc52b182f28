#!/usr/bin/env python3
"""The path typed at the prompt: when the literal text names no file, the same path without
trailing blanks, without surrounding quotes (what dragging a file into a terminal types) or
with a leading ~/ as the home folder is tried; the literal text always comes first, and
nothing else is expanded: no variables, no patterns, no other ~ forms, no shell."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "cases")


def read(name):
    with open(os.path.join(CASES, name), "rb") as f:
        return f.read()


WORKED = read("worked_example.csv")
WORKED_OUT = read("worked_example_one_iteration.out")
with open(os.path.join(HERE, "..", "..", "examples", "n-bk7.csv"), "rb") as f:
    BK7 = f.read()
BK7_OUT = b"".join(read("n_bk7_three_iterations.out").splitlines(True)[:10])


def run(program, typed, cwd, home):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "HOME")}
    env["LC_ALL"] = "C.UTF-8"
    if home is not None:
        env["HOME"] = home
    return subprocess.run([program], input=typed.encode() + b"\n", capture_output=True,
                          cwd=cwd, env=env, timeout=60)


def main():
    program = os.path.abspath(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        home = os.path.join(root, "home")
        work = os.path.join(root, "arbeit")
        os.makedirs(os.path.join(home, "Messungen"))
        os.makedirs(os.path.join(work, "~", "Messungen"))
        files = {
            os.path.join(home, "Messungen", "Glas 1.csv"): WORKED,
            # A folder that is really called ~ wins over the home folder.
            os.path.join(work, "~", "Messungen", "Glas 1.csv"): BK7,
            # So does a file whose name really has the quotes.
            os.path.join(work, "'quote.csv'"): BK7,
            os.path.join(work, "quote.csv"): WORKED,
            os.path.join(work, "Glas 2.csv"): WORKED,
        }
        for path, data in files.items():
            with open(path, "wb") as f:
                f.write(data)
        glass = os.path.join(home, "Messungen", "Glas 1.csv")
        pwned = os.path.join(root, "pwned")

        # (what the user types, the folder it is typed in, HOME, the output; None: refused)
        rows = [
            ("'%s'" % glass, work, home, WORKED_OUT),
            ('"%s"' % glass, work, home, WORKED_OUT),
            ("'%s' " % glass, work, home, WORKED_OUT),      # as GNOME Terminal drops a file
            ("%s  \t" % glass, work, home, WORKED_OUT),
            ("~/Messungen/Glas 1.csv", root, home, WORKED_OUT),
            ("'~/Messungen/Glas 1.csv'", root, home, None),  # quoted: no ~ as in a shell
            ("~/Messungen/Glas 1.csv", work, home, BK7_OUT),
            ("'quote.csv'", work, home, BK7_OUT),
            ("quote.csv", work, home, WORKED_OUT),
            ("Glas 2.csv", work, home, WORKED_OUT),
            ("'Glas 2.csv\"", work, home, None),             # quotes that do not pair
            ("'", work, home, None),
            ("''", work, home, None),
            ("$HOME/Messungen/Glas 1.csv", work, home, None),
            ("${HOME}/Messungen/Glas 1.csv", work, home, None),
            ("%s/Messungen/Glas*.csv" % home, work, home, None),
            ("~", root, home, None),
            ("~home/Messungen/Glas 1.csv", root, home, None),
            ("~/Messungen/Glas 1.csv", root, None, None),    # no HOME at all
            ("~/Messungen/Glas 1.csv", root, "", None),
            ("'$(touch %s)'" % pwned, work, home, None),
            ('"`touch %s`"' % pwned, work, home, None),
            ("~/`touch %s`" % pwned, work, home, None),
        ]
        for typed, cwd, home_env, expected in rows:
            got = run(program, typed, cwd, home_env)
            if expected is None:
                # Refused with the text as typed, and the chooser comes again.
                message = ("„%s“ kann nicht geladen werden" % typed).encode()
                ok = got.returncode == 1 and got.stdout == b"" and message in got.stderr
            else:
                ok = got.returncode == 0 and got.stdout == expected
            if not ok:
                failures += 1
                print("FAIL: typed %r in %s with HOME=%r: exit status %d\n%s"
                      % (typed, cwd, home_env, got.returncode,
                         (got.stdout + got.stderr).decode("utf-8", "replace")[:1500]))
        if os.path.exists(pwned):
            failures += 1
            print("FAIL: a typed path ran a command")
    print("%d passed, %d failed" % (len(rows) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
