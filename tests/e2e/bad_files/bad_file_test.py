#!/usr/bin/env python3
"""Hands the built program files and standard streams that a careless or unlucky user may
give it, and checks what the user sees: the whole standard output, the exit status and the
messages on standard error. Every file is made here, at test time, in the work folder.

    bad_file_test.py --program PATH --work FOLDER CASE     (CASE "list" names them all)

A file that loads by the line rules must give the output of the independent reference
(tests/reference); one that cannot be loaded must be named with the reason, and the chooser
must come again. Nothing may crash, hang or spin: every run has a time limit.
"""

import argparse
import os
import random
import shutil
import socket
import stat
import struct
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
E2E_CASES = os.path.join(HERE, "..", "cases")
REFERENCE = os.path.join(HERE, "..", "..", "reference", "hartmann_reference.py")

PROMPT = "Bitte Datei zum Laden auswählen: "
GOOD = "worked_example.csv"  # the file the user picks after a refusal
SKIPPED = 77


class Failure(Exception):
    pass


def read_case_file(name):
    with open(os.path.join(E2E_CASES, name), "rb") as f:
        return f.read()


def report_text(n0, c, x0, m_n0, m_c, m_x0):
    """The ten console lines of one iteration, for values worked out by hand."""
    return ("Ergebnis n0 :  %s\nErgebnis   c :  %s\nErgebnis x0 :  %s\n\n"
            "mittlerer Fehler n0 :  %s\nmittlerer Fehler   c :  %s\nmittlerer Fehler x0 :  %s\n\n"
            "Bitte ENTER drücken für eine weitere Näherungsschleife\n\n"
            % (n0, c, x0, m_n0, m_c, m_x0)).encode("utf-8")


ALL_NAN = report_text(*["NaN"] * 6)


def exact_inverse_fit(iterations):
    """Pairs on n = 1 / x at x = 1, 0.5 and 0.25 (line 1, the middle line and the last line,
    every other line 1,1): the start values are n0 = 0, c = 1, x0 = -0 exactly; every
    residual is 0 and every sum a small integer, so no iteration moves the parameters and
    the mean errors are 0. A count that is one off picks another middle line and gives NaN."""
    return report_text("0.000", "1.000", "0.000", "0.000", "0.000", "0.000") * iterations


def inverse_fit_lines(count, first_line=b"1,1\n"):
    lines = [b"1,1\n"] * count
    lines[0] = first_line
    lines[int(count / 2.0) - 1] = b"0.5,2\n"
    lines[count - 1] = b"0.25,4\n"
    return b"".join(lines)


