#!/usr/bin/env python3
"""The Windows program under wine, driven through its real dialogs.

Each case starts hartmann-fit.exe as `wine cmd /c Z:\\...\\hartmann-fit.exe` with standard
input and output redirected to files, so the program keeps those handles after AllocConsole
and its console lines go to the file as UTF-16LE with CR LF. xdotool types the path into the
open-file dialog and dismisses the boxes; the Enters come from the redirected input, and its
end ends the program with exit status 0.

One case starts the program straight from the shell instead: AllocConsole then opens a
console window of its own, the lines go through WriteConsoleW and the Enter, typed into that
window, through ReadConsoleW; a helper reads the console's screen.

A case whose program or first window does not appear within its start-up time is started once
more (the log says so); any other failure fails at once.

Run it inside tests/wine/wine-session.sh (DISPLAY, WINEPREFIX, wineserver).
"""

import argparse
import functools
import os
import shutil
import subprocess
import sys
import time
import unittest

CHOOSER_TITLE = "Bitte Datei zum Laden auswählen"
RESULT_TITLE = "Ergebnis"
LOAD_ERROR_TITLE = "Datei kann nicht geladen werden"
NOTE_TITLE = "Hinweis"
WAIT_SECONDS = 60
# Now and then wine hangs at a program's start before any of its code runs.
STARTUP_SECONDS = 60

# The worked example: pairs on n = 1.5 + 20 / (x - 100) as closely as floats hold them.
WORKED_EXAMPLE = "200,1.7\n300,1.6\n400,1.5666667\n500,1.55\n"
WORKED_EXAMPLE_LINES = [
    "Ergebnis n0 :  1.500",
    "Ergebnis   c :  20.000",
    "Ergebnis x0 :  100.000",
    "",
    "mittlerer Fehler n0 :  0.000",
    "mittlerer Fehler   c :  0.000",
    "mittlerer Fehler x0 :  0.000",
    "",
    "Bitte ENTER drücken für eine weitere Näherungsschleife",
    "",
]

options = None
# The process just started, until its first window has appeared.
starting_process = None


class StartupTimeout(AssertionError):
    """A program or its first window did not appear within the start-up time."""


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def console_bytes(lines):
    """The redirected console: UTF-16LE units, CR LF after every line."""
    return "".join(line + "\r\n" for line in lines).encode("utf-16-le")


def enters(count):
    return ("\r\n" * count).encode("utf-16-le")


def xdotool(*arguments, timeout=WAIT_SECONDS):
    done = subprocess.run(["xdotool", *arguments], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                          timeout=timeout, check=True, text=True)
    return done.stdout.split()


def screenshot(name):
    subprocess.run(["import", "-window", "root", os.path.join(options.work_dir, name)],
                   timeout=WAIT_SECONDS, check=True, stdin=subprocess.DEVNULL)


def visible_windows(title_pattern):
    """Visible windows whose title matches; none when xdotool finds none or fails."""
    done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_pattern],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          stdin=subprocess.DEVNULL, timeout=WAIT_SECONDS, text=True)
    return done.stdout.split() if done.returncode == 0 else []


def wait_for_window(title_pattern):
    """The visible window whose title matches, once it is there."""
    global starting_process
    deadline = time.monotonic() + (STARTUP_SECONDS if starting_process else WAIT_SECONDS)
    while True:
        windows = visible_windows(title_pattern)
        if windows:
            starting_process = None
            return windows[-1]
        if starting_process is not None and starting_process.poll() is not None:
            raise AssertionError("the program ended (status %d) before its first window %r"
                                 % (starting_process.returncode, title_pattern))
        if time.monotonic() > deadline:
            screenshot("missing-window.png")
            if starting_process is not None:
                raise StartupTimeout("no first window %r within %d s of the start"
                                     % (title_pattern, STARTUP_SECONDS))
            raise AssertionError("no window %r; screen in missing-window.png" % title_pattern)
        time.sleep(0.1)


def window_gone(window):
    return window not in visible_windows(".")


def wait_until_closed(window):
    deadline = time.monotonic() + WAIT_SECONDS
    while not window_gone(window):
        if time.monotonic() > deadline:
            raise AssertionError("window %s stays open" % window)
        time.sleep(0.1)


