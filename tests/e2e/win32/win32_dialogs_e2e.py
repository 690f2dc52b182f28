#!/usr/bin/env python3
"""The Windows program under wine, driven through its real dialogs.

Each case starts hartmann-fit.exe as `wine cmd /c Z:\\...\\hartmann-fit.exe` with standard
input and output redirected to files, so the program keeps those handles after AllocConsole
and its console lines go to the file as UTF-16LE with CR LF. xdotool types the path into the
open-file dialog and dismisses the boxes; the Enters come from the redirected input, and its
end ends the program with exit status 0.

Run it inside tests/wine/wine-session.sh (DISPLAY, WINEPREFIX, wineserver).
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
import unittest

CHOOSER_TITLE = "Bitte Datei zum Laden auswählen"
RESULT_TITLE = "Ergebnis"
LOAD_ERROR_TITLE = "Datei kann nicht geladen werden"
WAIT_SECONDS = 60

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


def wait_for_window(title):
    """The one visible window with exactly this title, once it is there."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        windows = xdotool("search", "--sync", "--onlyvisible", "--name", "^%s$" % title)
        if windows:
            return windows[-1]
        if time.monotonic() > deadline:
            raise AssertionError("no window %r" % title)
        time.sleep(0.1)


def window_gone(window):
    try:
        subprocess.run(["xdotool", "getwindowname", window], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10, check=True)
    except subprocess.CalledProcessError:
        return True
    return not xdotool_visible(window)


def xdotool_visible(window):
    return window in subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "."], stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL, timeout=10, text=True).stdout.split()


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
    chooser = wait_for_window(CHOOSER_TITLE)
    xdotool("windowfocus", "--sync", chooser)
    time.sleep(0.3)
    xdotool("type", "--delay", "15", windows_path(path))
    time.sleep(0.3)
    xdotool("key", "Return")
    wait_until_closed(chooser)


def cancel_chooser():
    chooser = wait_for_window(CHOOSER_TITLE)
    press(chooser, "Escape")
    wait_until_closed(chooser)


def dismiss_box(title, screenshot=None):
    box = wait_for_window(title)
    if screenshot:
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", screenshot], timeout=WAIT_SECONDS,
                       check=True, stdin=subprocess.DEVNULL)
    press(box, "Return")
    wait_until_closed(box)


class Program:
    """One run of hartmann-fit.exe with redirected standard input and output."""

    def __init__(self, name, stdin_bytes):
        work = os.path.join(options.work_dir, name)
        os.makedirs(work, exist_ok=True)
        self.input_path = os.path.join(work, "input.bin")
        self.output_path = os.path.join(work, "output.bin")
        with open(self.input_path, "wb") as stream:
            stream.write(stdin_bytes)
        with open(self.input_path, "rb") as stdin, open(self.output_path, "wb") as stdout:
            self.process = subprocess.Popen(
                ["wine", "cmd", "/c", windows_path(options.program)], stdin=stdin,
                stdout=stdout, stderr=subprocess.DEVNULL, start_new_session=True)

    def finish(self):
        """Waits for the program's own end; gives its exit status and output."""
        try:
            status = self.process.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the program did not end")
        with open(self.output_path, "rb") as stream:
            return status, stream.read()

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 9)
            self.process.wait(timeout=WAIT_SECONDS)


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
        expected = subprocess.run(
            [sys.executable, options.reference, options.example, "3"], stdout=subprocess.PIPE,
            check=True, text=True, encoding="utf-8", timeout=WAIT_SECONDS).stdout
        expected_lines = expected.split("\n")[:-1]
        self.assertEqual(len(expected_lines), 30)
        program = self.run_program("n-bk7", enters(2))
        choose_file(options.example)
        shot = os.path.join(options.work_dir, "result-box.png")
        dismiss_box(RESULT_TITLE, screenshot=shot)
        dismiss_box(RESULT_TITLE)
        dismiss_box(RESULT_TITLE)
        # The third Enter finds the end of the input: the program ends by itself.
        status, output = program.finish()
        self.assertEqual(status, 0)
        self.assertEqual(output, console_bytes(expected_lines))
        self.assertGreater(os.path.getsize(shot), 0)

    def test_worked_example_prints_the_model_it_was_made_from(self):
        data = self.data_file("worked-example.csv", WORKED_EXAMPLE)
        program = self.run_program("worked-example", b"")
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

    def test_missing_file_gets_an_error_box_and_the_chooser_again(self):
        missing = os.path.join(options.work_dir, "there-is-no-such-file.csv")
        program = self.run_program("missing", b"")
        choose_file(missing)
        dismiss_box(LOAD_ERROR_TITLE)
        cancel_chooser()
        status, output = program.finish()
        self.assertEqual(status, 1)
        self.assertEqual(output, b"")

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
        deadline = time.monotonic() + WAIT_SECONDS
        while not os.path.exists(ready):
            self.assertIsNone(holder.poll(), "the holder could not open the file")
            self.assertLess(time.monotonic(), deadline, "the holder did not start")
            time.sleep(0.1)

        program = self.run_program("held", b"")
        choose_file(data)
        dismiss_box(LOAD_ERROR_TITLE, screenshot=os.path.join(options.work_dir,
                                                              "load-error-box.png"))
        with open(release, "w"):
            pass
        self.assertEqual(holder.wait(timeout=WAIT_SECONDS), 0)
        choose_file(data)
        dismiss_box(RESULT_TITLE)
        status, output = program.finish()
        self.assertEqual(status, 0)
        self.assertEqual(output, console_bytes(WORKED_EXAMPLE_LINES))


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--holder", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--work-dir", required=True)
    options, rest = parser.parse_known_args()
    for tool in ("wine", "xdotool", "import"):
        if shutil.which(tool) is None:
            sys.exit("missing tool: %s" % tool)
    if not os.environ.get("HARTMANN_FIT_WINE_SESSION") or not os.environ.get("DISPLAY"):
        sys.exit("run inside tests/wine/wine-session.sh")
    os.makedirs(options.work_dir, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
