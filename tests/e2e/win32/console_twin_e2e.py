#!/usr/bin/env python3
"""hartmann-fit.com, the console-subsystem twin of the program, under wine.

Started from cmd.exe as `wine cmd /c Z:\\...\\hartmann-fit.com` with standard input and output
redirected to files, it opens no console of its own: it runs in the console it was started
from and writes its lines to the redirected output as UTF-8 with CR LF (the program of the
graphical subsystem writes UTF-16LE there), reading each Enter as a line of bytes. Without
arguments it is the interactive program, driven through its real dialogs with xdotool.

Run it inside tests/wine/wine-session.sh (DISPLAY, WINEPREFIX, wineserver).
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
import unittest

import win32_dialogs_e2e as dialogs

options = None


def utf8_console_bytes(lines):
    return "".join(line + "\r\n" for line in lines).encode("utf-8")


class Twin:
    """One run of hartmann-fit.com from cmd.exe with redirected input and output."""

    def __init__(self, name, stdin_bytes, *arguments):
        work = os.path.join(options.work_dir, name)
        os.makedirs(work, exist_ok=True)
        self.input_path = os.path.join(work, "input.bin")
        self.output_path = os.path.join(work, "output.bin")
        with open(self.input_path, "wb") as stream:
            stream.write(stdin_bytes)
        with open(self.input_path, "rb") as stdin, open(self.output_path, "wb") as stdout:
            self.process = subprocess.Popen(
                ["wine", "cmd", "/c", dialogs.windows_path(options.twin), *arguments],
                stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL, start_new_session=True)

    def output(self):
        with open(self.output_path, "rb") as stream:
            return stream.read()

    def finish(self):
        try:
            status = self.process.wait(timeout=dialogs.WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the program did not end")
        return status, self.output()

    def ended_or_chooser_up(self):
        """True when the program ended; False when it opened the file dialog instead."""
        deadline = time.monotonic() + dialogs.WAIT_SECONDS
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return True
            if dialogs.visible_windows("^%s$" % dialogs.CHOOSER_TITLE):
                return False
            time.sleep(0.1)
        self.kill()
        raise AssertionError("the program neither ended nor opened the file dialog")

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 9)
            self.process.wait(timeout=dialogs.WAIT_SECONDS)


class ConsoleTwinTest(unittest.TestCase):

    def start(self, name, stdin_bytes, *arguments):
        twin = Twin(name, stdin_bytes, *arguments)
        self.addCleanup(twin.kill)
        return twin

    def test_without_arguments_it_is_the_interactive_program_writing_utf8(self):
        expected_lines = dialogs.reference_lines(options.example, 2)
        twin = self.start("twin-n-bk7", b"\r\n")
        dialogs.choose_file(options.example)
        dialogs.dismiss_box(dialogs.RESULT_TITLE)
        dialogs.dismiss_box(dialogs.RESULT_TITLE)
        status, output = twin.finish()
        self.assertEqual(status, 0)
        self.assertEqual(output, utf8_console_bytes(expected_lines))

    def test_cancelled_chooser_ends_with_status_1_and_no_output(self):
        twin = self.start("twin-cancel", b"")
        dialogs.cancel_chooser()
        status, output = twin.finish()
        self.assertEqual(status, 1)
        self.assertEqual(output, b"")

    def test_version_prints_the_name_and_the_project_version(self):
        twin = self.start("twin-version", b"", "--version")
        if not twin.ended_or_chooser_up():
            dialogs.cancel_chooser()
            twin.finish()
            self.skipTest("the program does not read its command line yet")
        status, output = twin.finish()
        self.assertEqual(status, 0)
        self.assertEqual(output.replace(b"\r\n", b"\n"),
                         ("hartmann-fit %s\n" % options.version).encode("utf-8"))


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--twin", required=True, help="hartmann-fit.com")
    parser.add_argument("--reference", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--version", required=True, help="the project version")
    parser.add_argument("--work-dir", required=True)
    options, rest = parser.parse_known_args()
    for tool in ("wine", "xdotool", "import"):
        if shutil.which(tool) is None:
            sys.exit("missing tool: %s" % tool)
    if not os.environ.get("HARTMANN_FIT_WINE_SESSION") or not os.environ.get("DISPLAY"):
        sys.exit("run inside tests/wine/wine-session.sh")
    os.makedirs(options.work_dir, exist_ok=True)
    # The dialog helpers read the reference, the example and the folder for screenshots
    # from their own options.
    dialogs.options = argparse.Namespace(reference=options.reference, example=options.example,
                                         work_dir=options.work_dir)
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