def press(window, *keys):
    xdotool("windowfocus", "--sync", window)
    time.sleep(0.2)
    xdotool("key", "--clearmodifiers", *keys)


def choose_file(path):
    chooser = wait_for_window("^%s$" % CHOOSER_TITLE)
    xdotool("windowfocus", "--sync", chooser)
    time.sleep(0.3)
    xdotool("type", "--delay", "15", windows_path(path))
    time.sleep(0.3)
    xdotool("key", "Return")
    wait_until_closed(chooser)


def cancel_chooser():
    chooser = wait_for_window("^%s$" % CHOOSER_TITLE)
    press(chooser, "Escape")
    wait_until_closed(chooser)


def read_console_screen(lines_wanted, *window):
    """The console's lines up to its cursor row, once at least lines_wanted are there: the
    console of the program's own window, or of the window named (hartmann-fit.com runs in the
    console it was started from)."""
    screen = os.path.join(options.work_dir, "console-screen.bin")
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        if os.path.exists(screen):
            os.remove(screen)
        subprocess.run(["wine", options.console_reader, windows_path(screen), *window],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=WAIT_SECONDS)
        if os.path.exists(screen):
            with open(screen, "rb") as stream:
                lines = stream.read().decode("utf-16-le").split("\r\n")[:-1]
            if len(lines) >= lines_wanted:
                return lines
        if time.monotonic() > deadline:
            raise AssertionError("the console does not show %d lines" % lines_wanted)
        time.sleep(0.3)


def dismiss_box(title, shot=None):
    box = wait_for_window("^%s$" % title)
    if shot:
        time.sleep(0.5)
        screenshot(shot)
    # Each box blocks the program: no other box may be up beside it.
    for other in (RESULT_TITLE, LOAD_ERROR_TITLE, NOTE_TITLE):
        if other != title and visible_windows("^%s$" % other):
            raise AssertionError("a box %r is up beside %r" % (other, title))
    press(box, "Return")
    wait_until_closed(box)


class Program:
    """One run of hartmann-fit.exe (or the program named) from cmd.exe with redirected
    standard input and output."""

    def __init__(self, name, stdin_bytes, *arguments, program=None, cwd=None):
        work = os.path.join(options.work_dir, name)
        os.makedirs(work, exist_ok=True)
        self.input_path = os.path.join(work, "input.bin")
        self.output_path = os.path.join(work, "output.bin")
        with open(self.input_path, "wb") as stream:
            stream.write(stdin_bytes)
        global starting_process
        with open(self.input_path, "rb") as stdin, open(self.output_path, "wb") as stdout:
            self.process = subprocess.Popen(
                ["wine", "cmd", "/c", windows_path(program or options.program), *arguments],
                stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL, start_new_session=True,
                cwd=cwd)
        # Until its first window is there, a start that hangs in wine is tried once more.
        starting_process = self.process

    def output(self):
        with open(self.output_path, "rb") as stream:
            return stream.read()

    def finish(self):
        """Waits for the program's own end; gives its exit status and output."""
        try:
            status = self.process.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the program did not end")
        return status, self.output()

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 9)
            self.process.wait(timeout=WAIT_SECONDS)


def reference_lines(data, iterations):
    expected = subprocess.run(
        [sys.executable, options.reference, data, str(iterations)], stdout=subprocess.PIPE,
        check=True, text=True, encoding="utf-8", timeout=WAIT_SECONDS).stdout
    lines = expected.split("\n")[:-1]
    assert len(lines) == 10 * iterations
    return lines


def once_more_after_startup_timeout(test, body):
    """Runs body(); when its program did not come up, ends what it started and runs it again."""
    try:
        return body()
    except StartupTimeout as timeout:
        print("\n%s: start-up timeout (%s); starting the case once more" % (test.id(), timeout),
              file=sys.stderr, flush=True)
        test.doCleanups()
        return body()


def retried_after_startup_timeout(method):
    @functools.wraps(method)
    def run(self):
        return once_more_after_startup_timeout(self, lambda: method(self))
    return run