def long_first_line(length):
    """About length bytes in one line that reads x = 1, n = 1: a point and many zeros, then
    the n field with a long tail of spaces and umlauts that the number scan stops before."""
    zeros = length // 2
    tail = " ä".encode("utf-8") * ((length - zeros) // 3)
    return b"1." + b"0" * zeros + b",1" + tail + b"\n"


def png_bytes():
    """A real 32 x 32 RGB picture, gradient and all."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\x00" + bytes(v for x in range(32) for v in (x * 8, y * 8, (x * y) & 0xFF))
                    for y in range(32))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 32, 32, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def broken_utf8_bytes():
    """Valid pairs with bad UTF-8 in every place a line can hold it."""
    return b"".join([
        b"200,1.7\n",
        b"\x80300,1.6\n",                   # stray continuation byte before x
        b"300\xff,1.6\n",                   # 0xFF after the digits
        b"400,\xc0\xaf1.5666667\n",         # overlong slash before n
        b"400,1.5666667\xed\xa0\x80\n",     # a surrogate's encoding after n
        b"500,1.55\xf4\x90\x80\x80\r\n",    # above U+10FFFF
        b"\xf8\x88\x80\x80\x80,\n",         # the old five-byte form
        b"600,1.54\xc3\n",                  # lead byte that swallows the LF
        b"700,1.53\n",
        b"800,1.525\xe2\x82\r\n",           # three-byte lead that swallows the CR
        b"900,1.52\xf0\x00\x00\x00\n",      # four-byte lead that swallows NUL bytes
        b"1000,1.516\xe2\x82\xac\n",        # a whole euro sign, valid
        b"1100,1.5\xe2,\x82\n",             # lead byte that swallows a comma
        b"1200,1.51\xf0\x9f\x98",           # the file ends inside a character
    ])


def utf16_notepad(encoding):
    text = "\ufeff" + "".join("%d,%s\r\n" % (x, n) for x, n in
                              [(200, "1.7"), (300, "1.6"), (400, "1.5666667"), (500, "1.55")])
    return text.encode(encoding)


def random_bytes(size, seed):
    return random.Random(seed).randbytes(size)


# --- how a case runs --------------------------------------------------------------------------

def program_env():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    return env


def run_program(args, stdin, work, timeout, prefix=()):
    try:
        return subprocess.run(list(prefix) + [args.program], input=stdin, capture_output=True,
                              cwd=work, env=program_env(), timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("no end within %s s" % timeout)


def reference_output(path, iterations):
    """Both printings the reference allows (exact ties to even, or away from zero)."""
    outputs = []
    for extra in ([], ["--half-away"]):
        run = subprocess.run([sys.executable, REFERENCE] + extra + [path, str(iterations)],
                             capture_output=True, timeout=600)
        if run.returncode != 0:
            raise Failure("the reference could not read %s: %s" % (path, run.stderr))
        outputs.append(run.stdout)
    return outputs


def check_run(run, status, stdout_choices, stderr_words=(), stderr_absent=(), prompts=None):
    problems = []
    if run.returncode != status:
        problems.append("exit status %d, expected %d" % (run.returncode, status))
    if run.stdout not in stdout_choices:
        problems.append("standard output differs; got:\n%s\nexpected:\n%s"
                        % (run.stdout.decode("utf-8", "replace")[:3000],
                           stdout_choices[0].decode("utf-8", "replace")[:3000]))
    # A path that is not UTF-8 comes back in the message byte for byte.
    def raw(words):
        return words.encode("utf-8", "surrogateescape")
    for words in stderr_words:
        if raw(words) not in run.stderr:
            problems.append("standard error lacks %r" % words)
    for words in stderr_absent:
        if raw(words) in run.stderr:
            problems.append("standard error has %r" % words)
    if prompts is not None and run.stderr.count(raw(PROMPT)) != prompts:
        problems.append("%d prompts, expected %d" % (run.stderr.count(raw(PROMPT)), prompts))
    if problems:
        raise Failure("\n".join(problems) + "\n--- standard error ---\n"
                      + run.stderr.decode("utf-8", "replace")[:3000])


def loads(args, work, name, data, iterations=2, expected=None, timeout=60):
    """A file that loads by the line rules and shows its fit."""
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(data)
    try:
        choices = [expected] if expected is not None else reference_output(path, iterations)
        stdin = (name + "\n" + "\n" * (iterations - 1)).encode("utf-8", "surrogateescape")
        run = run_program(args, stdin, work, timeout)
        check_run(run, 0, choices, stderr_words=["Ergebnis\n"],
                  stderr_absent=["kann nicht geladen werden"], prompts=1)
    finally:
        if len(data) > 1 << 20:
            os.remove(path)  # keep the build folder small


def refused(args, work, path, reason, prefix=(), timeout=30):
    """A path that names no data file: the message with path and reason, then the chooser
    again, where the user picks a good file."""
    stdin = path.encode("utf-8", "surrogateescape") + b"\n" + GOOD.encode() + b"\n"
    run = run_program(args, stdin, work, timeout, prefix)
    message = "Datei kann nicht geladen werden\nDie Datei „%s“ kann nicht geladen werden:\n%s\n" \
        % (path, reason)
    check_run(run, 0, [read_case_file("worked_example_one_iteration.out")],
              stderr_words=[message], prompts=2)


def shell(args, work, script, status, stdout, stderr_words=(), timeout=30):
    """A command line as a user types it; $PROG is the program, $GOOD the good file. The
    program's own exit status is written to the file status."""
    status_file = os.path.join(work, "status")
    if os.path.exists(status_file):
        os.remove(status_file)
    env = dict(program_env(), PROG=args.program, GOOD=GOOD)
    try:
        run = subprocess.run(["bash", "-c", script], capture_output=True, cwd=work, env=env,
                             timeout=timeout, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        raise Failure("no end within %s s: the program spins or blocks" % timeout)
    with open(status_file) as f:
        got = int(f.read().strip())
    run = subprocess.CompletedProcess(run.args, got, run.stdout, run.stderr)
    check_run(run, status, [stdout], stderr_words)


# --- the catalogue ----------------------------------------------------------------------------

def case_png(args, work):
    loads(args, work, "bild.png", png_bytes())


def case_random_bytes(args, work):
    loads(args, work, "zufall.bin", random_bytes(65536, 20240601))


def case_damaged_example(args, work):
    # The N-BK7 example after a bad transfer: one byte in 40 replaced, inserted or lost.
    with open(os.path.join(HERE, "..", "..", "..", "examples", "n-bk7.csv"), "rb") as f:
        data = f.read()
    for seed in range(6):
        rng = random.Random(seed)
        damaged = bytearray(data)
        for _ in range(len(damaged) // 40):
            i = rng.randrange(len(damaged))
            what = rng.randrange(3)
            if what == 0:
                damaged[i] = rng.randrange(256)
            elif what == 1:
                damaged.insert(i, rng.randrange(256))
            else:
                del damaged[i]
        loads(args, work, "n-bk7-beschaedigt-%d.csv" % seed, bytes(damaged))


def case_nul_bytes(args, work):
    # Every NUL ends a line: 100000 empty lines, all (0, 0).
    loads(args, work, "nullen.bin", b"\x00" * 100000, iterations=1, expected=ALL_NAN)


def case_invalid_utf8(args, work):
    loads(args, work, "kaputt.csv", broken_utf8_bytes())


def case_truncated_utf8_at_end(args, work):
    loads(args, work, "abgeschnitten.csv", read_case_file("worked_example.csv") + b"\xe2\x82")


def case_utf16le_notepad(args, work):
    # Notepad's "Unicode": UTF-16 little-endian after its byte-order mark, read as the same
    # text in UTF-8, so the worked example's fit comes out.
    loads(args, work, "notepad-unicode.csv", utf16_notepad("utf-16-le"), iterations=2,
          expected=read_case_file("worked_example_two_iterations.out"))


def case_utf16be_notepad(args, work):
    loads(args, work, "notepad-unicode-big-endian.csv", utf16_notepad("utf-16-be"),
          iterations=2, expected=read_case_file("worked_example_two_iterations.out"))


def case_utf16_damaged(args, work):
    # A UTF-16 file with a lone surrogate, a cut-off high surrogate and an odd byte at the end:
    # what the independent reference makes of it.
    text = "\ufeff200,1.7\r\n300\ud800,1.6\r\n\udc00400,1.5666667\r\n500,1.55\r\n\ud83d"
    loads(args, work, "notepad-kaputt.csv", text.encode("utf-16-le", "surrogatepass") + b"7")


def case_utf8_bom_notepad(args, work):
    # Notepad's "UTF-8 with BOM" and CR LF: the same fit as the plain file.
    data = b"\xef\xbb\xbf" + read_case_file("worked_example.csv").replace(b"\n", b"\r\n")
    loads(args, work, "notepad-utf8-bom.csv", data, iterations=2,
          expected=read_case_file("worked_example_two_iterations.out"))


def case_only_line_ends(args, work):
    loads(args, work, "leer-zeilen.csv", b"\r\n\n\r\r\n", iterations=1, expected=ALL_NAN)


def case_proc_file(args, work):
    # A regular file whose size the system gives as 0 although it has text.
    with open("/proc/version", "rb") as f:
        data = f.read()
    loads(args, work, "version.txt", data, iterations=1)


def case_non_utf8_file_name(args, work):
    name = os.fsdecode(b"messung-\xff.csv")
    loads(args, work, name, read_case_file("worked_example.csv"), iterations=1,
          expected=read_case_file("worked_example_one_iteration.out"))


def case_one_line_of_100_mb(args, work):
    # One pair alone: the middle line is slot 0, so the start values divide 0 by 0.
    loads(args, work, "eine-zeile.csv", long_first_line(100_000_000)[:-1], iterations=1,
          expected=ALL_NAN, timeout=300)


def case_ten_million_lines(args, work):
    loads(args, work, "zehn-millionen.csv", inverse_fit_lines(10_000_000), iterations=2,
          expected=exact_inverse_fit(2), timeout=300)


def case_long_lines_in_linear_time(args, work):
    """The same fit with a first line of 10 MB and of 100 MB: ten times the bytes may take
    at most 25 times as long (a load quadratic in the line length would take 100 times)."""
    times = {}
    for size in (10_000_000, 100_000_000):
        name = "lang-%d.csv" % size
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(inverse_fit_lines(4, long_first_line(size)))
        try:
            best = None
            for _ in range(2):
                start = time.monotonic()
                run = run_program(args, (name + "\n").encode(), work, 300)
                elapsed = time.monotonic() - start
                check_run(run, 0, [exact_inverse_fit(1)])
                best = elapsed if best is None else min(best, elapsed)
            times[size] = best
        finally:
            os.remove(path)
    ratio = times[100_000_000] / max(times[10_000_000], 1e-3)
    print("10 MB: %.3f s, 100 MB: %.3f s, ratio %.1f" % (times[10_000_000], times[100_000_000],
                                                          ratio))
    if ratio >= 25:
        raise Failure("a line ten times as long took %.1f times as long" % ratio)


def case_too_many_lines_for_memory(args, work):
    """100 million empty lines need two tables of 400 MB; with 600 MB of address space the
    second cannot be had. The user is told, and the next file loads as usual."""
    if "ASAN_OPTIONS" in os.environ:
        print("SKIP: the sanitizers need an unlimited address space")
        sys.exit(SKIPPED)
    name = "hundert-millionen-leere-zeilen.csv"
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(b"\n" * 100_000_000)
    try:
        refused(args, work, name, "nicht genug Arbeitsspeicher",
                prefix=("bash", "-c", 'ulimit -v 600000 && exec "$0"'), timeout=120)
    finally:
        os.remove(path)


def case_line_too_long_for_memory(args, work):
    """One line of 300 MB (an umlaut, 300 million digits, ",1"), then two good lines: with
    400 MB of address space its bytes cannot be held. The user is told, and the next file
    loads as usual."""
    if "ASAN_OPTIONS" in os.environ:
        print("SKIP: the sanitizers need an unlimited address space")
        sys.exit(SKIPPED)
    name = "eine-riesige-zeile.csv"
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write("ä".encode("utf-8"))
        block = b"7" * 10_000_000
        for _ in range(30):
            f.write(block)
        f.write(b",1\n400,1.5\n500,1.4\n")
    try:
        refused(args, work, name, "nicht genug Arbeitsspeicher",
                prefix=("bash", "-c", 'ulimit -v 400000 && exec "$0"'), timeout=120)
    finally:
        os.remove(path)


def case_directory(args, work):
    os.makedirs(os.path.join(work, "ordner"), exist_ok=True)
    refused(args, work, "ordner", "ein Ordner, keine Datei")


def case_named_pipe(args, work):
    path = os.path.join(work, "rohr")
    if not os.path.exists(path):
        os.mkfifo(path)
    refused(args, work, "rohr", "keine reguläre Datei")


def case_named_pipe_with_writer(args, work):
    path = os.path.join(work, "rohr-mit-schreiber")
    if not os.path.exists(path):
        os.mkfifo(path)
    # A writer that would feed it without end: the program must not start a first pass.
    writer = subprocess.Popen(["sh", "-c", "exec yes 1,2 > rohr-mit-schreiber"], cwd=work,
                              stderr=subprocess.DEVNULL)
    try:
        refused(args, work, "rohr-mit-schreiber", "keine reguläre Datei")
    finally:
        writer.kill()
        writer.wait()


def case_devices(args, work):
    for device in ("/dev/zero", "/dev/urandom", "/dev/null", "/dev/stdin"):
        refused(args, work, device, "keine reguläre Datei")


def case_symlink_to_device(args, work):
    link = os.path.join(work, "null-link.csv")
    if not os.path.lexists(link):
        os.symlink("/dev/zero", link)
    refused(args, work, "null-link.csv", "keine reguläre Datei")


def case_dangling_symlink(args, work):
    link = os.path.join(work, "verschwunden.csv")
    if not os.path.lexists(link):
        os.symlink("gibt-es-nicht.csv", link)
    refused(args, work, "verschwunden.csv", "die Datei gibt es nicht")


def case_socket(args, work):
    name = "steckdose"
    path = os.path.join(work, name)
    if os.path.lexists(path):
        os.remove(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    cwd = os.getcwd()
    os.chdir(work)  # a relative name keeps clear of the socket path length limit
    try:
        server.bind(name)
    finally:
        os.chdir(cwd)
    try:
        refused(args, work, name, "keine reguläre Datei")
    finally:
        server.close()


def case_read_error(args, work):
    # The program's own memory read from address 0: a regular file that opens and then fails
    # at the first read.
    refused(args, work, "/proc/self/mem", "Input/output error")


def case_non_utf8_missing_name(args, work):
    name = os.fsdecode(b"fehlt-\xe4.csv")  # Latin-1 a-umlaut, as an old shell might send it
    refused(args, work, name, "die Datei gibt es nicht")


def case_no_read_permission(args, work):
    name = "geheim.csv"
    path = os.path.join(work, name)
    if os.path.exists(path):
        os.remove(path)  # left unreadable by the last run
    with open(path, "wb") as f:
        f.write(read_case_file("worked_example.csv"))
    os.chmod(path, 0)
    prefix = ()
    if os.geteuid() == 0:
        # Permissions do not stop root; the program runs as nobody instead.
        setpriv = shutil.which("setpriv")
        if setpriv is None:
            print("SKIP: running as root, and setpriv is missing to run the program as nobody")
            sys.exit(SKIPPED)
        prefix = (setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--")
        probe = subprocess.run(list(prefix) + ["sh", "-c", 'test -x "$0" && test -r "$1"',
                                               args.program, GOOD], cwd=work,
                               capture_output=True)
        if probe.returncode != 0:
            print("SKIP: running as root, and as nobody the program or %s cannot be reached "
                  "here (%s)" % (work, probe.stderr.decode(errors="replace").strip()))
            sys.exit(SKIPPED)
    refused(args, work, name, "keine Leseberechtigung", prefix=prefix)


# Standard streams. Each ends cleanly within its time limit, however much input waits. Output
# that no longer reaches its reader ends the program with a status of its own, not the
# cancel's 1.
LOST = 3
ENTER_FOREVER = '{ printf "%s\\n" "$GOOD"; yes ""; }'
ONE = read_case_file("worked_example_one_iteration.out")
TWO = read_case_file("worked_example_two_iterations.out")


def case_stdin_closed(args, work):
    shell(args, work, '"$PROG" <&-; echo $? > status', 1, b"", [PROMPT])


def case_stdin_at_end(args, work):
    shell(args, work, '"$PROG" </dev/null; echo $? > status', 1, b"", [PROMPT])


def case_stdin_a_directory(args, work):
    shell(args, work, '"$PROG" < .; echo $? > status', 1, b"", [PROMPT])


def case_stdout_closed_pipe(args, work):
    # hartmann-fit | head -3, with Enter pressed for ever: head leaves after three lines.
    shell(args, work, ENTER_FOREVER + ' | { "$PROG"; echo $? > status; } | head -3', LOST,
          b"".join(ONE.splitlines(True)[:3]))


def case_stdout_full(args, work):
    shell(args, work, ENTER_FOREVER + ' | { "$PROG" >/dev/full; echo $? > status; }', LOST, b"",
          ["Die Ausgabe kann nicht geschrieben werden: der Datenträger ist voll"])


def case_stdout_closed(args, work):
    shell(args, work, ENTER_FOREVER + ' | { "$PROG" >&-; echo $? > status; }', LOST, b"",
          ["Die Ausgabe kann nicht geschrieben werden: Bad file descriptor"])


def case_stderr_full(args, work):
    # The prompts and boxes are lost; the console lines are not.
    shell(args, work, 'printf "%s\\n\\n" "$GOOD" | "$PROG" 2>/dev/full; echo $? > status', 0,
          TWO)


def case_stderr_closed(args, work):
    shell(args, work, 'printf "%s\\n\\n" "$GOOD" | "$PROG" 2>&-; echo $? > status', 0, TWO)


def case_stderr_closed_pipe(args, work):
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        run = subprocess.run([args.program], input=(GOOD + "\n\n").encode(),
                             stdout=subprocess.PIPE, stderr=write_end, cwd=work,
                             env=program_env(), timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("no end within 30 s")
    finally:
        os.close(write_end)
    if run.returncode != 0 or run.stdout != TWO:
        raise Failure("exit status %d, output:\n%s" % (run.returncode, run.stdout.decode()))


CASES = {name[len("case_"):]: function for name, function in globals().items()
         if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True, help="folder for the generated files")
    parser.add_argument("case")
    args = parser.parse_args()
    if args.case == "list":
        print("\n".join(CASES))
        return 0
    args.program = os.path.abspath(args.program)
    work = os.path.join(os.path.abspath(args.work), args.case)
    os.makedirs(work, exist_ok=True)
    os.chmod(work, 0o755)
    good = os.path.join(work, GOOD)
    with open(good, "wb") as f:
        f.write(read_case_file("worked_example.csv"))
    os.chmod(good, stat.S_IRUSR | stat.S_IWUSR | stat.S_IRGRP | stat.S_IROTH)
    try:
        CASES[args.case](args, work)
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    print("ok: %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