def each_test_retried_after_startup_timeout(cls):
    for name in dir(cls):
        if name.startswith("test_"):
            setattr(cls, name, retried_after_startup_timeout(getattr(cls, name)))
    return cls


@each_test_retried_after_startup_timeout
class WindowsProgramTest(unittest.TestCase):

    def run_program(self, name, stdin_bytes):
        program = Program(name, stdin_bytes)
        self.addCleanup(program.kill)
        return program

    def data_file(self, name, text):
        path = os.path.join(options.work_dir, name)
        with open(path, "w", encoding="utf-8", newline="") as stream:
            stream.write(text)
        return path

    def test_example_file_three_iterations_match_the_reference(self):
        expected_lines = reference_lines(options.example, 3)
        program = self.run_program("n-bk7", enters(2))
        choose_file(options.example)
        dismiss_box(RESULT_TITLE, shot="result-box.png")
        dismiss_box(RESULT_TITLE)
        dismiss_box(RESULT_TITLE)
        # The third Enter finds the end of the input: the program ends by itself.
        status, output = program.finish()
        self.assertEqual(status, 0)
        self.assertEqual(output, console_bytes(expected_lines))
        self.assertGreater(os.path.getsize(os.path.join(options.work_dir, "result-box.png")), 0)

    def test_worked_example_prints_the_model_it_was_made_from(self):
        data = self.data_file("worked-example.csv", WORKED_EXAMPLE)
        program = self.run_program("worked-example", b"")
        choose_file(data)
        dismiss_box(RESULT_TITLE)
        status, output = program.finish()
        self.assertEqual(status, 0)
        self.assertEqual(output, console_bytes(WORKED_EXAMPLE_LINES))

    def test_path_of_259_units_is_taken_whole(self):
        # The dialog's buffer holds 259 units and the NUL. (A longer path makes wine's own
        # dialog code fail, so that side is covered by the unit test of the buffer.)
        folder = os.path.join(options.work_dir, "long")
        shutil.rmtree(folder, ignore_errors=True)
        name_units = 259 - len(windows_path(folder)) - 1
        while name_units > 100:
            folder = os.path.join(folder, "d" * 60)
            name_units = 259 - len(windows_path(folder)) - 1
        os.makedirs(folder)
        data = os.path.join(folder, "f" * (name_units - 4) + ".csv")
        self.assertEqual(len(windows_path(data)), 259)
        with open(data, "w", encoding="utf-8") as stream:
            stream.write(WORKED_EXAMPLE)
        program = self.run_program("long-path", b"")
        choose_file(data)
        dismiss_box(RESULT_TITLE)
        status, output = program.finish()
        self.assertEqual(status, 0)
        self.assertEqual(output, console_bytes(WORKED_EXAMPLE_LINES))

    def test_cancelled_chooser_ends_with_status_1_and_no_output(self):
        program = self.run_program("cancel", enters(1))
        cancel_chooser()
        status, output = program.finish()
        self.assertEqual(status, 1)
        self.assertEqual(output, b"")

    def test_missing_or_empty_file_gets_an_error_box_and_the_chooser_again(self):
        rows = [
            ("missing", os.path.join(options.work_dir, "there-is-no-such-file.csv")),
            ("empty", self.data_file("empty.csv", "")),
        ]
        def refused(name, path):
            program = self.run_program(name, b"")
            choose_file(path)
            dismiss_box(LOAD_ERROR_TITLE, shot="load-error-%s.png" % name)
            cancel_chooser()
            status, output = program.finish()
            self.assertEqual(status, 1)
            self.assertEqual(output, b"")

        for name, path in rows:
            with self.subTest(name):
                once_more_after_startup_timeout(self, lambda: refused(name, path))

    def test_file_held_by_another_program_loads_once_released(self):
        data = self.data_file("held.csv", WORKED_EXAMPLE)
        ready = os.path.join(options.work_dir, "held.ready")
        release = os.path.join(options.work_dir, "held.release")
        for marker in (ready, release):
            if os.path.exists(marker):
                os.remove(marker)
        holder = subprocess.Popen(
            ["wine", options.holder, windows_path(data), windows_path(ready),
             windows_path(release)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: holder.poll() is None and os.killpg(holder.pid, 9))
        deadline = time.monotonic() + STARTUP_SECONDS
        while not os.path.exists(ready):
            self.assertIsNone(holder.poll(), "the holder could not open the file")
            if time.monotonic() > deadline:
                raise StartupTimeout("the holder did not start within %d s" % STARTUP_SECONDS)
            time.sleep(0.1)

        program = self.run_program("held", b"")
        choose_file(data)
        dismiss_box(LOAD_ERROR_TITLE, shot="load-error-box.png")
        with open(release, "w"):
            pass
        self.assertEqual(holder.wait(timeout=WAIT_SECONDS), 0)
        choose_file(data)
        dismiss_box(RESULT_TITLE)
        status, output = program.finish()
        self.assertEqual(status, 0)
        self.assertEqual(output, console_bytes(WORKED_EXAMPLE_LINES))

    def run_note_case(self, name, text, iterations):
        """The box "Hinweis" after the chooser and before the first result box, nothing
        printed while it is up; OK goes on to the fit as before."""
        data = self.data_file(name + ".csv", text)
        expected_lines = reference_lines(data, iterations)
        program = self.run_program(name, enters(iterations - 1))
        choose_file(data)
        box = wait_for_window("^%s$" % NOTE_TITLE)
        self.assertEqual(os.path.getsize(program.output_path), 0)
        dismiss_box(NOTE_TITLE, shot="note-box-%s.png" % name)
        self.assertTrue(window_gone(box))
        for _ in range(iterations):
            dismiss_box(RESULT_TITLE)
        status, output = program.finish()
        self.assertEqual(status, 0)
        self.assertEqual(output, console_bytes(expected_lines))

    def test_note_box_for_three_pairs_with_equal_x(self):
        self.run_note_case("equal-x", "400,1.53085\n400,1.52141\n400,1.51306\n", 2)

    def test_note_box_for_n_bk7_at_the_f_d_and_c_lines(self):
        self.run_note_case("three-pairs",
                           "486.1327,1.52238\n587.5618,1.51680\n656.2725,1.51432\n", 2)

    def test_note_box_for_a_heading_line(self):
        with open(options.example, encoding="utf-8") as stream:
            self.run_note_case("heading", "lambda,n\n" + stream.read(), 2)

    def test_own_console_shows_the_lines_and_the_typed_line_and_takes_ctrl_c(self):
        # Started without cmd, the program gets no standard handles from wine and its
        # AllocConsole opens a console window.
        global starting_process
        program = subprocess.Popen(["wine", options.program], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        starting_process = program
        self.addCleanup(lambda: program.poll() is None and os.killpg(program.pid, 9))
        lines = reference_lines(options.example, 2)
        first, second = lines[:10], lines[10:]
        choose_file(options.example)
        dismiss_box(RESULT_TITLE)
        # The cursor stands on the row below the last line.
        self.assertEqual(read_console_screen(11), first + [""])
        # The console window bears the program's name, not the path of the executable.
        console = wait_for_window("^hartmann-fit$")
        xdotool("windowfocus", "--sync", console)
        time.sleep(0.3)
        xdotool("type", "--delay", "20", "weiter")
        xdotool("key", "Return")
        dismiss_box(RESULT_TITLE)
        # The console echoes the typed line between the two iterations' lines.
        self.assertEqual(read_console_screen(22), first + ["weiter"] + second + [""])
        xdotool("windowfocus", "--sync", console)
        time.sleep(0.3)
        xdotool("key", "ctrl+c")
        try:
            program.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise AssertionError("Ctrl+C did not end the program")


def require_wine_session(*more_tools):
    """Ends the run unless wine, xdotool, import and more_tools are there and it runs inside
    tests/wine/wine-session.sh."""
    for tool in ("wine", "xdotool", "import", *more_tools):
        if shutil.which(tool) is None:
            sys.exit("missing tool: %s" % tool)
    if not os.environ.get("HARTMANN_FIT_WINE_SESSION") or not os.environ.get("DISPLAY"):
        sys.exit("run inside tests/wine/wine-session.sh")


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--holder", required=True)
    parser.add_argument("--console-reader", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--work-dir", required=True)
    options, rest = parser.parse_known_args()
    require_wine_session()
    os.makedirs(options.work_dir, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
